/*
 * Tests the location text download and upload on a ToolFixture with a scripted port, clock and
 * data folder. The fixture opens a port, fixes the clock so that the fresh file's name is known,
 * and collects every end of a download job through a listener. Download tests feed the unit's
 * records (05, text, CR) and end codes, then check cells, the fresh and download files and the job
 * reports. Upload tests check the bytes written for each 08 the unit sends.
 */
#include "texts/location_transfer.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "link/commands.h"
#include "link/port_search.h"
#include "support/tool_fixture.h"
#include "texts/location_files.h"
#include "texts/location_table.h"

namespace vu1::test {
namespace {

// The field the upload sends for the default text: 16 characters and 14 blanks make 30.
const std::string kDefaultField = "Keine Ortsangabe" + std::string(14, ' ');

class LocationTransferTest : public ToolFixture {
 protected:
  LocationTransferTest() {
    skipPortSearch();
    openPort();
    // This time yields the name kFresh for every download started under it.
    clock.setLocal(2026, 3, 9, 10, 11, 12);
    tool.jobs.addListener(&endings_);
  }
  // Removes the listener before endings_ is destroyed, so no registered pointer outlives it.
  ~LocationTransferTest() override { tool.jobs.removeListener(&endings_); }
  // The unit's record: 05, the text, CR.
  static std::string record(std::string_view text) { return "\x05" + std::string(text) + "\r"; }
  // Records "R<from>" to "R<to>" as the unit sends them, and the lines they give in a file.
  static std::string records(int from, int to, std::string* lines = nullptr) {
    // For from 1 and to 2 the stream is "\x05R1\r\x05R2\r" and the lines are " R1\r\n R2\r\n".
    std::string stream;
    for (int n = from; n <= to; ++n) {
      stream += record("R" + std::to_string(n));
      if (lines) *lines += " R" + std::to_string(n) + "\r\n";
    }
    return stream;
  }
  std::string downloadFile() { return files.read("VU1_Orte.txt"); }
  std::string freshFile() { return files.read(kFresh); }
  // The names in the data folder.
  std::vector<std::string> folder() {
    std::vector<std::string> names;
    for (const DataFileInfo& f : files.listDataFolder()) names.push_back(f.path);
    // Sorted, so the comparisons do not depend on the order of the listing.
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::string& cell(int row) { return tool.form1.MSFlexGrid1.cell(row, 1); }

  // Every end of a download job, in order.
  std::vector<JobReport> ended;

  static inline const std::string kFresh = "VU1_Orte_unvollstaendig_2026.03.09_10.11.12.txt";
  static inline const std::string kOld = " Halle alt\r\n";

 private:
  struct Endings : JobListener {
    explicit Endings(std::vector<JobReport>& to) : to(to) {}
    void jobReported(const JobReport& r) override {
      // Running reports are skipped, so each finished download adds exactly one entry.
      if (r.job == Job::kTextsDownload && r.outcome != Outcome::kRunning) to.push_back(r);
    }
    std::vector<JobReport>& to;
  };
  // Bound to ended, which is declared earlier and so is constructed first.
  Endings endings_{ended};
};

// Traces one download that ends after 3 records: nothing is created before the first record, each
// record reaches both the table and the fresh file at once, and the early end code leaves the
// download file alone.
TEST_F(LocationTransferTest, DownloadFillsTableAndFreshFileRecordByRecord) {
  files.write("VU1_Orte.txt", kOld);
  cmdUploadOrtstexte_Click(tool);
  EXPECT_EQ(port.takeWritten(), "\x07");
  EXPECT_EQ(status(), "Ortstexte Download gestartet ");
  EXPECT_EQ(tool.g.receiveMode, mode::kLocationDownload);
  EXPECT_EQ(tool.form1.STprogressBar1.max, 999);
  EXPECT_EQ(folder(), std::vector<std::string>{"C:\\VU1_Orte.txt"});  // nothing created yet

  receive(record("ABC"));
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(freshFile(), " ABC\r\n");  // on disk as soon as its chunk is handled
  EXPECT_EQ(job(Job::kTextsDownload).file, "c:\\" + kFresh);
  receive(record("DEF") + record(""));
  EXPECT_EQ(cell(1), " ABC");
  EXPECT_EQ(cell(2), " DEF");
  // An empty record is stored as the single leading blank.
  EXPECT_EQ(cell(3), " ");
  // Address 4 never arrived and keeps the default.
  EXPECT_EQ(cell(4), " Keine Ortsangabe ");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 3);
  EXPECT_EQ(tool.g.transferAddress, 4);

