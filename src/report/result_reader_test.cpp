// Reading back the entry files and the result file the tool writes, and the history of them in
// the data folder.

#include "report/result_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extpc/ext_pc_commands.h"
#include "extpc/result_file.h"
#include "report/history.h"
#include "support/entry_bytes.h"
#include "support/tool_fixture.h"
#include "testbook/book_download.h"
#include "testbook/entry_format.h"
#include "testbook/view_options.h"

namespace vu1::test {
namespace {

using namespace std::string_literals;

// An entry as the unit sends it: its heading, then its codes.
std::string Entry(int typeAndHour, int minute, int day, int month, int year, int first, int last,
                  const std::string& codes) {
  return EntryHeadingBytes(typeAndHour, minute, day, month, year, first, last) + codes;
}

class ReadBackTest : public ToolFixture {
 protected:
  ReadBackTest() {
    skipPortSearch();
    openPort();
  }
  void download(const std::string& entry) {
    cmdDownloadTestBook_Click(tool);
    receive("\x00\x05\r"s);
    receive(entry + "\xFF");
  }
  TestResults load(const HistoryItem& item) {
    std::optional<TestResults> r = LoadHistoryItem(files, log, item);
    EXPECT_TRUE(r) << item.path;
    return r.value_or(TestResults{});
  }
};

TEST_F(ReadBackTest, EntryFilesOfBothViewsReadBackAsWritten) {
  // Codes 0, 1, 30 (no text) and 24 over addresses 5 to 8 (code byte k is address first + k).
  const std::string codes = "\x00\x01\x1E\x18"s;
  download(Entry(142, 5, 3, 12, 2012, 5, 8, codes));  // "Standard"
  Option2_Click(tool);
  download(Entry(6, 30, 14, 1, 2013, 5, 8, codes));  // "Fehler": addresses 6, 7, 8 only
  Option1_Click(tool);
  download(Entry(7, 0, 14, 1, 2013, 3, 2, ""));  // first above last: no address

  const std::vector<HistoryItem> items = ListHistory(files, log);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].path, "C:\\VU1_Buch_2013.01.14_07.00.txt");
  EXPECT_EQ(items[1].path, "C:\\VU1_Buch_2013.01.14_06.30.txt");
  EXPECT_EQ(items[2].path, "C:\\VU1_Buch_2012.12.03_14.05.txt");

  for (const HistoryItem* item : {&items[1], &items[2]}) {
    SCOPED_TRACE(item->path);
    const TestResults r = load(*item);
    EXPECT_EQ(r.faultsOnly, item == &items[1]);
    // The listing keeps which addresses had a fault: 6 (lamp), 7 (no text) and 8.
    EXPECT_EQ(item->faults.count(), 3u);
    for (int a : {6, 7, 8}) EXPECT_TRUE(item->faults[size_t(a)]) << a;
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(r.last, 8);
    for (int a : {4, 9}) EXPECT_FALSE(r.byAddress[size_t(a)].tested) << a;
    const struct {
      int address, code;
      std::string text;
    } expected[] = {{5, 0, " Kein Fehler gemeldet"},
                    {6, 1, " Leuchtmittelfehler  "},
                    {7, -1, ""},
                    {8, 24, " Ger\xE4t unbekannt     "}};
    for (const auto& e : expected) {
      const AddressResult& got = r.byAddress[size_t(e.address)];
      EXPECT_TRUE(got.tested) << e.address;
      EXPECT_EQ(got.code, e.code) << e.address;
      EXPECT_EQ(got.text, e.text) << e.address;
    }
  }
  const TestResults older = load(items[2]);
  EXPECT_EQ(older.typeText, "Betriebsdauertest");
  EXPECT_EQ(older.date.hour, 14);
  EXPECT_EQ(older.date.minute, 5);
  EXPECT_EQ(older.date.year, 2012);
  EXPECT_EQ(load(items[0]).byAddress[3].tested, false);
}

