// The overview: location texts and results side by side, their counts, the rows the operator
// sees, and the CSV made of them.

#include "report/overview.h"

#include <gtest/gtest.h>

#include "report/csv_report.h"
#include "report/export_save.h"
#include "report/fault_history.h"
#include "support/memory_file_store.h"
#include "support/tool_fixture.h"
#include "texts/location_table.h"

namespace vu1::test {
namespace {

const std::string kNoFault = " Kein Fehler gemeldet";
const std::string kLamp = " Leuchtmittelfehler  ";
const std::string kUnknown = " Ger\xE4t unbekannt     ";

// Results over first to last; the given addresses get a code and text, the others no fault.
TestResults Results(int first, int last, std::vector<std::tuple<int, int, std::string>> faults) {
  TestResults r;
  r.first = first;
  r.last = last;
  // Every address from first to last is first set tested without a fault; the listed faults then
  // overwrite theirs, and addresses outside the range stay untested.
  for (int a = first; a <= last; ++a) r.byAddress[size_t(a)] = {true, 0, kNoFault};
  for (auto& [a, code, text] : faults) r.byAddress[size_t(a)] = {true, code, text};
  return r;
}

// A view with every field given (designated initializers would leave some out).
OverviewView View(bool faultsOnly, int column = kColAddress, bool descending = false,
                  std::string search = "") {
  OverviewView v;
  v.faultsOnly = faultsOnly;
  v.sortColumn = column;
  v.descending = descending;
  v.search = std::move(search);
  return v;
}

std::vector<std::string> Locations(std::vector<std::pair<int, std::string>> texts) {
  // The 1000 entries cover indices 0 to 999, the size LocationTexts gives for 999 addresses;
  // unnamed addresses keep the empty text.
  std::vector<std::string> l(1000);
  for (auto& [a, t] : texts) l[size_t(a)] = t;
  return l;
}

TEST(JoinOverviewTest, EveryAddressWithItsLocationResultAndCounts) {
  // Addresses 100 to 999 tested: lamp faults at 120 and 512, a code without text at 300 and
  // an unknown device at 999.
  const TestResults r =
      Results(100, 999, {{120, 1, kLamp}, {300, -1, ""}, {512, 1, kLamp}, {999, 24, kUnknown}});
  // Only addresses 100 to 999 are tested, none of 0 or 1000 to 1002, so the rows are exactly the
  // 999 luminaires and row i holds address i + 1.
  const Overview ov = JoinOverview(r, Locations({{1, "Keller"}, {120, "Treppenhaus EG"}}));
  ASSERT_EQ(ov.rows.size(), 999u);
  for (int a = 1; a <= 999; ++a) ASSERT_EQ(ov.rows[size_t(a - 1)].address, a);

  const struct {
    int address;
    // Adresse, Ortsangabe, Code, Pruefresultat, Fehler; the columns across the tests stay empty
    // without a fault history.
    std::vector<std::string> cells;
  } expected[] = {
      {1, {"001", "Keller", "", "", ""}},  // below the first address: not tested
      {99, {"099", "", "", "", ""}},
      {100, {"100", "", "0", "Kein Fehler gemeldet", "nein"}},
      {120, {"120", "Treppenhaus EG", "1", "Leuchtmittelfehler", "ja"}},
      {300, {"300", "", "", "", "ja"}},  // a code without text is a fault
      {999, {"999", "", "24", "Ger\xE4t unbekannt", "ja"}},
  };
  for (const auto& e : expected) {
    const OverviewRow& row = ov.rows[size_t(e.address - 1)];
    for (int c = 0; c < kColumnCount; ++c) {
      // The columns beyond the five listed are expected empty, because no fault history is given.
      const std::string cell = size_t(c) < e.cells.size() ? e.cells[size_t(c)] : "";
      EXPECT_EQ(CellText(row, c), cell) << e.address << " column " << c;
    }
  }
  // The 900 tested addresses (100 to 999) less the 4 faults leave 896 without a fault.
  EXPECT_EQ(ov.counts.tested, 900);
  EXPECT_EQ(ov.counts.withFault, 4);
  EXPECT_EQ(ov.counts.withoutFault, 896);
  // The two lamp faults share code 1, so four faults make three buckets.
  ASSERT_EQ(ov.counts.perText.size(), 3u);
  EXPECT_EQ(ov.counts.perText[0].text, "Leuchtmittelfehler");
  EXPECT_EQ(ov.counts.perText[0].count, 2);
  EXPECT_EQ(ov.counts.perText[1].text, "");  // the code without text, before code 24
  EXPECT_EQ(ov.counts.perText[2].text, "Ger\xE4t unbekannt");
}

TEST(JoinOverviewTest, TableWithoutRowsLeavesLocationsEmpty) {
  Grid empty;
  // An empty grid has no rows, so the loop in LocationTexts never runs and every text is empty.
  const std::vector<std::string> none = LocationTexts(empty);
  const Overview ov = JoinOverview(Results(1, 3, {{2, 1, kLamp}}), none);
  ASSERT_EQ(ov.rows.size(), 999u);
  for (const OverviewRow& row : ov.rows) ASSERT_EQ(row.location, "") << row.address;
  EXPECT_EQ(CellText(ov.rows[1], kColFault), "ja");
  // An empty locations vector is shorter than any address, and JoinOverview leaves the location
  // empty instead of indexing it.
  EXPECT_EQ(JoinOverview(Results(1, 3, {}), {}).rows[0].location, "");
}

class LocationTextsTest : public ToolFixture {};

TEST_F(LocationTextsTest, LocationTextsOfTheTableAreTrimmed) {
  // The stored text ends in two spaces, and LocationTexts trims them; address 8 is left with the
  // text that the fixture's table already holds.
  SetLocationText(tool, 7, "Flur 1. OG  ");
  const std::vector<std::string> texts = LocationTexts(tool.form1.MSFlexGrid1);
  ASSERT_EQ(texts.size(), 1000u);
  EXPECT_EQ(texts[7], "Flur 1. OG");
  EXPECT_EQ(texts[8], "Keine Ortsangabe");
}

TEST(ViewRowsTest, FilterSearchAndSortByEveryColumn) {
  // Addresses 1 to 6 are tested, with faults at 2, 4 and 5 (5 has a code without text); addresses
  // 7 to 999 are untested.
  const TestResults r = Results(1, 6, {{2, 1, kLamp}, {4, 24, kUnknown}, {5, -1, ""}});
  const Overview ov = JoinOverview(
      r, Locations({{1, "b-Flur"}, {2, "\xC4USSERE T\xDCR"}, {3, "Aula"}, {4, "\xE4ussere"}}));
  const auto addresses = [&](const OverviewView& v) {
    std::vector<int> a;
    for (int i : ViewRows(ov, v)) a.push_back(ov.rows[size_t(i)].address);
    return a;
  };
  // With faults only, rows 2, 4 and 5 sort by folded location as 5, 4, 2: the empty text of 5
  // comes first and the text of 4 is a prefix of that of 2. By result the empty text, the
  // unknown-device text and the lamp text give 5, 4, 2 again.
  const struct {
    const char* name;
    OverviewView view;
    std::vector<int> expected;
  } cases[] = {
      {"only faults", View(true), {2, 4, 5}},
      {"search in locations, umlauts without case",
       View(false, kColAddress, false, "\xE4uss"),
       {2, 4}},
      {"search by address", View(false, kColAddress, false, "006"), {6}},
      {"search by result", View(false, kColAddress, false, "leucht"), {2}},
      {"faults and search", View(true, kColAddress, false, "flur"), {}},
      {"by location", View(true, kColLocation), {5, 4, 2}},
      {"by code, unknown last", View(true, kColCode), {2, 4, 5}},
      {"by code descending", View(true, kColCode, true), {5, 4, 2}},
      {"by result", View(true, kColResult), {5, 4, 2}},
      {"by fault: faults, then the others, then untested",
       View(false, kColFault),
       {2, 4, 5, 1, 3, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    std::vector<int> got = addresses(c.view);
    // Only the head of each result is compared, so a case names just its first rows out of up to
    // 999.
    if (got.size() > c.expected.size()) got.resize(c.expected.size());
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // A default view shows all 999 rows, the untested ones included.
  EXPECT_EQ(ViewRows(ov, {}).size(), 999u);
}

TEST(CsvReportTest, BytesOfASmallEntry) {
  const TestResults r = Results(1, 3, {{2, 1, kLamp}, {3, 24, kUnknown}});
  // The location texts hold a semicolon, quotes and a non-ASCII letter, each of which the CSV has
  // to handle.
  const Overview ov = JoinOverview(r, Locations({{1, "Flur; links"},
                                                 {2, "Tor \"Nord\""},
                                                 {3,
                                                  "K\xFC"
                                                  "che"}}));
  // Fields holding a semicolon or a quote are wrapped in quotes with inner quotes doubled, and
  // every line ends in CRLF.
  const std::string expected =
      "\xEF\xBB\xBF"
      "Adresse;Ortsangabe;Code;Pr\xC3\xBC"
      "fresultat;Fehler\r\n"
      "001;\"Flur; links\";0;Kein Fehler gemeldet;nein\r\n"
      "002;\"Tor \"\"Nord\"\"\";1;Leuchtmittelfehler;ja\r\n"
      "003;K\xC3\xBC"
      "che;24;Ger\xC3\xA4t unbekannt;ja\r\n";
  const std::string all = CsvReport(ov);
  EXPECT_EQ(all.substr(0, expected.size()), expected);
  // Untested address 4 yields only its address and four empty fields: "004;;;;\r\n" is 9
  // characters and "005;;;" the next 6, 15 in all.
  EXPECT_EQ(all.substr(expected.size(), 15), "004;;;;\r\n005;;;");
  // Faults only drops the line of 001 and keeps the header and the two other lines byte for byte.
  EXPECT_EQ(CsvReport(ov, View(true)),
            expected.substr(0, expected.find("001;")) + expected.substr(expected.find("002;")));
}

// An entry may list addresses 0 and 1000 to 1002, which no luminaire has: they stand where the
// entry lists them, before and after the luminaires, in the rows, the counts and the CSV, and
// nowhere else.
TEST(CsvReportTest, AddressesBeyondTheLuminairesStandWhereTheEntryListsThem) {
  // Results over 0 to 1002 test every address, so all 1003 rows appear: 0, the 999 luminaires, and
  // 1000 to 1002.
  const TestResults r = Results(0, 1002, {{0, 1, kLamp}, {1002, -1, ""}});
  const Overview ov = JoinOverview(r, Locations({{1, "Keller"}}));
  ASSERT_EQ(ov.rows.size(), 1003u);
  EXPECT_EQ(ov.rows.front().address, 0);
  // Row 1 is address 1, because address 0 takes the front.
  EXPECT_EQ(ov.rows[1].location, "Keller");
  EXPECT_EQ(ov.rows.back().address, 1002);
  EXPECT_EQ(ov.counts.tested, 1003);
  EXPECT_EQ(ov.counts.withFault, 2);
  const std::string csv = CsvReport(ov, View(true));
  // Address 1002 keeps its four digits; its negative code leaves the code cell empty, though the
  // row counts as a fault.
  EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), "000;;1;Leuchtmittelfehler;ja\r\n1002;;;;ja\r\n");

  // An entry of the luminaires alone has none of them.
  const Overview plain = JoinOverview(Results(998, 999, {}), {});
  // Results over 998 to 999 test no address beyond the luminaires, so there are 999 rows and
  // nothing after 999.
  ASSERT_EQ(plain.rows.size(), 999u);
  EXPECT_EQ(plain.rows.back().address, 999);
  EXPECT_TRUE(CsvReport(plain).ends_with("999;;0;Kein Fehler gemeldet;nein\r\n"));
}

TEST(ViewRowsTest, FaultsAcrossTheTestsShowFilterAndSort) {
  // Three entry files: address 2 faulty in two of them (repeated), 4 once, 5 in all three.
  std::vector<HistoryItem> tests(3);
  // Address 5 is faulty in all three tests, which are dated 14 January, 14 February and 14 March
  // 2013.
  for (int i = 0; i < 3; ++i) {
    tests[size_t(i)].date = DateTime{2013, 1 + i, 14, 6, 30, 0, 0};
    tests[size_t(i)].path = "C:\\VU1_Buch_" + std::to_string(i) + ".txt";
    tests[size_t(i)].faults[5] = true;
  }
  tests[0].faults[2] = tests[2].faults[2] = true;
  tests[1].faults[4] = true;
  // From these files addresses 2 (two tests) and 5 (three) count as repeated, while 4 with a
  // single fault does not, as the assertions below show.
  const FaultHistory history = FollowFaults(tests);
  // The shown results fault only address 2, so 4 and 5 read "nein" here while their columns across
  // the tests still fill.
  const Overview ov = JoinOverview(Results(1, 6, {{2, 1, kLamp}}), Locations({}), &history);
  EXPECT_EQ(ov.counts.testsFollowed, 3);
  EXPECT_EQ(ov.counts.repeated, 2);

  const auto cells = [&](int address) {
    std::vector<std::string> c;
    for (int col = kColFault; col < kColumnCount; ++col) {
      c.push_back(CellText(ov.rows[size_t(address - 1)], col));
    }
    return c;
  };
  EXPECT_EQ(cells(2), (std::vector<std::string>{"ja", "2", "14.01.2013", "14.03.2013"}));
  EXPECT_EQ(cells(4), (std::vector<std::string>{"nein", "1", "14.02.2013", "14.02.2013"}));
  EXPECT_EQ(cells(3), (std::vector<std::string>{"nein", "", "", ""}));
  EXPECT_EQ(std::string(ColumnCaption(kColFaultTests)),
            "Fehler in Pr\xFC"
            "fungen");

  const auto addresses = [&](OverviewView v) {
    std::vector<int> a;
    for (int i : ViewRows(ov, v)) a.push_back(ov.rows[size_t(i)].address);
    if (a.size() > 4) a.resize(4);
    return a;
  };
  OverviewView repeated;
  repeated.repeatedOnly = true;
  // The repeated addresses are 2 and 5; adding faultsOnly keeps only 2, the one faulty in the
  // results shown.
  EXPECT_EQ(addresses(repeated), (std::vector<int>{2, 5}));
  repeated.faultsOnly = true;  // both filters: repeated and faulty in the test shown
  EXPECT_EQ(addresses(repeated), (std::vector<int>{2}));
  // Descending by tests with a fault: 5 (3), 2 (2), 4 (1), then the addresses with none, in
  // address order from 1.
  EXPECT_EQ(addresses(View(false, kColFaultTests, true)), (std::vector<int>{5, 2, 4, 1}));
  // Addresses 2 and 5 share a last fault on 14 March and stay in address order even when
  // descending; 4 (February) follows, then the never-faulty ones.
  EXPECT_EQ(addresses(View(false, kColLastFault, true)), (std::vector<int>{2, 5, 4, 1}));
  // Ascending by first fault puts the never-faulty addresses first, through the leading flag of
  // SeenKey.
  EXPECT_EQ(addresses(View(false, kColFirstFault)), (std::vector<int>{1, 3, 6, 7}));
  // Only address 4 has a first or last fault on 14 February; those of 5 are in January and March.
  EXPECT_EQ(addresses(View(false, kColAddress, false, "14.02.2013")), (std::vector<int>{4}));

  // The CSV keeps its columns.
  const std::string csv = CsvReport(ov);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "\xEF\xBB\xBF"
            "Adresse;Ortsangabe;Code;Pr\xC3\xBC"
            "fresultat;Fehler");
  // The window's columns across the tests do not reach the CSV: the line of address 2 still has
  // five fields.
  EXPECT_NE(csv.find("\r\n002;;1;Leuchtmittelfehler;ja\r\n"), std::string::npos);
}

TEST(CsvReportTest, TextsThatStartLikeAFormulaStayText) {
  // A text starting with =, +, -, @ or a tab gets a leading apostrophe; one that also holds quotes
  // is wrapped in quotes with them doubled; an = further in is left alone.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+49 Keller", "'+49 Keller"},
      {"-Keller", "'-Keller"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"Flur =1", "Flur =1"},
  };
  for (const auto& [text, field] : cases) {
    const std::string csv = CsvReport(JoinOverview(Results(1, 1, {}), Locations({{1, text}})));
    EXPECT_NE(csv.find("\r\n001;" + field + ";0;"), std::string::npos) << text;
  }
}

class SaveExportTest : public ToolFixture {};

TEST_F(SaveExportTest, AsksBeforeReplacingAndReplacesWhole) {
  const OperatorPath path(files.dataDir() / "bericht.csv");
  op.saveAnswer = path;
  // The file does not exist yet, so it is written with no box shown first.
  ExportOutcome o = SaveExport(tool, {}, "neu");
  EXPECT_TRUE(o.saved);
  EXPECT_TRUE(op.boxes.empty());
  EXPECT_EQ(files.read("bericht.csv"), "neu");

  // Cancelling the question about replacing leaves the first content in place.
  op.answers = {kAnswerCancel};
  o = SaveExport(tool, {}, "anders");
  EXPECT_FALSE(o.saved);
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text,
            "Die Datei ist bereits vorhanden\r\nWollen Sie die Datei wirklich \xFC"
            "berschreiben ?");
  EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);
  EXPECT_EQ(op.boxes[0].detail, path.display());  // the file it is about
  EXPECT_EQ(files.read("bericht.csv"), "neu");

  op.answers = {kAnswerOk};
  EXPECT_TRUE(SaveExport(tool, {}, "anders").saved);
  EXPECT_EQ(files.read("bericht.csv"), "anders");

  // A failing write reports a failure and leaves the previous content intact.
  files.failWrites = true;
  op.answers = {kAnswerOk};
  o = SaveExport(tool, {}, "kaputt");
  EXPECT_FALSE(o.saved);
  EXPECT_FALSE(o.failure.empty());
  EXPECT_EQ(files.read("bericht.csv"), "anders");

  // Without an answer from the save dialog nothing is written and no path is returned.
  op.saveAnswer.reset();
  o = SaveExport(tool, {}, "x");
  EXPECT_FALSE(o.saved);
  EXPECT_TRUE(o.path.empty());
}

}  // namespace
}  // namespace vu1::test
