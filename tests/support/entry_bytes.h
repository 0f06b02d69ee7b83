#pragma once

// A test-book entry as the unit sends it, for the tests of its download, its file and its
// reports.

#include <string>

namespace vu1::test {

// The twelve heading bytes of an entry: type and hour, minute, day, month, year (two bytes),
// first and last address (two bytes each), version high and low. Each value is taken modulo 256
// per byte, so a test can give values the unit should never send.
inline std::string EntryHeadingBytes(int typeAndHour, int minute, int day, int month, int year,
                                     int first, int last, int high = 2, int low = 7) {
  const int bytes[] = {typeAndHour, minute,      day,        month,      year / 256, year % 256,
                       first / 256, first % 256, last / 256, last % 256, high,       low};
  std::string heading;
  for (const int b : bytes) heading += static_cast<char>(b);
  return heading;
}

}  // namespace vu1::test
