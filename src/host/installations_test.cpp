#include "host/installations.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <thread>

#include "host/logbook_file.h"
#include "platform/file_store.h"
#include "support/fakes.h"

namespace vu1::host {
namespace {

namespace fs = std::filesystem;
using test::FakeClock;
using test::RecordingLog;

fs::path Root(const QTemporaryDir& dir) { return fs::path(dir.path().toStdU16String()); }

TEST(Installations, HostileNamesGiveFoldersDirectlyInTheRoot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root = Root(dir) / "root";
  const char* names[] = {"../x",  "..", "a/b",       "a_b",     "/etc/passwd", "CON",
                         "C:\\x", ".",  " .profile", "nul.txt", "A/B"};
  std::vector<fs::path> made;
  for (const char* name : names) {
    std::string error;
    const std::optional<InstallationFolder> f = OpenInstallation(root, name, &error);
    ASSERT_TRUE(f) << name << ": " << error;
    EXPECT_TRUE(f->created) << name;
    EXPECT_EQ(f->folder.parent_path(), root) << name;
    EXPECT_TRUE(fs::is_directory(f->folder)) << name;
    EXPECT_EQ(std::find(made.begin(), made.end(), f->folder), made.end()) << name;
    made.push_back(f->folder);
  }
  // Nothing was made outside the root.
  EXPECT_EQ(std::distance(fs::directory_iterator(Root(dir)), fs::directory_iterator()), 1);
  // Each name finds its own folder again, by the name its info file keeps.
  for (size_t i = 0; i < std::size(names); ++i) {
    std::string error;
    const std::optional<InstallationFolder> f = OpenInstallation(root, names[i], &error);
    ASSERT_TRUE(f) << error;
    EXPECT_FALSE(f->created);
    EXPECT_EQ(f->folder, made[i]) << names[i];
    EXPECT_EQ(f->info.name, names[i]);
  }
  std::string error;
  EXPECT_FALSE(OpenInstallation(root, "", &error));
  EXPECT_FALSE(OpenInstallation(root, "a\nb", &error));
  EXPECT_EQ(error, "an installation's name must not hold a control character");
}

TEST(Installations, ToolFilesLieInTheChosenFolderOrTheRoot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string error;
  const std::optional<InstallationFolder> site = OpenInstallation(Root(dir), "Nord", &error);
  ASSERT_TRUE(site) << error;
  for (const char* name : {"C:\\VU1_Orte.txt", "c:\\PLW.txt", "C:\\VU1_Result.txt"}) {
    EXPECT_EQ(DiskFileStore(site->folder).nativePath(name).parent_path(), site->folder) << name;
    EXPECT_EQ(DiskFileStore(Root(dir)).nativePath(name).parent_path(), Root(dir)) << name;
  }
  // A folder without an info file (or with a damaged one) is no installation.
  fs::create_directory(Root(dir) / "Fremd");
  std::ofstream(Root(dir) / "Fremd" / "Anlage.ini") << "garbage";
  RecordingLog log;
  const std::vector<InstallationSummary> list = ListInstallations(Root(dir), log);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].folder.info.name, "Nord");
  EXPECT_FALSE(list[0].lastVisit);
}

TEST(Installations, AppendsFromSeparateHandlesAtOnceNeverMix) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path file = Root(dir) / kLogbookFileName;
  constexpr int kLines = 200;
  const auto writer = [&file](char mark) {
    DiskLogbookFile book(file);  // a handle of its own, as another program has
    FakeClock clock;
    for (int i = 0; i < kLines; ++i) {
      ASSERT_TRUE(
          AddLogbookNote(book, clock, "T", std::string(1000, mark) + std::to_string(i)).ok());
    }
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  DiskLogbookFile book(file);
  RecordingLog log;
  std::vector<LogbookEntry> entries;
  ASSERT_TRUE(
      ReadLogbook(book, log, [&entries](LogbookEntry e) { entries.push_back(std::move(e)); }).ok());
  EXPECT_TRUE(log.lines.empty());
  ASSERT_EQ(entries.size(), size_t(2 * kLines));
  int next[2] = {0, 0};
  for (const LogbookEntry& e : entries) {
    const int who = e.note[0] == 'a' ? 0 : 1;
    EXPECT_EQ(e.note, std::string(1000, e.note[0]) + std::to_string(next[who]++));
  }
}

TEST(Installations, AnAppendAfterATornLineStaysWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path file = Root(dir) / kLogbookFileName;
  DiskLogbookFile book(file);
  FakeClock clock;
  ASSERT_TRUE(AddLogbookNote(book, clock, "T", "vorher").ok());
  {
    // An earlier append cut short by a full disk: half a line, no line break.
    LogbookEntry torn;
    torn.note = "abgerissen";
    const std::string line = EncodeLogbookLine(torn);
    std::ofstream(file, std::ios::app | std::ios::binary) << line.substr(0, line.size() / 2);
  }
  ASSERT_TRUE(AddLogbookNote(book, clock, "T", "danach").ok());
  RecordingLog log;
  std::vector<std::string> notes;
  ASSERT_TRUE(ReadLogbook(book, log, [&notes](LogbookEntry e) { notes.push_back(e.note); }).ok());
  EXPECT_EQ(notes, (std::vector<std::string>{"vorher", "danach"}));
  EXPECT_EQ(log.lines.size(), 1u);  // the torn line, skipped and told
}

TEST(Installations, ALinkInPlaceOfTheLogbookIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path target = Root(dir) / "elsewhere";
  std::ofstream(target) << "";
  fs::create_symlink(target, Root(dir) / kLogbookFileName);
  DiskLogbookFile book(Root(dir) / kLogbookFileName);
  FakeClock clock;
  EXPECT_FALSE(AddLogbookNote(book, clock, "T", "x").ok());
  EXPECT_EQ(fs::file_size(target), 0u);
}

}  // namespace
}  // namespace vu1::host