TEST_F(ReadBackTest, ResultFileReadsBackWithItsCodesAndSortsByItsTime) {
  tool.g.extPortOpen = true;
  download(Entry(6, 30, 14, 1, 2013, 1, 1, "\x00"s));
  std::string codes(999, 'A');
  codes[0] = 'B';   // code 1
  codes[1] = '@';   // below "A": no text
  codes[2] = '\\';  // code 27: no text
  for (size_t i = 0; i < codes.size(); ++i) tool.g.rxChars[i] = std::string(1, codes[i]);
  WriteResultFile(tool);

  const std::vector<HistoryItem> items = ListHistory(files, log);
  ASSERT_EQ(items.size(), 2u);
  // The result file was written now, long after the test of 2013.
  EXPECT_EQ(items[0].path, kResultFile);
  EXPECT_EQ(items[0].source, ResultSource::kExtPc);
  const TestResults r = load(items[0]);
  EXPECT_EQ(r.byAddress[1].code, 1);
  EXPECT_EQ(r.byAddress[1].text, " Leuchtmittelfehler  ");
  EXPECT_EQ(r.byAddress[2].code, -1);
  EXPECT_EQ(r.byAddress[2].text, "");
  EXPECT_EQ(r.byAddress[3].code, 27);
  EXPECT_EQ(r.byAddress[999].code, 0);
  EXPECT_TRUE(r.byAddress[999].tested);
}