  // The end code after 3 of 999 records: the table shows them, the old file stays.
  receive("\x06");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 999);
  EXPECT_EQ(
      status(),
      "Ortstexte Download unvollst\xE4ndig: 3 von 999 Ortstexten, VU1_Orte.txt unver\xE4ndert ");
  EXPECT_EQ(tool.form1.txtOrt, "ABC");  // the current cell, address 1
  EXPECT_FALSE(files.anyOpen());
  EXPECT_EQ(downloadFile(), kOld);
  EXPECT_EQ(freshFile(), " ABC\r\n DEF\r\n \r\n");
  const JobReport& r = job(Job::kTextsDownload);
  // An end code before all 999 records counts as refused, with the 3 records counted.
  EXPECT_EQ(r.outcome, Outcome::kRefused);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.file, "c:\\" + kFresh);
  receive("\x03");
  EXPECT_EQ(status(), " Ende erreicht ");
  // Some 1.7 seconds later the status line changes to the short summary.
  advance(1700);
  EXPECT_EQ(status(), " Download unvollst\xE4ndig, VU1_Orte.txt unver\xE4ndert ");
}

TEST_F(LocationTransferTest, CompleteDownloadTakesThePlaceOfTheDownloadFile) {
  files.write("VU1_Orte.txt", kOld);
  cmdUploadOrtstexte_Click(tool);
  std::string lines;
  receive(records(1, 998, &lines));
  // The download file is replaced only when the end code follows the 999th record.
  EXPECT_EQ(downloadFile(), kOld);  // 998 are not all
  receive(records(999, 999, &lines) + "\x06");
  EXPECT_EQ(status(), "Ortstexte Download beendet ");
  EXPECT_EQ(downloadFile(), lines);
  // The fresh file has been moved into place, so no other name remains.
  EXPECT_EQ(folder(), std::vector<std::string>{"C:\\VU1_Orte.txt"});  // no fresh file left
  const JobReport& r = job(Job::kTextsDownload);
  EXPECT_EQ(r.outcome, Outcome::kDone);
  EXPECT_EQ(r.count, 999);
  EXPECT_EQ(r.file, kDownloadFile);
  receive("\x03");
  advance(1700);
  EXPECT_EQ(status(), " Download komplett ");
}

// A loaded tool for one case of a table.
struct TransferRig : LocationTransferTest {
  using LocationTransferTest::advance;
  using LocationTransferTest::cell;
  using LocationTransferTest::downloadFile;
  using LocationTransferTest::ended;
  using LocationTransferTest::files;
  using LocationTransferTest::freshFile;
  using LocationTransferTest::kFresh;
  using LocationTransferTest::kOld;
  using LocationTransferTest::receive;
  using LocationTransferTest::records;
  using LocationTransferTest::tool;
  // An empty body lets the fixture be built directly, so each case in the loop gets a new tool and
  // folder.
  void TestBody() override {}
};

// However a download ends early, the download file stays byte for byte, and what arrived is in
// the fresh file, which the job's outcome names.
TEST(LocationDownloadEndsTest, ADownloadThatEndsEarlyKeepsTheDownloadFile) {
  // Each case ends the download in its own way and names the outcome the job must report.
  struct Case {
    const char* name;
    std::function<void(TransferRig&)> end;
    Outcome outcome;
  };
  const Case cases[] = {
      {"line lost", [](TransferRig& f) { PortLost(f.tool, "unplugged"); }, Outcome::kLineLost},
      {"no answer", [](TransferRig& f) { f.advance(kNoAnswerMs); }, Outcome::kNoAnswer},
      {"end code too soon", [](TransferRig& f) { f.receive("\x06"); }, Outcome::kRefused},
      {"program ends", [](TransferRig& f) { Form_Unload(f.tool); }, Outcome::kCancelled},
      {"second download", [](TransferRig& f) { cmdUploadOrtstexte_Click(f.tool); },
       Outcome::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig f;
    f.files.write("VU1_Orte.txt", TransferRig::kOld);
    cmdUploadOrtstexte_Click(f.tool);
    std::string lines;
    // 143 records arrive before the case ends the download.
    f.receive(TransferRig::records(1, 143, &lines));
    c.end(f);
    EXPECT_EQ(f.downloadFile(), TransferRig::kOld);
    EXPECT_EQ(f.freshFile(), lines);
    EXPECT_EQ(f.cell(143), " R143");
    ASSERT_EQ(f.ended.size(), 1u);
    EXPECT_EQ(f.ended[0].outcome, c.outcome);
    EXPECT_EQ(f.ended[0].count, 143);
    EXPECT_EQ(f.ended[0].file, "c:\\" + TransferRig::kFresh);
    // In the cancelled cases no records follow.
    if (c.outcome == Outcome::kCancelled) continue;
    // Records that come after the job ended reach the table only; the file is closed.
    f.tool.g.receiveMode = mode::kIdle;
    f.receive(TransferRig::records(144, 999) + "\x06");
    EXPECT_EQ(f.cell(999), " R999");
    EXPECT_EQ(f.downloadFile(), TransferRig::kOld);
    EXPECT_EQ(f.freshFile(), lines);
    EXPECT_FALSE(f.files.anyOpen());
  }
}

// The first download's records must stay in its own fresh file and never reach the download file.
TEST_F(LocationTransferTest, ASecondDownloadEndsTheFirstAsCancelled) {
  cmdUploadOrtstexte_Click(tool);
  receive(records(1, 2));
  // One second later, so the second download gets a fresh name of its own and kFresh keeps the
  // first one's records.
  clock.setLocal(2026, 3, 9, 10, 11, 13);
  cmdUploadOrtstexte_Click(tool);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].why, "a new download was started");
  EXPECT_TRUE(tool.jobs.running(Job::kTextsDownload));
  std::string lines;
  receive(records(1, 999, &lines) + "\x06");
  EXPECT_EQ(downloadFile(), lines);
  EXPECT_EQ(freshFile(), " R1\r\n R2\r\n");  // the first one's records stay apart
}

