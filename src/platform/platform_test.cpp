#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// The system's own file names, in any case, are files of the data folder on every system.
TEST(FileStoreTest, FixedNamesMeanTheDataFolder) {
  TempFileStore files;
  const auto dir = files.dataDir();
  const struct {
    const char* path;
    const char* name;
  } kCases[] = {
      {"C:\\PLW.txt", "PLW.txt"},
      {"c:\\VU1_Orte.txt", "VU1_Orte.txt"},
      {"C:/vu1_result.TXT", "vu1_result.TXT"},
      {"C:\\VU1_Emulator_2024.03.01_10.00.00.txt", "VU1_Emulator_2024.03.01_10.00.00.txt"},
      {"C:\\VU1_Buch_2012.10.03_08.15.00.txt", "VU1_Buch_2012.10.03_08.15.00.txt"},
  };
  for (const auto& c : kCases) EXPECT_EQ(files.nativePath(c.path), dir / c.name) << c.path;
  EXPECT_EQ(files.nativePath("c:\\"), dir);  // the dialogs' initial folder
  // A Windows-1252 name becomes the file's Unicode name (built from UTF-8 as such: a narrow
  // literal would be read in the system's code page on Windows).
  EXPECT_EQ(files.nativePath("C:\\VU1_Buch_Pr\xFC"
                             "fung.txt"),
            dir / std::u8string(u8"VU1_Buch_Pr\u00FCfung.txt"));
}

// Where "C:\" is no drive (Linux) every "C:\" path can only mean the data folder; it never leaves
// it.
TEST(FileStoreTest, WhereDriveCIsNoDriveEveryDriveCPathIsInTheDataFolder) {
  if (std::filesystem::path("C:\\").is_absolute()) GTEST_SKIP() << "drive C: is real here";
  TempFileStore files;
  const auto dir = files.dataDir();
  EXPECT_EQ(files.nativePath("c:/sub\\x.txt"), dir / "sub" / "x.txt");
  EXPECT_EQ(files.nativePath("C:\\a.txt"), dir / "a.txt");
  EXPECT_TRUE(files.nativePath("C:\\..\\escape.txt").empty());
  EXPECT_FALSE(files.create(1, "C:\\..\\escape.txt").ok());
}

// A file the operator chose in a dialog is written where it is, on Windows anywhere on drive C:
// (here below the system's temporary folder, "C:\users\...\Temp" under Windows), never in the data
// folder. The folder's name has an umlaut, as a technician's may.
TEST(FileStoreTest, APathTheOperatorChoseIsUsedAsItStands) {
  TempFileStore files;
  const std::filesystem::path folder =
      files.dataDir().parent_path() /
      (files.dataDir().filename().u8string() + u8"-Berichte M\u00E4rz");
  std::filesystem::create_directories(folder);
  const std::filesystem::path native = folder / "bericht.txt";
  const std::u8string utf8 = native.u8string();
  const std::string chosen = Utf8ToWin1252(std::string(utf8.begin(), utf8.end()));

  EXPECT_EQ(files.nativePath(chosen), native);
  EXPECT_EQ(files.whereIs(chosen), chosen);
  ASSERT_TRUE(files.create(1, chosen).ok());
  ASSERT_TRUE(files.writeLine(1, "x").ok());
  files.close(1);
  EXPECT_TRUE(files.exists(chosen));
  ASSERT_TRUE(files.saveReplacing(chosen, "saved").ok());
  std::ifstream in(native, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved");
  in.close();
  EXPECT_TRUE(std::filesystem::is_empty(files.dataDir()));  // nothing went to the data folder
  std::filesystem::remove_all(folder);
}

TEST(FileStoreTest, NumbersLinesAndReading) {
  TempFileStore files;
  const int16_t a = files.freeFile();
  EXPECT_EQ(a, 1);
  ASSERT_TRUE(files.create(a, "C:\\VU1_Result.txt").ok());
  EXPECT_EQ(files.freeFile(), 2);
  EXPECT_EQ(files.create(a, "C:\\PLW.txt").kind(), Status::Kind::kBusy);
  ASSERT_TRUE(files.writeLine(a, "x\xFC").ok());
  ASSERT_TRUE(files.flush().ok());
  EXPECT_EQ(files.read("VU1_Result.txt"), "x\xFC\r\n");
  files.close(a);
  files.close(a);  // harmless
  EXPECT_EQ(files.writeLine(a, "y").kind(), Status::Kind::kNotOpen);

  ASSERT_TRUE(files.openRead(a, "C:\\VU1_Result.txt").ok());
  std::string text;
  ASSERT_TRUE(files.readAll(a, text).ok());
  EXPECT_EQ(text, "x\xFC\r\n");
  EXPECT_EQ(files.openRead(2, "C:\\PLW.txt").kind(), Status::Kind::kIo);  // missing
}

// The safe save replaces an existing file (on Windows a plain rename refuses to), and a save that
// fails, in writing or in replacing, keeps the old file and leaves nothing beside it.
TEST(FileStoreTest, SaveReplacesTheOldFileOrKeepsIt) {
  TempFileStore files;
  const auto dir = files.dataDir();
  ASSERT_TRUE(files.saveReplacing("C:\\VU1_Orte.txt", "old").ok());
  ASSERT_TRUE(files.saveReplacing("C:\\VU1_Orte.txt", "new").ok());
  EXPECT_EQ(files.read("VU1_Orte.txt"), "new");

  files.failWrites = true;
  EXPECT_FALSE(files.saveReplacing("C:\\VU1_Orte.txt", "lost").ok());
  EXPECT_EQ(files.read("VU1_Orte.txt"), "new");
  files.failWrites = false;

  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(dir / "PLW.txt" / "inside");
  EXPECT_EQ(files.saveReplacing("C:\\PLW.txt", "x").kind(), Status::Kind::kIo);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "PLW.txt" / "inside"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PLW.txt.saving"));
  EXPECT_FALSE(std::filesystem::exists(dir / "VU1_Orte.txt.saving"));
}

TEST(FileStoreTest, ReadingBackRefusesADeviceThatNeverEnds) {
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
  TempFileStore files;
  std::filesystem::create_symlink("/dev/zero", files.dataDir() / "PLW.txt");
  EXPECT_EQ(files.openRead(1, "C:\\PLW.txt").kind(), Status::Kind::kInvalid);
  EXPECT_FALSE(files.isOpen(1));
  ASSERT_TRUE(files.create(1, "C:\\PLW.txt").ok());  // writing to it is another matter
}

}  // namespace
}  // namespace vu1::test
