#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Every "C:\" name of the tool is a file of the data folder, on Windows too (the folders of the
// real drive C: reach the store only as a path the operator chose); it never leaves the folder,
// and a name of any other form is no file of the tool.
TEST(FileStoreTest, EveryDriveCNameIsInTheDataFolder) {
  TempFileStore files;
  const auto dir = files.dataDir();
  EXPECT_EQ(files.nativePath("c:/sub\\x.txt"), dir / "sub" / "x.txt");
  EXPECT_EQ(files.nativePath("C:\\a.txt"), dir / "a.txt");
  for (const char* outside :
       {"C:\\..\\escape.txt", "C:\\sub\\..\\..\\escape.txt", "/tmp/x.txt", "x.txt", "D:\\x.txt"}) {
    SCOPED_TRACE(outside);
    EXPECT_TRUE(files.nativePath(outside).empty());
    EXPECT_EQ(files.create(1, outside).kind(), Status::Kind::kInvalid);
    EXPECT_EQ(files.openRead(1, outside).kind(), Status::Kind::kInvalid);
  }
}

// A file the operator chose is read and written under its own name, whatever its characters: a
// name Windows-1252 cannot hold is not turned into "?", and nothing goes to the data folder.
TEST(FileStoreTest, APathTheOperatorChoseIsUsedAsItStands) {
  TempFileStore files;
  const std::filesystem::path folder =
      files.dataDir().parent_path() /
      (files.dataDir().filename().u8string() + u8"-Berichte M\u00E4rz");
  std::filesystem::create_directories(folder);
  const OperatorPath chosen(folder / u8"\u043E\u0442\u0447\u0451\u0442 \u00E4.txt");  // "отчёт ä"

  EXPECT_FALSE(files.exists(chosen));
  EXPECT_EQ(files.openRead(1, chosen).kind(), Status::Kind::kNotFound);
  ASSERT_TRUE(files.saveReplacing(chosen, "saved").ok());
  EXPECT_TRUE(files.exists(chosen));
  std::ifstream in(chosen.native(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved");
  in.close();
  std::string read;
  ASSERT_TRUE(files.openRead(1, chosen).ok());
  ASSERT_TRUE(files.readAll(1, read).ok());
  files.close(1);
  EXPECT_EQ(read, "saved");
  // The one file in the folder is the one chosen; the tool's texts show it in Windows-1252.
  std::vector<std::filesystem::path> there;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) there.push_back(entry);
  EXPECT_EQ(there, std::vector<std::filesystem::path>{chosen.native()});
  EXPECT_NE(chosen.display().find("????? \xE4.txt"), std::string::npos) << chosen.display();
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
  EXPECT_EQ(files.openRead(2, "C:\\PLW.txt").kind(), Status::Kind::kNotFound);
}

// A whole file is read up to its bound and refused beyond it, through a file number that is free
// again afterwards; what the content held before never survives a failure.
TEST(FileStoreTest, WholeFileReadsUpToItsBound) {
  TempFileStore files;
  files.write("PLW.txt", "12345");
  const int16_t held = files.freeFile();
  ASSERT_TRUE(files.create(held, "C:\\VU1_Result.txt").ok());  // the read takes the next number
  struct Case {
    const char* name;
    uint64_t maxBytes;
    Status::Kind kind;
    const char* content;
    uint64_t fileBytes;
  };
  const Case cases[] = {
      {"any_size", kAnyFileSize, Status::Kind::kOk, "12345", 5},
      {"exactly_the_bound", 5, Status::Kind::kOk, "12345", 5},
      {"one_byte_over", 4, Status::Kind::kInvalid, "", 5},
      {"empty_bound", 0, Status::Kind::kInvalid, "", 5},
  };
  for (const Case& c : cases) {
    std::string content = "before";
    uint64_t fileBytes = 99;
    const Status s = ReadWholeFile(files, "C:\\PLW.txt", &content, c.maxBytes, &fileBytes);
    EXPECT_EQ(s.kind(), c.kind) << c.name << ": " << s.message();
    EXPECT_EQ(content, c.content) << c.name;
    EXPECT_EQ(fileBytes, c.fileBytes) << c.name;
    EXPECT_EQ(files.freeFile(), held + 1) << c.name << ": the file number is free again";
  }

  std::string content = "before";
  uint64_t fileBytes = 99;
  EXPECT_EQ(ReadWholeFile(files, "C:\\VU1_Orte.txt", &content, 10, &fileBytes).kind(),
            Status::Kind::kNotFound);
  EXPECT_EQ(content, "");
  EXPECT_EQ(fileBytes, 0u);
  EXPECT_EQ(files.freeFile(), held + 1);
  // A path the operator chose.
  ASSERT_TRUE(ReadWholeFile(files, OperatorPath(files.dataDir() / "PLW.txt"), &content).ok());
  EXPECT_EQ(content, "12345");
}

// The names in a folder.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The safe save replaces an existing file (on Windows a plain rename refuses to), and a save that
// fails, in writing or in replacing, keeps the old file and leaves nothing beside it.
TEST(FileStoreTest, SaveReplacesTheOldFileOrKeepsIt) {
  TempFileStore files;
  const auto dir = files.dataDir();
  const OperatorPath orte(dir / "orte.txt");
  ASSERT_TRUE(files.saveReplacing(orte, "old").ok());
  ASSERT_TRUE(files.saveReplacing(orte, "new").ok());
  EXPECT_EQ(files.read("orte.txt"), "new");

  files.failWrites = true;
  EXPECT_FALSE(files.saveReplacing(orte, "lost").ok());
  EXPECT_EQ(files.read("orte.txt"), "new");
  files.failWrites = false;

  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(dir / "PLW.txt" / "inside");
  EXPECT_EQ(files.saveReplacing(OperatorPath(dir / "PLW.txt"), "x").kind(), Status::Kind::kIo);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "PLW.txt" / "inside"));
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"PLW.txt", "orte.txt"}));

  // A path that names a folder, not a file, is refused before anything is written.
  EXPECT_EQ(files.saveReplacing(OperatorPath(dir / ""), "x").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.saveReplacing(OperatorPath(dir / ".."), "x").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"PLW.txt", "orte.txt"}));
}