#ifndef _WIN32  // a symbolic link is a POSIX one here (wine cannot make them)
// Both kFresh and its "_2" name are taken, one by a plain file and one by a link; the download
// must skip to "_3" and write through neither.
TEST_F(LocationTransferTest, ATakenFreshNameIsNeverWrittenThrough) {
  files.write(kFresh, "someone else's\r\n");
  std::filesystem::create_symlink(
      files.dataDir() / "elsewhere.txt",
      files.dataDir() / "VU1_Orte_unvollstaendig_2026.03.09_10.11.12_2.txt");
  cmdUploadOrtstexte_Click(tool);
  receive(record("Flur") + "\x06");
  EXPECT_EQ(freshFile(), "someone else's\r\n");
  EXPECT_FALSE(std::filesystem::exists(files.dataDir() / "elsewhere.txt"));
  EXPECT_EQ(files.read("VU1_Orte_unvollstaendig_2026.03.09_10.11.12_3.txt"), " Flur\r\n");
  EXPECT_EQ(job(Job::kTextsDownload).file, "c:\\VU1_Orte_unvollstaendig_2026.03.09_10.11.12_3.txt");
}
#endif

TEST_F(LocationTransferTest, ControlCodesInsideARecordAreText) {
  cmdUploadOrtstexte_Click(tool);
  receive(record("a\x06\x08\x09\x05z"));
  EXPECT_EQ(cell(1), " a\x06\x08\x09\x05z");
}

// 33 characters without a CR exceed the 32 a record may have: they are dropped, and the address
// stays at 1 for the next record.
TEST_F(LocationTransferTest, RecordOf33CharactersWithoutCrIsDropped) {
  cmdUploadOrtstexte_Click(tool);
  receive("\x05" + std::string(33, 'x'));
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(tool.g.transferAddress, 1);
  receive(record("Flur"));
  EXPECT_EQ(cell(1), " Flur");  // nothing of the 33 characters ran into it
  receive("\x06");
  EXPECT_EQ(freshFile(), " Flur\r\n");

  // 32 characters are the most a record holds, and they are kept whole.
  cmdUploadOrtstexte_Click(tool);  // 32 characters and CR are still a record
  receive(record(std::string(32, 'y')));
  EXPECT_EQ(cell(1), " " + std::string(32, 'y'));
}

// Records after address 999 are dropped: the header row stays and the address stops at 1000.
TEST_F(LocationTransferTest, RecordsBeyond999ReachNeitherTableNorFile) {
  cmdUploadOrtstexte_Click(tool);
  std::string lines;
  receive(records(1, 999, &lines) + records(1000, 1001) + "\x06");
  EXPECT_EQ(cell(999), " R999");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(0, 1), "Ortsangabe");
  EXPECT_EQ(tool.g.transferAddress, 1000);
  // The file holds the table, so that the tool loads it again.
  EXPECT_EQ(downloadFile(), lines);
  EXPECT_EQ(job(Job::kTextsDownload).outcome, Outcome::kDone);
  int loaded = 0;
  // The written file loads back with exactly 999 texts.
  EXPECT_TRUE(LoadDownloadFile(tool, &loaded).ok());
  EXPECT_EQ(loaded, 999);
}

