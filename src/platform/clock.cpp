/*
 * Turns the system's wall clock into local DateTime values and formats them as zero-padded text.
 * LocalDateTime converts seconds since 1970 with the platform's reentrant localtime and shifts
 * weekdays so Monday is 0. SystemClock's now and localMsOfDay both go through it. monotonicMs
 * instead reads the steady clock, so timers do not jump when the wall clock is set.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vu1 {

namespace {

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

int WeekdayOf(int year, int month, int day) {
  const std::chrono::year_month_day ymd{std::chrono::year{year},
                                        std::chrono::month{unsigned(month)},
                                        std::chrono::day{unsigned(day)}};
  const std::chrono::weekday wd{std::chrono::sys_days{ymd}};
  // Adding 6 moves Monday to 0: Monday's 1 gives 0 and Sunday's 0 gives 6.
  return int((wd.c_encoding() + 6) % 7);  // c_encoding: Sunday 0
}

std::string Clock::shortDateText(const DateTime& t) const {
  return TwoDigits(t.day) + "." + TwoDigits(t.month) + "." + std::to_string(t.year);
}

std::string Clock::timeText(const DateTime& t) const {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

int32_t Clock::localMsOfDay() const {
  const DateTime t = now();
  // Whole seconds only, so the result always ends in 000: 23:59:59 gives 86399000.
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000;
}

DateTime SystemClock::now() const { return LocalDateTime(std::time(nullptr)); }

DateTime LocalDateTime(std::time_t raw) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &raw);
#else
  localtime_r(&raw, &tm);
#endif
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second is shown as :59
  // The same Monday-first shift as WeekdayOf, applied to tm's Sunday-0 count.
  t.weekday = (tm.tm_wday + 6) % 7;
  return t;
}

int64_t SystemClock::monotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int32_t SystemClock::localMsOfDay() const {
  using namespace std::chrono;
  const milliseconds since = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
  const seconds whole = floor<seconds>(since);
  const DateTime t = LocalDateTime(std::time_t(whole.count()));
  // The milliseconds are the fraction that floor cut off: 12:00:05.437 gives 43205000 + 437 =
  // 43205437.
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + int32_t((since - whole).count());
}

}  // namespace vu1
