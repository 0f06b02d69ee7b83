#include "host/installations.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "host/logbook_file.h"
#include "installation/logbook.h"
#include "platform/file_store.h"
#include "support/fakes.h"
#include "testbook/entry_format.h"

namespace vu1::host {
namespace {

namespace fs = std::filesystem;
using test::FakeClock;
using test::RecordingLog;

fs::path Root(const QTemporaryDir& dir) { return fs::path(dir.path().toStdU16String()); }

std::string FileNameText(const fs::path& p) {
  return QString::fromStdU16String(p.filename().u16string()).toStdString();
}

TEST(Installations, HostileNamesGiveFoldersDirectlyInTheRoot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root = Root(dir) / "root";
  const char* names[] = {"../x", "..", "a/b",       "a_b",     "/etc/passwd",
                         "CON",  ".",  " .profile", "nul.txt", "C:\\x"};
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
  // A folder without an info file is no installation.
  fs::create_directory(Root(dir) / "Fremd");
  std::ofstream(Root(dir) / "Fremd" / "Notiz.txt") << "x";
  RecordingLog log;
  const std::vector<InstallationSummary> list = ListInstallations(Root(dir), log);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].folder.info.name, "Nord");
  EXPECT_FALSE(list[0].lastVisit);
  EXPECT_TRUE(log.lines.empty());
}

// "Letzte Prüfung" is the unit's date of the newest entry fetched, read from the entry file's
// name; an older entry fetched later, and a fetch that did not complete, change nothing.
TEST(Installations, TheLastTestIsTheNewestEntryByTheUnitsDate) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string error;
  const std::optional<InstallationFolder> site = OpenInstallation(Root(dir), "Nord", &error);
  ASSERT_TRUE(site) << error;
  const auto line = [](int day, Outcome outcome, const char* file, int faults) {
    LogbookEntry e;
    e.time = DateTime{2013, 2, day, 9, 0, 0, WeekdayOf(2013, 2, day)};
    e.technician = "Anna";
    e.job = Job::kTestBook;
    e.outcome = outcome;
    e.file = file;
    e.faults = faults;
    return EncodeLogbookLine(e);
  };
  std::ofstream(site->folder / kLogbookFileName, std::ios::binary)
      << line(1, Outcome::kDone, "C:\\VU1_Buch_2013.01.14_06.30.txt", 6)
      << line(2, Outcome::kDone, "C:\\VU1_Buch_2012.12.03_14.05.txt", 1)
      << line(3, Outcome::kCancelled, "C:\\VU1_Buch_2013.02.03_08.00.txt", 9);
  RecordingLog log;
  const std::vector<InstallationSummary> list = ListInstallations(Root(dir), log);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(list[0].lastTest);
  const DateTime& test = *list[0].lastTest;
  EXPECT_EQ(std::vector<int>({test.year, test.month, test.day, test.hour, test.minute}),
            std::vector<int>({2013, 1, 14, 6, 30}));
  EXPECT_EQ(list[0].lastTestFaults, 6);
  ASSERT_TRUE(list[0].lastVisit);
  EXPECT_EQ(list[0].lastVisit->day, 3);  // the last line, whatever it tells
}

