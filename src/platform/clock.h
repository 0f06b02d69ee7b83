#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vu1 {

// A local date and time as the PC's clock shows it.
struct DateTime {
  int year = 2000;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 59
  int weekday = 5;  // Monday 0 to Sunday 6 (1 January 2000 was a Saturday)
};

// Weekday of a proleptic Gregorian date, Monday 0 to Sunday 6.
int WeekdayOf(int year, int month, int day);

// The PC's clock: local date and time, and a monotonic millisecond count for the timers.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
  virtual int64_t monotonicMs() const = 0;
  // The local time of day in milliseconds since midnight, 0 to 86 399 999. This default has the
  // whole seconds of now().
  virtual int32_t localMsOfDay() const;
  // The platform's short date text ("dd.mm.yyyy" unless the platform says otherwise).
  virtual std::string shortDateText(const DateTime& t) const;
  // The platform's time text with hours, minutes and seconds ("hh:mm:ss" by default).
  virtual std::string timeText(const DateTime& t) const;
};

// The local date and time of a moment given in seconds since 1970 (UTC).
DateTime LocalDateTime(std::time_t raw);

// The system clock through the C++ standard library.
class SystemClock : public Clock {
 public:
  DateTime now() const override;
  int64_t monotonicMs() const override;
  int32_t localMsOfDay() const override;
};

}  // namespace vu1
