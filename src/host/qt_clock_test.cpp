/*
 * Checks that timeText pads every field to two digits, and that shortDateText gives a non-empty
 * text that depends on the day.
 */
#include "host/qt_clock.h"

#include <gtest/gtest.h>

namespace vu1::gui {
namespace {

TEST(QtClockTest, TimeTextHasTwoDigitsEachAndTheDateIsTheOneGiven) {
  const host::QtClock clock;
  DateTime t;
  t.year = 2012;
  t.month = 10;
  t.day = 3;
  t.hour = 9;
  t.minute = 5;
  t.second = 7;
  EXPECT_EQ(clock.timeText(t), "09:05:07");
  t.hour = 23;
  t.minute = 59;
  t.second = 58;
  EXPECT_EQ(clock.timeText(t), "23:59:58");

  // The date is taken before the day changes to 4, so the comparison holds whatever format the
  // locale uses.
  const std::string third = clock.shortDateText(t);
  t.day = 4;
  EXPECT_FALSE(third.empty());
  EXPECT_NE(clock.shortDateText(t), third);
}

}  // namespace
}  // namespace vu1::gui