// Writing the port memory file while a download runs must not close or replace the fresh file.
TEST_F(LocationTransferTest, ChoosingAPortDuringADownloadKeepsTheFreshFile) {
  port.existing.insert(2);
  cmdUploadOrtstexte_Click(tool);
  receive(record("vorher"));
  mnuCom_Click(tool, 2);  // writes the port memory file
  receive(record("nachher") + "\x06");
  EXPECT_EQ(freshFile(), " vorher\r\n nachher\r\n");
  EXPECT_EQ(files.read("PLW.txt"), "COM Port : 2\r\n");
}

// With every write failing, the table is still filled, but the job ends with a file error, the
// download file keeps its old content and the log names the download file.
TEST_F(LocationTransferTest, UnwritableFreshFileStillFillsTheTableAndKeepsTheDownloadFile) {
  files.write("VU1_Orte.txt", kOld);
  files.failWrites = true;
  cmdUploadOrtstexte_Click(tool);
  receive(records(1, 999) + "\x06");
  EXPECT_EQ(cell(1), " R1");
  EXPECT_EQ(status(), "Ortstexte Download beendet, VU1_Orte.txt unver\xE4ndert: Dateifehler ");
  EXPECT_EQ(downloadFile(), kOld);
  EXPECT_EQ(job(Job::kTextsDownload).outcome, Outcome::kFileError);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.front().find("download file"), std::string::npos);
}

// Row 2 holds a 35-character text and row 3 a text padded with blanks, to show cutting, trimming
// and padding on the wire.
TEST_F(LocationTransferTest, UploadSendsEveryAddressOneAckAtATime) {
  tool.form1.MSFlexGrid1.setCell(2, 1, " " + std::string(35, 'L'));
  tool.form1.MSFlexGrid1.setCell(3, 1, "  Treppe  ");
  tool.g.receiveMode = mode::kConnect;
  port.writes.clear();
  cmdSendOrts_Click(tool);
  EXPECT_EQ(port.takeWritten(), "\x01" + kDefaultField + "\x02");
  // 1 start code, 30 characters written one at a time, and 1 record end make 32 writes.
  EXPECT_EQ(port.writes.size(), 32u);  // code 1, then each character and code 2 on its own
  EXPECT_EQ(status(), " Go 1");

  receive("\x08");
  EXPECT_EQ(port.takeWritten(), std::string(30, 'L') + "\x02");  // 35 characters cut to 30
  EXPECT_EQ(status(), "Ortstexte Upload gestartet ");
  receive("\x08");
  // Trimmed to "Treppe" and padded with 24 blanks to 30.
  EXPECT_EQ(port.takeWritten(), "Treppe" + std::string(24, ' ') + "\x02");
  for (int n = 4; n < 999; ++n) receive("\x08");
  // Addresses 4 to 998 are 995 records, each 30 characters and a record end.
  EXPECT_EQ(port.takeWritten().size(), size_t(995) * 31);
  EXPECT_EQ(status(), "Ortstexte Upload gestartet ");

  receive("\x08");  // asks for address 999, the last one
  EXPECT_EQ(port.takeWritten(), kDefaultField + "\x02\x05");
  // The 998th 08 sends the record of address 999 and the end code, and raises the count to 998.
  EXPECT_EQ(status(), "998 Ortstexte wurden geladen ");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 999);
  // The 999th 08 sends nothing, only counts.
  receive("\x08");
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_EQ(status(), "999 Ortstexte wurden geladen ");
}

TEST_F(LocationTransferTest, UploadInPrinterModeStopsAfterTheFirstRecord) {
  // The fixture starts in printer mode; there a later 08 does not reach the upload.
  ASSERT_EQ(tool.g.receiveMode, mode::kPrinter);
  cmdSendOrts_Click(tool);
  port.takeWritten();
  receive("\x08");
  EXPECT_EQ(port.takeWritten(), "");
  // Only address 1 went out, so the next address is 2.
  EXPECT_EQ(tool.g.transferAddress, 2);
}

TEST_F(LocationTransferTest, StrayAckWithoutUploadSendsNothing) {
  // 0 lies before any upload and 1000 after a full download; both are outside 1..999.
  for (int16_t address : {int16_t(0), int16_t(1000)}) {  // after start; after a download
    tool.g.receiveMode = mode::kIdle;
    tool.g.transferAddress = address;
    receive("\x08");
    EXPECT_EQ(port.takeWritten(), "") << address;
    EXPECT_EQ(tool.form1.MSFlexGrid1.cell(0, 1), "Ortsangabe");
  }
}

}  // namespace
}  // namespace vu1::test
