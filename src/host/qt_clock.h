#pragma once

#include <string>

#include "platform/clock.h"

namespace vu1::host {

// The system clock with the platform's text forms: the short date of QLocale::system() and the
// time as hh:mm:ss, both as Windows-1252 for the core.
class QtClock : public SystemClock {
 public:
  std::string shortDateText(const DateTime& t) const override;
  std::string timeText(const DateTime& t) const override;
};

}  // namespace vu1::host
