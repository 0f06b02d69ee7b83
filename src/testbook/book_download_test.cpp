/*
 * Tests of the test-book download from the button click through the unit's reply, the entry's
 * collection and decoding to the entry file. The fixture opens the port without a search. Its
 * download helper clicks the button, sends the reply and then the entry followed by the end byte.
 * Each case then checks the bytes written to the port, receiveMode, rxIndex, lblStatus1, the job's
 * report, the data folder and the log. State carries from case to case in a loop, so the loops
 * clear port writes, log lines, counters and files before each case when the expectation depends
 * on it.
 */
#include "testbook/book_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/entry_bytes.h"
#include "support/tool_fixture.h"
#include "testbook/view_options.h"

namespace vu1::test {
namespace {

using namespace std::string_literals;

// The example entry: a duration test at 14:05 on 3 December 2012, addresses 1 to 3, version 2.7,
// a lamp fault at address 2.
const std::string kExampleEntry = "\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00"s;
const std::string kExampleName = "VU1_Buch_2012.12.03_14.05.txt";
// Each heading line ends in CR LF, as the decoder appends it to every line. The name line carries
// "C:\\" although the file lies in the fixture's data folder.
const std::string kExampleHeading =
    "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\r\n"
    "% Typ : Betriebsdauertest V2.7\r\n"
    "% Pr\374fdatum : 03.12.2012 Uhrzeit : 14:05\r\n"
    "%\r\n"
    "% Erste Adresse : 1 letzte Adresse : 3\r\n";
// Each result text begins with a space after the colon, and the longer ones keep trailing spaces,
// so both are part of the expected lines.
const std::string kNoFault = "  Pr\374fresultat : Kein Fehler gemeldet\r\n";
const std::string kLampFault = "  Pr\374fresultat : Leuchtmittelfehler  \r\n";
// The standard view lists every address from first to last, 1 to 3, whatever its result.
const std::string kExampleStandard = kExampleHeading + "% Adr. : 001" + kNoFault + "% Adr. : 002" +
                                     kLampFault + "% Adr. : 003" + kNoFault;

// Every test starts with an opened port and no port search, so that received chunks go straight to
// the handler of the current receive mode.
class TestBookTest : public ToolFixture {
 protected:
  TestBookTest() {
    skipPortSearch();
    openPort();
  }

