#include <gtest/gtest.h>

#include "platform/timers.h"
#include "platform/win1252.h"
#include "support/fakes.h"

namespace vu1::test {
namespace {

TEST(TimersTest, FireInOrderAndRearm) {
  FakeClock clock;
  Timers timers(clock);
  const int64_t t0 = clock.monotonicMs();
  timers.setInterval(TimerId::Timer5, 100);
  timers.setInterval(TimerId::Timer3, 250);
  timers.setEnabled(TimerId::Timer5, true);
  timers.setEnabled(TimerId::Timer3, true);
  EXPECT_EQ(timers.nextDue(), t0 + 100);
  EXPECT_FALSE(timers.takeDue());
  clock.setMs(t0 + 300);
  EXPECT_EQ(timers.takeDue(), TimerId::Timer5);  // earliest due first
  EXPECT_EQ(timers.takeDue(), TimerId::Timer3);
  EXPECT_FALSE(timers.takeDue());
  EXPECT_EQ(timers.nextDue(), t0 + 400);  // re-armed one interval after it fired
}

TEST(TimersTest, IntervalRestartsAnEnabledTimerButEnablingTwiceDoesNot) {
  FakeClock clock;
  Timers timers(clock);
  const int64_t t0 = clock.monotonicMs();
  timers.setInterval(TimerId::TimeOut, 2000);
  timers.setEnabled(TimerId::TimeOut, true);
  clock.setMs(t0 + 1000);
  timers.setEnabled(TimerId::TimeOut, true);
  EXPECT_EQ(timers.nextDue(), t0 + 2000);
  timers.setInterval(TimerId::TimeOut, 2000);
  EXPECT_EQ(timers.nextDue(), t0 + 3000);
}

TEST(TimersTest, ZeroIntervalOrDisabledNeverFires) {
  FakeClock clock;
  Timers timers(clock);
  timers.setEnabled(TimerId::Timer2, true);  // interval 0
  timers.setInterval(TimerId::Timer6, 10);   // not enabled
  clock.setMs(clock.monotonicMs() + 100000);
  EXPECT_FALSE(timers.nextDue());
  EXPECT_FALSE(timers.takeDue());
}

TEST(Win1252Test, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
  EXPECT_EQ(Win1252ToUtf8("\xFC\x80\xA7"), "\xC3\xBC\xE2\x82\xAC\xC2\xA7");  // ü € §
  EXPECT_EQ(Utf8ToWin1252("\xE4\xB8\xAD \xC3"), "? ?");  // not in the code page; truncated
}

TEST(ClockTest, WeekdayMondayZero) {
  EXPECT_EQ(WeekdayOf(2012, 10, 3), 2);
  EXPECT_EQ(WeekdayOf(2012, 1, 1), 6);
  EXPECT_EQ(WeekdayOf(2011, 12, 31), 5);
  EXPECT_EQ(WeekdayOf(2024, 2, 29), 3);
}

TEST(FileStoreTest, DriveCMeansTheDataFolder) {
  TempFileStore files;
  const auto dir = files.dataDir();
  EXPECT_EQ(files.nativePath("C:\\PLW.txt"), dir / "PLW.txt");
  EXPECT_EQ(files.nativePath("c:/sub\\x.txt"), dir / "sub" / "x.txt");
  EXPECT_EQ(files.nativePath("c:\\"), dir);
  EXPECT_TRUE(files.nativePath("C:\\..\\escape.txt").empty());
  EXPECT_EQ(files.nativePath("/tmp/chosen.txt"), std::filesystem::path("/tmp/chosen.txt"));
  EXPECT_EQ(files.nativePath("C:\\Pr\xFC"
                             "fung.txt"),
            dir /
                "Pr\xC3\xBC"
                "fung.txt");
}

TEST(FileStoreTest, NumbersLinesAndReplacing) {
  TempFileStore files;
  const int16_t a = files.freeFile();
  EXPECT_EQ(a, 1);
  ASSERT_TRUE(files.create(a, "C:\\a.txt").ok());
  EXPECT_EQ(files.freeFile(), 2);
  EXPECT_EQ(files.create(a, "C:\\b.txt").kind(), Status::Kind::kBusy);
  ASSERT_TRUE(files.writeLine(a, "x\xFC").ok());
  ASSERT_TRUE(files.flush().ok());
  EXPECT_EQ(files.read("a.txt"), "x\xFC\r\n");
  files.close(a);
  files.close(a);  // harmless
  EXPECT_EQ(files.writeLine(a, "y").kind(), Status::Kind::kNotOpen);

  ASSERT_TRUE(files.openRead(a, "C:\\a.txt").ok());
  std::string text;
  ASSERT_TRUE(files.readAll(a, text).ok());
  EXPECT_EQ(text, "x\xFC\r\n");
  EXPECT_EQ(files.openRead(2, "C:\\missing.txt").kind(), Status::Kind::kIo);

  ASSERT_TRUE(files.saveReplacing("C:\\a.txt", "new").ok());
  EXPECT_EQ(files.read("a.txt"), "new");
  files.failWrites = true;
  EXPECT_FALSE(files.saveReplacing("C:\\a.txt", "lost").ok());
  EXPECT_EQ(files.read("a.txt"), "new");
}

TEST(FileStoreTest, ReadingBackRefusesADeviceThatNeverEnds) {
  TempFileStore files;
  std::filesystem::create_symlink("/dev/zero", files.dataDir() / "zero.txt");
  EXPECT_EQ(files.openRead(1, "C:\\zero.txt").kind(), Status::Kind::kInvalid);
  EXPECT_FALSE(files.isOpen(1));
  ASSERT_TRUE(files.create(1, "C:\\zero.txt").ok());  // writing to it is another matter
}

}  // namespace
}  // namespace vu1::test