// Answers of a garbled or hostile unit: a result code that would break the file's lines is
// refused with no file written (an earlier file stays as it was); an entry with a date no
// calendar has, or with addresses 0 and 1000 to 1002, is written as its bytes give it and read
// back whole, by the reader that the overview, the history and vu1ctl's --json and --csv use.
// Never a file that the tool itself cannot read.
TEST_F(ReadBackTest, EveryAnswerIsRefusedOrItsFileReadsBackWhole) {
  const std::string before = "the file of an earlier answer\r\n";
  const struct {
    const char* name;
    std::string entry;  // a test-book entry, else
    char code;          // the code of address 5 in a Get Result answer of 'A's
    bool refused;
    bool faultsView = false;  // the entry in the "Fehler" view
  } cases[] = {
      {"result code CR", "", '\r', true},
      {"result code LF", "", '\n', true},
      {"result code NUL", "", '\0', true},
      {"result code ESC", "", '\x1B', true},
      {"result code DEL", "", '\x7F', true},
      {"result code blank", "", ' ', false},
      {"result code @, below A", "", '@', false},
      {"result code 255", "", '\xFF', false},
      {"entry of month 13", Entry(142, 5, 3, 13, 2012, 1, 1, "\x00"s), 0, false},
      {"entry of day 0", Entry(142, 5, 0, 12, 2012, 1, 1, "\x00"s), 0, false},
      {"entry at hour 31", Entry(31, 5, 3, 12, 2012, 1, 1, "\x00"s), 0, false},
      {"entry at hour 127", Entry(127, 5, 3, 12, 2012, 1, 1, "\x01"s), 0, false},
      {"entry at minute 60", Entry(142, 60, 3, 12, 2012, 1, 1, "\x00"s), 0, false},
      {"entry of year 0", Entry(128, 0, 0, 0, 0, 1, 1, "\x00"s), 0, false},
      {"entry with address 0", Entry(142, 5, 3, 12, 2012, 0, 1, "\x01\x00"s), 0, false},
      {"entry with address 0, Fehler", Entry(142, 5, 3, 12, 2012, 0, 2, "\x01\x00\x01"s), 0, false,
       true},
      {"entry with address 1000", Entry(142, 5, 3, 12, 2012, 999, 1000, "\x00\x01"s), 0, false},
      {"entry up to address 1002", Entry(142, 5, 3, 12, 2012, 1000, 1002, "\x00\x16\x01"s), 0,
       false},
      {"entry up to address 1003", Entry(142, 5, 3, 12, 2012, 1000, 1003, "\x00\x00\x00\x00"s), 0,
       true},
      {"entry of 29.02.2012 23:59", Entry(23, 59, 29, 2, 2012, 998, 999, "\x00\x01"s), 0, false},
  };
  tool.g.extPortOpen = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(files.dataDir())) {
      std::filesystem::remove(e.path());
    }
    const bool entry = !c.entry.empty();
    const std::string name = entry ? EntryFileName(DecodeEntryHeading(c.entry)) : kResultFile;
    files.write(name.substr(3), before);
    std::string codes(999, 'A');
    codes[4] = c.code;
    if (entry) {
      if (c.faultsView) Option2_Click(tool);
      download(c.entry);
      Option1_Click(tool);
    } else {
      btGetResult_Click(tool);
      receive(codes);
    }
    const JobReport& r = tool.jobs.latest(entry ? Job::kTestBook : Job::kGetResult);
    const std::string content = files.read(name.substr(3));
    std::string why;
    if (c.refused) {
      EXPECT_EQ(r.outcome, Outcome::kRefused);
      EXPECT_EQ(content, before);
      continue;
    }
    ASSERT_EQ(r.outcome, Outcome::kDone) << r.why;
    const DateTime written{2026, 1, 1, 0, 0, 0, 0};
    const std::optional<TestResults> back =
        entry ? ParseEntryFile(content, &why) : ParseResultFile(content, written, &why);
    ASSERT_TRUE(back) << why;
    if (!entry) {
      // The code stands in the file as it came; only codes from A on have a text.
      EXPECT_EQ(content.substr(content.find("% Adresse 005 : ") + 16, 1), std::string(1, c.code));
      const int code = static_cast<unsigned char>(c.code);
      EXPECT_EQ(back->byAddress[5].code, code >= 'A' ? code - 'A' : -1);
      EXPECT_EQ(back->byAddress[5].text, "");
      EXPECT_EQ(back->byAddress[6].code, 0);
      continue;
    }
    // The date as it stands, and every listed address with the text the decoder gave it.
    const EntryHeading h = DecodeEntryHeading(c.entry);
    EXPECT_EQ(back->path, name);
    const DateTime& d = back->date;
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute}),
              std::vector<int>({h.year, h.month, h.day, h.hour, h.minute}));
    EXPECT_EQ(back->first, h.first);
    EXPECT_EQ(back->last, h.last);
    EXPECT_EQ(back->faultsOnly, c.faultsView);
    for (int a = h.first; a <= h.last; ++a) {
      EXPECT_TRUE(back->byAddress[size_t(a)].tested) << a;
      EXPECT_EQ(back->byAddress[size_t(a)].text, tool.g.testBook.entryResults[size_t(a)]) << a;
    }
    // The history lists it, with its faults wherever the entry put them.
    const std::vector<HistoryItem> items = ListHistory(files, log);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, name);
    for (int a = h.first; a <= h.last; ++a) {
      EXPECT_EQ(items[0].faults[size_t(a)], IsFault(back->byAddress[size_t(a)])) << a;
    }
  }
}