#ifndef _WIN32
// Another user of the folder cannot steer a save: a link planted where the file beside the target
// used to be made is never followed (the file it points to stays as it was), and the saved file
// keeps the mode of the file it replaces.
TEST(FileStoreTest, ASaveCannotBeRedirected) {
  TempFileStore files;
  const auto dir = files.dataDir();
  const auto victim = dir.parent_path() / (dir.filename().string() + "-victim");
  std::ofstream(victim, std::ios::binary) << "precious";
  const OperatorPath target(dir / "texts.txt");
  std::ofstream(target.native(), std::ios::binary) << "old";
  std::filesystem::permissions(target.native(), std::filesystem::perms(0640));
  std::filesystem::create_symlink(victim, dir / "texts.txt.saving");

  ASSERT_TRUE(files.saveReplacing(target, "new").ok());
  EXPECT_EQ(files.read("texts.txt"), "new");
  EXPECT_EQ(files.read("../" + victim.filename().string()), "precious");
  EXPECT_EQ(std::filesystem::status(target.native()).permissions(), std::filesystem::perms(0640));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "texts.txt.saving"));  // left alone
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"texts.txt", "texts.txt.saving"}));
  std::filesystem::remove(victim);
}

// The tool's fixed files are opened without following a link: a link (or a second hard link) at
// a fixed name is refused with a clear reason, and the file it points to is neither emptied nor
// read. A file the operator chose may be a link: the operator's dialog followed it too.
TEST(FileStoreTest, FixedFilesRefuseALink) {
  TempFileStore files;
  const auto dir = files.dataDir();
  const auto victim = dir.parent_path() / (dir.filename().string() + "-victim");
  std::ofstream(victim, std::ios::binary) << "precious";
  std::filesystem::create_symlink(victim, dir / "PLW.txt");
  std::filesystem::create_hard_link(victim, dir / "VU1_Result.txt");

  for (const char* name : {"C:\\PLW.txt", "C:\\VU1_Result.txt"}) {
    SCOPED_TRACE(name);
    const Status created = files.create(1, name);
    EXPECT_EQ(created.kind(), Status::Kind::kInvalid);
    EXPECT_FALSE(files.isOpen(1));
    EXPECT_EQ(files.openRead(1, std::string(name)).kind(),
              std::string(name) == "C:\\PLW.txt" ? Status::Kind::kInvalid : Status::Kind::kOk);
    files.close(1);
  }
  EXPECT_NE(files.create(1, "C:\\PLW.txt").message().find("symbolic link"), std::string::npos);
  EXPECT_NE(files.create(1, "C:\\VU1_Result.txt").message().find("hard link"), std::string::npos);
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");

  std::string read;
  ASSERT_TRUE(files.openRead(2, OperatorPath(dir / "PLW.txt")).ok());
  ASSERT_TRUE(files.readAll(2, read).ok());
  EXPECT_EQ(read, "precious");
  std::filesystem::remove(victim);
}

// Reading back goes to the end of the file: a device behind a name (it would never end) or a
// pipe (opening it would wait for a writer) is refused at once, written or read.
TEST(FileStoreTest, OnlyRegularFilesAreOpened) {
  TempFileStore files;
  const auto dir = files.dataDir();
  ASSERT_EQ(::mkfifo((dir / "PLW.txt").c_str(), 0600), 0);
  EXPECT_EQ(files.create(1, "C:\\PLW.txt").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.openRead(1, "C:\\PLW.txt").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.openRead(1, OperatorPath(dir / "PLW.txt")).kind(), Status::Kind::kInvalid);
  if (std::filesystem::exists("/dev/zero")) {
    EXPECT_EQ(files.openRead(1, OperatorPath("/dev/zero")).kind(), Status::Kind::kInvalid);
  }
  EXPECT_FALSE(files.isOpen(1));
}
#endif

}  // namespace
}  // namespace vu1::test
