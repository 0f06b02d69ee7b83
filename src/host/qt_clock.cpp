/*
 * Formats a DateTime for the core. The date uses the system locale's short form, the time is a
 * zero-padded 24-hour hh:mm:ss, and both come back as Windows-1252 bytes.
 */
#include "host/qt_clock.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "host/qt_text.h"

namespace vu1::host {

std::string QtClock::shortDateText(const DateTime& t) const {
  return ToWin1252(QLocale::system().toString(QDate(t.year, t.month, t.day), QLocale::ShortFormat));
}

std::string QtClock::timeText(const DateTime& t) const {
  return ToWin1252(QTime(t.hour, t.minute, t.second).toString(QStringLiteral("hh:mm:ss")));
}

}  // namespace vu1::host
