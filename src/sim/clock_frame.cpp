/*
 * Decodes and checks the seven data bytes of a clock command for the simulated unit, and formats a
 * decoded setting for the log. Each byte is read as unsigned, and 2000 is added to the year byte.
 * The ranges are then checked in a fixed order, stopping at the first failure, followed by the
 * calendar date and then the weekday against the date. The error text names only the first problem
 * found.
 */
#include "sim/clock_frame.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace vu1::sim {
namespace {

constexpr std::array<const char*, 7> kWeekdayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

// Zero-pads to at least two digits; twelve characters hold any int, so even a large value is never
// cut.
std::string twoDigits(int value) {
  char text[12];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string outOfRange(const char* field, int value) {
  return std::string(field) + " " + std::to_string(value) + " out of range";
}

}  // namespace

ClockDecode decodeClockData(std::string_view data) {
  ClockDecode result;
  if (data.size() != 7) {
    result.error = "7 data bytes expected, got " + std::to_string(data.size());
    return result;
  }
  // Casting through unsigned char first makes bytes above 127 read as 128 to 255, not as negative
  // numbers.
  const auto byte = [&](std::size_t i) {
    return static_cast<int>(static_cast<unsigned char>(data[i]));
  };
  ClockSetting& s = result.setting;
  s.hour = byte(0);
  s.minute = byte(1);
  s.second = byte(2);
  s.day = byte(3);
  s.month = byte(4);
  s.year = 2000 + byte(5);
  s.weekday = byte(6);

  // The day is not range-checked here; year_month_day::ok below rejects day 0 and any day past the
  // end of the month.
  if (s.hour > 23) {
    result.error = outOfRange("hour", s.hour);
  } else if (s.minute > 59) {
    result.error = outOfRange("minute", s.minute);
  } else if (s.second > 59) {
    result.error = outOfRange("second", s.second);
  } else if (s.month < 1 || s.month > 12) {
    result.error = outOfRange("month", s.month);
  } else if (s.weekday > 6) {
    result.error = outOfRange("weekday code", s.weekday);
  }
  if (!result.error.empty()) return result;

  using namespace std::chrono;
  const year_month_day date{year{s.year}, month{static_cast<unsigned>(s.month)},
                            day{static_cast<unsigned>(s.day)}};
  if (!date.ok()) {
    result.error = "day " + std::to_string(s.day) + " does not exist in " + twoDigits(s.month) +
                   "." + std::to_string(s.year);
    return result;
  }
  // iso_encoding gives Monday 1 to Sunday 7, and minus one yields the Monday-0 code. For example,
  // 3 October 2012 is a Wednesday: ISO 3, code 2.
  const int actual = static_cast<int>(weekday{sys_days{date}}.iso_encoding()) - 1;
  if (actual != s.weekday) {
    result.error = "weekday code " + std::to_string(s.weekday) + " (" +
                   kWeekdayNames[static_cast<std::size_t>(s.weekday)] + ") but the date is a " +
                   kWeekdayNames[static_cast<std::size_t>(actual)];
  }
  return result;
}

std::string describeClock(const ClockSetting& s) {
  // The modulo keeps the name index in range, even for a setting whose weekday check failed.
  const std::size_t weekday = static_cast<std::size_t>(s.weekday) % kWeekdayNames.size();
  return std::string(kWeekdayNames[weekday]) + " " + twoDigits(s.day) + "." + twoDigits(s.month) +
         "." + std::to_string(s.year) + " " + twoDigits(s.hour) + ":" + twoDigits(s.minute) + ":" +
         twoDigits(s.second);
}

}  // namespace vu1::sim