TEST(Installations, AnEntryFilesNameGivesTheDateOfItsTest) {
  const struct {
    const char* name;
    std::optional<std::vector<int>> date;  // year, month, day, hour, minute
  } cases[] = {
      {"C:\\VU1_Buch_2012.12.03_14.05.txt", std::vector<int>{2012, 12, 3, 14, 5}},
      // As the unit sent them, where no calendar has them.
      {"C:\\VU1_Buch_12.13.00_127.255.txt", std::vector<int>{12, 13, 0, 127, 255}},
      {"C:\\VU1_Buch_2012.12.03_14.05.csv", std::nullopt},
      {"C:\\VU1_Buch_2012.12.03.txt", std::nullopt},
      {"C:\\VU1_Buch_2012.12.03_14.05.1.txt", std::nullopt},
      {"C:\\VU1_Buch_2012.12.03_14:05.txt", std::nullopt},
      {"C:\\VU1_Buch_.txt", std::nullopt},
      {"C:\\VU1_Result.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<DateTime> d = EntryFileDate(c.name);
    ASSERT_EQ(d.has_value(), c.date.has_value());
    if (d) {
      EXPECT_EQ(std::vector<int>({d->year, d->month, d->day, d->hour, d->minute}), *c.date);
    }
  }
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An installation whose Anlage.ini was edited by hand, cut or spoilt stays in the list and is
// found by its name: by the name the file still holds, else by its folder's name. Opening it
// never makes a second folder ("Nord-2"), and what could not be read is told.
TEST(Installations, AHandEditedInfoFileNeverHidesTheInstallation) {
  const struct {
    const char* name;
    const char* folder;  // made by the tool for typed
    const char* typed;   // the name the technician gives to find it
    std::string ini;     // what the file holds after the edit
    const char* listed;  // the name the list shows
    const char* damage;  // part of what is told; nullptr: the file reads whole
  } cases[] = {
      {"utf8_bom", "S\u00fcd", "S\u00fcd",
       "\xEF\xBB\xBFname=S\xC3\xBC"
       "d\r\n",
       "S\u00fcd", nullptr},
      {"windows_1252", "K\u00e4lte", "K\u00e4lte",
       "name=K\xE4lte\r\naddress=Stra\xDF"
       "e\r\n",
       "K\u00e4lte", nullptr},
      {"comments_and_backslashes", "Halle_Nord", "Halle\\Nord",
       "; von Hand\r\nname=Halle\\Nord\r\ntexts=C:\\Orte\\Halle.txt\r\n", "Halle\\Nord", nullptr},
      {"no_equals", "Nord", "Nord", "name=Nord\nHausmeister: Herr Paul\n", "Nord",
       "line 2 has no '='"},
      {"empty", "Ost", "Ost", "", "Ost", "names no installation"},
      {"binary_junk", "West", "West", std::string("\x00\xFF\x89PNG\r\n\x1A\n\x00", 11), "West",
       "has no '='"},
      {"damaged_name", "a_b", "a/b", "name=a\x01b\n", "a_b", "control character"},
      {"name_cut_off", "Zentrum", "ZENTRUM", "address=Markt 1\n", "Zentrum",
       "names no installation"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root = Root(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root / fs::u8path(c.folder);
    ASSERT_TRUE(fs::create_directory(folder));
    WriteFile(folder / kInstallationInfoFileName, c.ini);
  }
  RecordingLog log;
  const std::vector<InstallationSummary> list = ListInstallations(root, log);
  ASSERT_EQ(list.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto listed = std::find_if(list.begin(), list.end(), [&](const InstallationSummary& s) {
      return FileNameText(s.folder.folder) == c.folder;
    });
    ASSERT_NE(listed, list.end());
    EXPECT_EQ(listed->folder.info.name, c.listed);
    if (c.damage) {
      EXPECT_NE(listed->folder.damage.find(c.damage), std::string::npos) << listed->folder.damage;
      const bool logged = std::any_of(log.lines.begin(), log.lines.end(), [&](const auto& line) {
        return line.find(c.damage) != std::string::npos;
      });
      EXPECT_TRUE(logged);
    } else {
      EXPECT_EQ(listed->folder.damage, "");
    }

    std::string error;
    const std::optional<InstallationFolder> opened = OpenInstallation(root, c.typed, &error);
    ASSERT_TRUE(opened) << error;
    EXPECT_FALSE(opened->created);
    EXPECT_EQ(opened->folder, root / fs::u8path(c.folder));
    EXPECT_EQ(opened->damage, listed->folder.damage);
    const std::optional<InstallationFolder> found = FindInstallation(root, c.typed);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, opened->folder);
    EXPECT_EQ(ReadFile(opened->folder / kInstallationInfoFileName), c.ini) << "left as it was";
  }
  const auto folders = std::count_if(fs::directory_iterator(root), fs::directory_iterator(),
                                     [](const fs::directory_entry& e) { return e.is_directory(); });
  EXPECT_EQ(folders, std::ptrdiff_t(std::size(cases))) << "no second folder";
}

// Saving an installation over an info file that could not be read whole keeps that file first:
// what could not be read may be what the technician wrote by hand.
TEST(Installations, SavingOverADamagedInfoFileKeepsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path folder = Root(dir) / "Nord";
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string damaged = "name=Nord\nHausmeister: Herr Paul\n";
  WriteFile(folder / kInstallationInfoFileName, damaged);
  std::string error;
  std::optional<InstallationFolder> f = OpenInstallation(Root(dir), "Nord", &error);
  ASSERT_TRUE(f) << error;
  f->info.address = "Hof";
  ASSERT_TRUE(SaveInstallationInfo(f->folder, f->info).ok());
  EXPECT_EQ(ReadFile(folder / "Anlage_beschaedigt.ini"), damaged);
  EXPECT_EQ(ReadFile(folder / kInstallationInfoFileName), EncodeInstallationInfo(f->info));
  // A whole file is replaced without a copy; a second damaged one gets a number.
  ASSERT_TRUE(SaveInstallationInfo(f->folder, f->info).ok());
  EXPECT_FALSE(fs::exists(folder / "Anlage_beschaedigt-2.ini"));
  WriteFile(folder / kInstallationInfoFileName, "name=Nord\nkaputt\n");
  ASSERT_TRUE(SaveInstallationInfo(f->folder, f->info).ok());
  EXPECT_EQ(ReadFile(folder / "Anlage_beschaedigt-2.ini"), "name=Nord\nkaputt\n");
  EXPECT_EQ(ReadFile(folder / "Anlage_beschaedigt.ini"), damaged);
  // Notes beyond what the reader takes of a file (16 KiB) are kept whole too.
  const std::string longNotes = "name=Nord\n" + std::string(40000, 'n') + "\nEnde der Notizen\n";
  WriteFile(folder / kInstallationInfoFileName, longNotes);
  ASSERT_TRUE(SaveInstallationInfo(f->folder, f->info).ok());
  EXPECT_TRUE(ReadFile(folder / "Anlage_beschaedigt-3.ini") == longNotes);
}

// Names that are one on Windows, macOS and SMB shares (Unicode NFC, case folded) are one
// installation here too: found as one, and never made into a second folder that differs only in
// case or normalisation.
TEST(Installations, LookAlikeNamesAreOneInstallation) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root = Root(dir);
  const std::string nfc = "S\u00fcd";
  const std::string nfd = "Su\u0308d";
  std::string error;
  const std::optional<InstallationFolder> first = OpenInstallation(root, nfd, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->info.name, nfc) << "kept in NFC";
  EXPECT_EQ(FileNameText(first->folder), nfc);
  const struct {
    const char* name;
    std::string typed;
  } same[] = {{"nfc", nfc},
              {"nfd", nfd},
              {"upper", "S\u00dcD"},
              {"upper_nfd", "SU\u0308D"},
              {"lower", "s\u00fcd"}};
  for (const auto& c : same) {
    SCOPED_TRACE(c.name);
    const std::optional<InstallationFolder> f = OpenInstallation(root, c.typed, &error);
    ASSERT_TRUE(f) << error;
    EXPECT_FALSE(f->created);
    EXPECT_EQ(f->folder, first->folder);
    ASSERT_TRUE(FindInstallation(root, c.typed));
    EXPECT_EQ(FindInstallation(root, c.typed)->folder, first->folder);
  }
  // A folder made by hand in NFD (as macOS writes names) is the NFC name's.
  ASSERT_TRUE(fs::create_directory(root / fs::u8path("Ku\u0308hlhaus")));
  const std::optional<InstallationFolder> adopted = OpenInstallation(root, "K\u00fchlhaus", &error);
  ASSERT_TRUE(adopted) << error;
  EXPECT_EQ(adopted->folder, root / fs::u8path("Ku\u0308hlhaus"));
  EXPECT_EQ(ReadInstallationInfo(ReadFile(adopted->folder / kInstallationInfoFileName)).info.name,
            "K\u00fchlhaus");
  // "a/b" has the folder "a_b": the name "A_B" is another installation, whose folder must not
  // differ from it only in case.
  const std::optional<InstallationFolder> slash = OpenInstallation(root, "a/b", &error);
  const std::optional<InstallationFolder> underscore = OpenInstallation(root, "A_B", &error);
  ASSERT_TRUE(slash && underscore) << error;
  EXPECT_EQ(slash->folder.filename(), "a_b");
  EXPECT_EQ(underscore->folder.filename(), "A_B-2");
  // Only the installations' folders: none for a look-alike.
  RecordingLog log;
  std::vector<std::string> names;
  for (const InstallationSummary& s : ListInstallations(root, log)) {
    names.push_back(s.folder.info.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A_B", "K\u00fchlhaus", "S\u00fcd", "a/b"}));
}

// The core's list of format characters (category Cf) is Qt's: none that Qt knows is missing.
TEST(Installations, FormatCharactersAreUnicodesCategoryCf) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (QChar::category(c) == QChar::Other_Format) {
      ASSERT_TRUE(IsFormatCharacter(c)) << std::hex << uint32_t(c);
    }
  }
  EXPECT_FALSE(IsFormatCharacter(U'a'));
  EXPECT_FALSE(IsFormatCharacter(U'\u00e4'));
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
#ifdef _WIN32
  GTEST_SKIP() << "a symbolic link is a POSIX one here (wine cannot make them)";
#else
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path target = Root(dir) / "elsewhere";
  std::ofstream(target) << "";
  fs::create_symlink(target, Root(dir) / kLogbookFileName);
  DiskLogbookFile book(Root(dir) / kLogbookFileName);
  FakeClock clock;
  EXPECT_FALSE(AddLogbookNote(book, clock, "T", "x").ok());
  EXPECT_EQ(fs::file_size(target), 0u);
#endif
}

}  // namespace
}  // namespace vu1::host