// Each way a file can differ from what the tool writes is refused whole.
TEST(ParseEntryFileTest, RefusesWhatTheToolDoesNotWrite) {
  const std::string heading =
      "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\r\n"
      "% Typ : Betriebsdauertest V2.7\r\n"
      "% Pr\374fdatum : 03.12.2012 Uhrzeit : 14:05\r\n"
      "%\r\n"
      "% Erste Adresse : 1 letzte Adresse : 3\r\n";
  const std::string ok = " Kein Fehler gemeldet\r\n";
  const std::string lamp = " Leuchtmittelfehler  \r\n";
  const std::string good = heading + "% Adr. : 001  Pr\374fresultat :" + ok +
                           "% Adr. : 002  Pr\374fresultat :" + lamp +
                           "% Adr. : 003  Pr\374fresultat :" + ok;
  std::string why;
  ASSERT_TRUE(ParseEntryFile(good, &why)) << why;
  // A "Fehler" view file of the same entry.
  ASSERT_TRUE(ParseEntryFile(heading + "% Adr. : 002  Pr\374fresultat :" + lamp, &why)) << why;

  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"the last line cut", good.substr(0, good.size() - 2)},
      {"LF line ends", "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\n"},
      {"a location text file", std::string(30, ' ') + "\r\n"},
      {"a name that the date does not give",
       "% Name : C:\\VU1_Buch_2012.12.03_14.06.txt" + heading.substr(heading.find("\r\n"))},
      {"a date without its zero", heading.substr(0, heading.find("03.12")) +
                                      "3.12.2012 Uhrzeit : 14:05\r\n%\r\n" +
                                      "% Erste Adresse : 1 letzte Adresse : 3\r\n"},
      {"an unknown test type", "% Name : x\r\n% Typ : Sichtpr\374fung V2.7\r\n%\r\n%\r\n%\r\n"},
      {"an address line without its text's blank",
       heading + "% Adr. : 001  Pr\374fresultat :Kein Fehler gemeldet\r\n"},
      {"a fault text the tool does not know",
       heading + "% Adr. : 001  Pr\374fresultat : Prima\r\n"},
      {"an address outside the range", heading + "% Adr. : 004  Pr\374fresultat :" + lamp},
      {"addresses out of order", heading + "% Adr. : 002  Pr\374fresultat :" + lamp +
                                     "% Adr. : 001  Pr\374fresultat :" + lamp},
      {"an address twice", heading + "% Adr. : 002  Pr\374fresultat :" + lamp +
                               "% Adr. : 002  Pr\374fresultat :" + lamp},
      {"some addresses, one without fault", heading + "% Adr. : 001  Pr\374fresultat :" + ok},
      {"a line after the addresses", good + "Ende\r\n"},
      {"a range beyond address 1002",
       heading.substr(0, heading.size() - 22) + "1000 letzte Adresse : 1003\r\n"},
      {"address 1003 in a range up to it", heading.substr(0, heading.size() - 22) +
                                               "1003 letzte Adresse : 1003\r\n" +
                                               "% Adr. : 1003  Pr\374fresultat :" + ok},
  };
  for (const auto& c : cases) {
    why.clear();
    EXPECT_FALSE(ParseEntryFile(c.content, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST_F(ReadBackTest, AForeignFileOfAnEntryNameIsSkippedWithALogLine) {
  download(Entry(6, 30, 14, 1, 2013, 1, 2, "\x00\x01"s));
  // A copy the operator edited by hand, and a file too large for any of the tool's.
  files.write("VU1_Buch_2013.01.15_06.30.txt", "% Name : irgendwas\r\n");
  files.write("VU1_Buch_2013.01.16_06.30.txt", std::string(2 << 20, 'x'));
  files.write("VU1_Orte.txt", "nicht gelistet\r\n");
  log.lines.clear();
  std::vector<std::string> tooLarge;
  const std::vector<HistoryItem> items = ListHistory(files, log, &tooLarge);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, "C:\\VU1_Buch_2013.01.14_06.30.txt");
  EXPECT_EQ(tooLarge, std::vector<std::string>{"C:\\VU1_Buch_2013.01.16_06.30.txt"});
  ASSERT_EQ(log.lines.size(), 2u);
  for (const std::string& line : log.lines) {
    EXPECT_TRUE(line.starts_with("results file C:\\VU1_Buch_2013.01.1")) << line;
    EXPECT_NE(line.find("skipped"), std::string::npos) << line;
  }
  // A file renamed from another entry names itself otherwise.
  files.write("VU1_Buch_2020.01.01_00.00.txt", files.read("VU1_Buch_2013.01.14_06.30.txt"));
  log.lines.clear();
  EXPECT_EQ(ListHistory(files, log).size(), 1u);
  EXPECT_EQ(log.lines.size(), 3u);
}

}  // namespace
}  // namespace vu1::test
