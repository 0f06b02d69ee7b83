#pragma once

#include <string_view>

namespace vu1 {

// The diagnostic log. The real one writes to stderr; tests record the lines.
class Log {
 public:
  virtual ~Log() = default;
  virtual void line(std::string_view text) = 0;
};

// Writes each line to stderr with the prefix "vu1tool: ".
class StderrLog : public Log {
 public:
  void line(std::string_view text) override;
};

}  // namespace vu1
