#pragma once

#include <string>
#include <string_view>

namespace vu1::sim {

// The date and time that a clock command sets in the unit.
struct ClockSetting {
  int year = 2000;  // 2000 to 2255
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // Monday 0 ... Sunday 6
};

// A decoded clock command: the setting, or why the unit refuses it.
struct ClockDecode {
  ClockSetting setting;
  std::string error;  // empty when the setting is valid
};

// Decodes the seven binary data bytes of the clock command (hour, minute, second, day, month,
// year minus 2000, weekday code) and checks every field: ranges, that the day exists in that
// month, and that the weekday code matches the date. Takes any bytes; never throws.
ClockDecode decodeClockData(std::string_view data);

// The setting in words for the log, e.g. "Wednesday 03.10.2012 14:05:09". Needs a valid setting.
std::string describeClock(const ClockSetting& setting);

}  // namespace vu1::sim