  // The operator clicks the download button and the unit answers with selector 5 and entry.
  void download(const std::string& entry) {
    cmdDownloadTestBook_Click(tool);
    // The reply gives entryCount 0 * 256 + 5 = 5, so the tool answers 19, 0, 5. The entry comes as
    // a second chunk because the unit sends it only after being asked.
    receive("\x00\x05\r"s);
    // The appended 255 is the end marker. A 255 inside entry would end the collection early, so
    // the helper's entries must not contain one.
    receive(entry + "\xFF");
  }
  // The names of the files in the data folder.
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    // directory_iterator gives no order, so callers compare the result only when it holds a single
    // name or none.
    for (const auto& e : std::filesystem::directory_iterator(files.dataDir())) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  bool logHas(const std::string& text) const {
    // This matches a fragment anywhere in any line. log.lines keeps growing across cases unless a
    // test clears it.
    for (const std::string& line : log.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(TestBookTest, HeaderReplySelectsTheEntryInThreeWrites) {
  const struct {
    const char* name;
    std::string reply;
    std::vector<std::string> writes;  // after the request 18
    int32_t modeAfter;
    int32_t entryCount;
    std::string status1;
    // kRunning means the job is still open while the tool waits for the entry.
    Outcome outcome = Outcome::kRunning;  // while the entry is awaited
  } cases[] = {
      {"value_5", "\x00\x05\r"s, {"\x13", "\x00"s, "\x05"}, mode::kTestBookEntry, 5, "- -"},
      {"end_as_fourth_piece",
       "\x00\x05X\r"s,
       {"\x13", "\x00"s, "\x05"},
       mode::kTestBookEntry,
       5,
       "- -"},
      {"value_255", "\x00\xFF\r"s, {"\x13", "\x00"s, "\xFF"}, mode::kTestBookEntry, 255, "- -"},
      // The value's bytes come before the end, so a 13 among them is a value.
      {"value_13", "\x00\r\r"s, {"\x13", "\x00"s, "\r"}, mode::kTestBookEntry, 13, "- -"},
      // Values beyond one character are not sent as a wrong one.
      {"value_256",
       "\x01\x00\r"s,
       {},
       mode::kIdle,
       256,
       " Pr\374fbuch-Eintrag 256 kann nicht geladen werden ",
       Outcome::kRefused},
      {"high_byte_128",
       "\x80\x00\r"s,
       {},
       mode::kIdle,
       32768,
       " Pr\374fbuch-Eintrag 32768 kann nicht geladen werden ",
       Outcome::kRefused},
      {"value_3341",
       "\r\r\r"s,
       {},
       mode::kIdle,
       3341,
       " Pr\374fbuch-Eintrag 3341 kann nicht geladen werden ",
       Outcome::kRefused},
      {"four_pieces_without_end",
       "\x00\x05\x01\x02"s,
       {},
       mode::kIdle,
       0,
       "- -",
       Outcome::kRefused},
      {"three_pieces_wait", "\x00\x05\x01"s, {}, mode::kTestBookHeader, 0, "- -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An abandoned reply never sets entryCount, so the expected 0 would otherwise see the previous
    // case's value.
    tool.g.testBook.entryCount = 0;
    port.writes.clear();
    cmdDownloadTestBook_Click(tool);
    EXPECT_EQ(tool.g.receiveMode, mode::kTestBookHeader);
    receive(c.reply);
    std::vector<std::string> expected = {"\x12"};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    EXPECT_EQ(port.writes, expected);
    EXPECT_EQ(tool.g.receiveMode, c.modeAfter);
    EXPECT_EQ(tool.g.testBook.entryCount, c.entryCount);
    EXPECT_EQ(tool.form1.lblStatus1, c.status1);
    EXPECT_EQ(job(Job::kTestBook).outcome, c.outcome);
    // Three pieces still waiting leave rxIndex at 3. Every reply that is decided, whether
    // selected, refused or abandoned, resets it to 0.
    EXPECT_EQ(tool.g.rxIndex, c.modeAfter == mode::kTestBookHeader ? 3 : 0);
  }
  // Both texts come from different cases, which is why the log is searched only after the loop.
  EXPECT_TRUE(logHas("test book entry 3341 not requested"));
  EXPECT_TRUE(logHas("test book download given up"));
  // No case requests an entry, so no file can appear.
  EXPECT_TRUE(fileNames().empty());
}

TEST_F(TestBookTest, HeaderAfterAPartialPrinterLineIsReadFromSlotZero) {
  // This arrives in the fixture's starting receive mode, the printer's, and stops short of a line
  // end. Without the reset in the click, the reply's bytes would land after these slots and be
  // read wrongly.
  receive("Pr\374fung l\xE4uft");  // a printer line without its end leaves rxIndex above 0
  ASSERT_GT(tool.g.rxIndex, 0);
  cmdDownloadTestBook_Click(tool);
  receive("\x00\x05\r"s);
  // port.written holds all writes joined, where port.writes keeps them one by one.
  EXPECT_EQ(port.written, "\x12\x13\x00\x05"s);
  EXPECT_EQ(tool.g.receiveMode, mode::kTestBookEntry);
}

TEST_F(TestBookTest, ExampleEntryInBothViews) {
  const struct {
    const char* name;
    void (*select)(Tool&);
    std::string file;
  } cases[] = {
      {"standard", Option1_Click, kExampleStandard},
      {"fehler", Option2_Click, kExampleHeading + "% Adr. : 002" + kLampFault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Option1_Click selects the standard view with every address. Option2_Click selects the view
    // that shows only results other than faultText[0].
    c.select(tool);
    port.writes.clear();
    download(kExampleEntry);
    EXPECT_EQ(port.writes, (std::vector<std::string>{"\x12", "\x13", "\x00"s, "\x05"}));
    EXPECT_EQ(fileNames(), std::vector<std::string>{kExampleName});
    EXPECT_EQ(files.read(kExampleName), c.file);
    EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
    EXPECT_EQ(tool.g.rxIndex, 0);
    EXPECT_FALSE(files.isOpen(tool.g.outFileNo));
    EXPECT_EQ(tool.form1.lblStatus1, "- -");  // success shows nothing
    EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kDone);
    EXPECT_EQ(job(Job::kTestBook).file, "C:\\" + kExampleName);
    // count is last - first + 1 = 3 and faults counts the results in range that differ from
    // faultText[0]. Neither depends on the view.
    EXPECT_EQ(job(Job::kTestBook).count, 3);   // addresses listed
    EXPECT_EQ(job(Job::kTestBook).faults, 1);  // address 002 only
    // Both cases produce the same name. Leaving the first file would let the second meet a file of
    // other content and ask the operator, which the check of op.boxes after the loop forbids.
    std::filesystem::remove(files.dataDir() / kExampleName);
  }
  EXPECT_TRUE(op.boxes.empty());
  // These hold the last decoded entry, which stays after the download ends.
  EXPECT_EQ(tool.g.testBook.entryTypeText, "Betriebsdauertest");
  EXPECT_EQ(tool.g.testBook.versionHigh, 2);
  EXPECT_EQ(tool.g.testBook.versionLow, 7);
  EXPECT_EQ(tool.g.testBook.entryResults[2], " Leuchtmittelfehler  ");
}

TEST_F(TestBookTest, HeadingFieldsNameAndFile) {
  const struct {
    const char* name;
    std::string entry;
    std::string file;
    std::string content;
  } cases[] = {
      {"hour_128_is_a_duration_test_at_00", EntryHeadingBytes(128, 5, 3, 12, 2012, 1, 0),
       "VU1_Buch_2012.12.03_00.05.txt",
       "% Name : C:\\VU1_Buch_2012.12.03_00.05.txt\r\n% Typ : Betriebsdauertest V2.7\r\n"
       "% Pr\374fdatum : 03.12.2012 Uhrzeit : 00:05\r\n%\r\n"
       "% Erste Adresse : 1 letzte Adresse : 0\r\n"},
      {"hour_127_is_a_function_test", EntryHeadingBytes(127, 5, 3, 12, 2012, 1, 0),
       "VU1_Buch_2012.12.03_127.05.txt",
       "% Name : C:\\VU1_Buch_2012.12.03_127.05.txt\r\n% Typ : Autopr\374fung V2.7\r\n"
       "% Pr\374fdatum : 03.12.2012 Uhrzeit : 127:05\r\n%\r\n"
       "% Erste Adresse : 1 letzte Adresse : 0\r\n"},
      // A date that no calendar has is written as the bytes give it, as the hour 127 is.
      {"month_13_day_0_minute_60", EntryHeadingBytes(128 + 31, 60, 0, 13, 2012, 1, 0),
       "VU1_Buch_2012.13.00_31.60.txt",
       "% Name : C:\\VU1_Buch_2012.13.00_31.60.txt\r\n% Typ : Betriebsdauertest V2.7\r\n"
       "% Pr\374fdatum : 00.13.2012 Uhrzeit : 31:60\r\n%\r\n"
       "% Erste Adresse : 1 letzte Adresse : 0\r\n"},
      {"year_bytes_0_12", EntryHeadingBytes(9, 0, 1, 2, 12, 1, 0, 10, 0),
       "VU1_Buch_12.02.01_09.00.txt",
       "% Name : C:\\VU1_Buch_12.02.01_09.00.txt\r\n% Typ : Autopr\374fung V10.0\r\n"
       "% Pr\374fdatum : 01.02.12 Uhrzeit : 09:00\r\n%\r\n"
       "% Erste Adresse : 1 letzte Adresse : 0\r\n"},
      {"first_above_last_lists_nothing",
       EntryHeadingBytes(142, 5, 3, 12, 2012, 5, 3) + "\x01\x01\x01", kExampleName,
       "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\r\n% Typ : Betriebsdauertest V2.7\r\n"
       "% Pr\374fdatum : 03.12.2012 Uhrzeit : 14:05\r\n%\r\n"
       "% Erste Adresse : 5 letzte Adresse : 3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // first_above_last_lists_nothing reuses the example's name. Removing the file first keeps an
    // earlier file from raising the question.
    std::filesystem::remove(files.dataDir() / c.file);
    download(c.entry);
    EXPECT_EQ(fileNames(), std::vector<std::string>{c.file});
    EXPECT_EQ(files.read(c.file), c.content);
    std::filesystem::remove(files.dataDir() / c.file);
  }
}

TEST_F(TestBookTest, FehlerCountsEveryCodeButZeroAsAFault) {
  Label3_Click(tool);  // the label selects "Fehler"
  // Codes 0, 40 (no text), 24 and 0 at addresses 5 to 8: the codes pair with first + k.
  download(EntryHeadingBytes(142, 5, 3, 12, 2012, 5, 8) + "\x00\x28\x18\x00"s);
  // The entry's first and last addresses, 5 and 8, have one digit, like those of kExampleHeading,
  // so the heading has the same length and the cut leaves only the address lines. Codes 0 at
  // addresses 5 and 8 equal faultText[0] and are left out.
  EXPECT_EQ(files.read(kExampleName).substr(kExampleHeading.size()),
            "% Adr. : 006  Pr\374fresultat :\r\n"
            "% Adr. : 007  Pr\374fresultat : Ger\xE4t unbekannt     \r\n");
}

// The entry file's name holds only the entry's date and time, so the other view of an entry, or
// another entry of the same minute, finds a file of its name. It is replaced only when the operator
// agrees; Cancel keeps the old file and writes nothing. The same entry in the same view again
// writes the same bytes and replaces it without a question.
TEST_F(TestBookTest, AnotherEntryFileOfTheSameNameIsReplacedOnlyWhenTheOperatorAgrees) {
  const std::string fehler = kExampleHeading + "% Adr. : 002" + kLampFault;
  // This drops the final "3\r\n" of the heading so that the last address reads 1. The one code, 3,
  // then gives address 1 its Ladefehler line.
  const std::string other = kExampleHeading.substr(0, kExampleHeading.size() - 3) +
                            "1\r\n% Adr. : 001" + "  Pr\374fresultat : Ladefehler!         \r\n";
  const std::string kept = " Datei C:\\VU1_Buch_2012.12.03_14.05.txt nicht \374berschrieben ";
  const struct {
    const char* name;
    std::string before;  // the file of the entry's name before the download
    void (*view)(Tool&);
    std::string entry;
    int answer;
    bool asked;
    std::string after;
    Outcome outcome;
    std::string status1;
  } cases[] = {
      {"same_entry_same_view", kExampleStandard, Option1_Click, kExampleEntry, kAnswerCancel, false,
       kExampleStandard, Outcome::kDone, "- -"},
      {"other_view_cancel", kExampleStandard, Option2_Click, kExampleEntry, kAnswerCancel, true,
       kExampleStandard, Outcome::kCancelled, kept},
      {"other_view_ok", kExampleStandard, Option2_Click, kExampleEntry, kAnswerOk, true, fehler,
       Outcome::kDone, "- -"},
      {"other_entry_same_minute_ok", kExampleStandard, Option1_Click,
       EntryHeadingBytes(142, 5, 3, 12, 2012, 1, 1) + "\x03", kAnswerOk, true, other,
       Outcome::kDone, "- -"},
      // The same start and more after it is something else too.
      {"longer_file_cancel", kExampleStandard + "% Adr. : 004" + kNoFault, Option1_Click,
       kExampleEntry, kAnswerCancel, true, kExampleStandard + "% Adr. : 004" + kNoFault,
       Outcome::kCancelled, kept},
      {"shorter_file_ok", kExampleHeading, Option1_Click, kExampleEntry, kAnswerOk, true,
       kExampleStandard, Outcome::kDone, "- -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The existing file is written in binary mode so that its CR LF bytes stay exact, since the
    // decoder compares byte for byte.
    std::ofstream(files.dataDir() / kExampleName, std::ios::binary) << c.before;
    c.view(tool);
    op.boxes.clear();
    // The answer is used only if the question is asked. In same_entry_same_view it stays unused.
    op.answers = {c.answer};
    log.lines.clear();
    const uint64_t written = tool.g.testBook.entryFilesWritten;
    download(c.entry);
    ASSERT_EQ(op.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(op.boxes[0].text,
                "Die Datei ist bereits vorhanden\r\nWollen Sie die Datei wirklich \374"
                "berschreiben ?");
      EXPECT_EQ(op.boxes[0].flags, 289);
      EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
      // The file it is about stands below the question.
      EXPECT_EQ(op.boxes[0].detail, OperatorPath(files.dataDir() / kExampleName).display());
    }
    EXPECT_EQ(files.read(kExampleName), c.after);
    EXPECT_EQ(fileNames(), std::vector<std::string>{kExampleName});
    EXPECT_EQ(job(Job::kTestBook).outcome, c.outcome);
    EXPECT_EQ(job(Job::kTestBook).file, "C:\\" + kExampleName);
    EXPECT_EQ(tool.form1.lblStatus1, c.status1);
    const bool keptIt = c.outcome == Outcome::kCancelled;
    // entryFilesWritten grows only on a save that succeeds.
    EXPECT_EQ(tool.g.testBook.entryFilesWritten, written + (keptIt ? 0 : 1));
    EXPECT_EQ(logHas("test book file C:\\" + kExampleName + " kept"), keptIt);
    EXPECT_FALSE(files.isOpen(tool.g.outFileNo));
    EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  }
}

TEST_F(TestBookTest, EntriesBeyondTheTablesAreRefusedWhole) {
  // The refusals must leave this entry's decoded state untouched, as the checks of entryResults
  // and entryTypeText in the loop show.
  download(kExampleEntry);  // state of an earlier entry, which a refusal keeps
  // Without this removal the empty-folder check would fail on the first download's file.
  std::filesystem::remove(files.dataDir() / kExampleName);
  const std::string notSaved = ", keine Datei geschrieben ";
  const struct {
    const char* name;
    std::string entry;
    std::string status1;
    std::string log;
  } cases[] = {
      {"longer_than_rx_chars",
       EntryHeadingBytes(1, 0, 1, 1, 2013, 1, 999) + std::string(1092, '\x01'),
       " Pr\374fbuch-Eintrag zu lang" + notSaved, "1104 bytes, more than the 1103"},
      {"heading_cut_short", kExampleEntry.substr(0, 11),
       " Pr\374fbuch-Eintrag unvollst\xE4ndig" + notSaved, "only 11 bytes"},
      {"last_beyond_codes_received", EntryHeadingBytes(1, 0, 1, 1, 2013, 1, 5) + "\x00\x00\x00"s,
       " Pr\374fbuch-Eintrag unvollst\xE4ndig" + notSaved, "need 5 fault codes, 3 arrived"},
      {"last_beyond_rx_chars",
       EntryHeadingBytes(1, 0, 1, 1, 2013, 1, 1500) + std::string(999, '\x00'),
       " Pr\374fbuch-Eintrag mit Adresse 1500" + notSaved, "1 to 1500 go beyond 1002"},
      {"last_beyond_entry_results",
       EntryHeadingBytes(1, 0, 1, 1, 2013, 1000, 1003) + "\x01\x01\x01\x01",
       " Pr\374fbuch-Eintrag mit Adresse 1003" + notSaved, "1000 to 1003 go beyond 1002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This resets the status so that each case's text comes from its own download and not from the
    // previous refusal.
    tool.form1.lblStatus1 = "- -";
    log.lines.clear();
    download(c.entry);
    EXPECT_EQ(tool.form1.lblStatus1, c.status1);
    EXPECT_TRUE(logHas(c.log));
    EXPECT_TRUE(fileNames().empty());
    EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
    EXPECT_EQ(tool.g.rxIndex, 0);
    EXPECT_EQ(tool.g.testBook.entryResults[1], " Kein Fehler gemeldet");
    EXPECT_EQ(tool.g.testBook.entryTypeText, "Betriebsdauertest");
    EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kRefused);
    EXPECT_FALSE(job(Job::kTestBook).why.empty());
  }
  // After five refusals the job and status must show nothing of them.
  download(kExampleEntry);  // the next download starts afresh
  EXPECT_EQ(tool.form1.lblStatus1, "- -");
  EXPECT_EQ(fileNames(), std::vector<std::string>{kExampleName});
}

TEST_F(TestBookTest, EntriesAtTheEdgesOfTheTablesAreWritten) {
  const std::string name = "VU1_Buch_2013.01.01_01.00.txt";
  const struct {
    const char* name;
    std::string entry;
    size_t addressLines;
    std::string lastLine;
  } cases[] = {
      {"all_999_and_every_slot_of_rx_chars",
       EntryHeadingBytes(1, 0, 1, 1, 2013, 1, 999) + std::string(998, '\x00') + "\x07" +
           std::string(1103 - 1011, '\x01'),
       999, "% Adr. : 999  Pr\374fresultat : Allgemeiner Fehler !"},
      // Codes for the listed addresses only; reading as many as the last address says would
      // run beyond entryResults.
      {"second_half", EntryHeadingBytes(1, 0, 1, 1, 2013, 500, 999) + std::string(500, '\x00'), 500,
       "% Adr. : 999  Pr\374fresultat : Kein Fehler gemeldet"},
      {"address_0", EntryHeadingBytes(1, 0, 1, 1, 2013, 0, 0) + "\x01"s, 1,
       "% Adr. : 000  Pr\374fresultat : Leuchtmittelfehler  "},
      {"up_to_the_last_result_slot",
       EntryHeadingBytes(1, 0, 1, 1, 2013, 1000, 1002) + "\x00\x00\x16"s, 3,
       "% Adr. : 1002  Pr\374fresultat : Netzfehler          "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    download(c.entry);
    EXPECT_EQ(tool.form1.lblStatus1, "- -");
    const std::string text = files.read(name);
    size_t lines = 0;
    // Each match moves the search one byte past the start of the last match, so every address line
    // counts once.
    for (size_t at = 0; (at = text.find("% Adr. : ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, c.addressLines);
    // On failure this prints the end of the text for inspection.
    EXPECT_TRUE(text.ends_with(c.lastLine + "\r\n")) << text.substr(text.size() - 60);
  }
}

TEST_F(TestBookTest, FileThatCannotBeWrittenIsReportedAndTheToolGoesOn) {
  // A folder under the file's name cannot be read as a file, so no question is asked and the save
  // itself fails.
  std::filesystem::create_directory(files.dataDir() / kExampleName);  // in the way of the file
  download(kExampleEntry);
  EXPECT_EQ(tool.form1.lblStatus1,
            " Datei C:\\VU1_Buch_2012.12.03_14.05.txt kann nicht angelegt werden ");
  EXPECT_TRUE(logHas("test book file C:\\VU1_Buch_2012.12.03_14.05.txt not written"));
#ifndef _WIN32
  EXPECT_TRUE(logHas("is not a regular file"));  // the system's own reason, worded by Windows there
#endif
  EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kFileError);
  // Decoding happens before the write, so the results stand even when the file fails.
  EXPECT_EQ(tool.g.testBook.entryResults[2], " Leuchtmittelfehler  ");  // the entry is decoded
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  std::filesystem::remove(files.dataDir() / kExampleName);

  // A write that fails (a full disk) leaves nothing at the name, and nothing beside it.
  files.failWrites = true;
  download(kExampleEntry);
  EXPECT_EQ(tool.form1.lblStatus1,
            " Datei C:\\VU1_Buch_2012.12.03_14.05.txt kann nicht angelegt werden ");
  EXPECT_TRUE(logHas("not written, no partial file left: disk full"));
  EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kFileError);
  EXPECT_EQ(job(Job::kTestBook).why, "disk full (injected)");
  EXPECT_TRUE(fileNames().empty());

  // So the next download of the entry meets no file of another content: no question, done.
  files.failWrites = false;
  download(kExampleEntry);
  // No question comes, because the failed save left nothing under the name.
  EXPECT_TRUE(op.boxes.empty());
  EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kDone);
  EXPECT_EQ(tool.form1.lblStatus1, "- -");
  EXPECT_EQ(files.read(kExampleName), kExampleStandard);

  // Replacing the file by the other view fails: the old file stays as it was.
  Option2_Click(tool);
  op.answers = {kAnswerOk};
  files.failWrites = true;
  download(kExampleEntry);
  EXPECT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kFileError);
  EXPECT_EQ(fileNames(), std::vector<std::string>{kExampleName});
  EXPECT_EQ(files.read(kExampleName), kExampleStandard);
}

TEST_F(TestBookTest, ViewOptionsAreExclusive) {
  // The two options always hold opposite values. Label2 selects the standard view and Label3 the
  // other, and clicking an option already chosen keeps it.
  EXPECT_TRUE(tool.form1.Option1);  // "Standard" at start
  EXPECT_FALSE(tool.form1.Option2);
  const struct {
    void (*click)(Tool&);
    bool standard;
  } clicks[] = {{Option2_Click, false}, {Option2_Click, false}, {Label2_Click, true},
                {Label3_Click, false},  {Option1_Click, true},  {Label2_Click, true}};
  for (const auto& c : clicks) {
    c.click(tool);
    EXPECT_EQ(tool.form1.Option1, c.standard);
    EXPECT_EQ(tool.form1.Option2, !c.standard);
  }
}

}  // namespace
}  // namespace vu1::test
