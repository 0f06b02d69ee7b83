// How the tool's jobs end: the outcome, its counts and its reasons, read the way the window, vu1ctl
// and the tests read them, through Tool::jobs.
#include "app/jobs.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/commands.h"
#include "printer/printer_emulator.h"
#include "service/service_commands.h"
#include "support/tool_fixture.h"
#include "texts/location_files.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

using namespace std::string_literals;

// Records every report a listener hears.
struct Heard : JobListener {
  std::vector<JobReport> reports;
  void jobReported(const JobReport& r) override { reports.push_back(r); }
};

class JobsTest : public ToolFixture {
 protected:
  JobsTest() {
    skipPortSearch();
    openPort(1);
    tool.g.receiveMode = mode::kIdle;
    tool.jobs.addListener(&heard);
  }
  ~JobsTest() override { tool.jobs.removeListener(&heard); }

  // n location text records as the unit sends them after the request 7.
  static std::string Records(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) bytes += "\x05Ort " + std::to_string(i) + "\r";
    return bytes;
  }

  Heard heard;
};

TEST_F(JobsTest, ADownloadReportsItsCountAndEndsDoneWithItsFile) {
  clock.setLocal(2026, 12, 12, 10, 0, 0);
  cmdUploadOrtstexte_Click(tool);
  EXPECT_TRUE(tool.jobs.running(Job::kTextsDownload));
  receive(Records(123));
  EXPECT_EQ(job(Job::kTextsDownload).count, 123);
  EXPECT_EQ(job(Job::kTextsDownload).total, 999);
  // From the first record on, the report names the file the records go to.
  EXPECT_EQ(job(Job::kTextsDownload).file, "c:\\VU1_Orte_unvollstaendig_2026.12.12_10.00.00.txt");
  receive(Records(999).substr(Records(123).size()) + "\x06");
  const JobReport& r = job(Job::kTextsDownload);
  EXPECT_EQ(r.outcome, Outcome::kDone);
  EXPECT_EQ(r.count, 999);
  EXPECT_EQ(r.file, kDownloadFile);
  // The listener heard the start, the file named and the end, not every record.
  ASSERT_EQ(heard.reports.size(), 3u);
  EXPECT_EQ(heard.reports[0].outcome, Outcome::kRunning);
  EXPECT_EQ(heard.reports[1].outcome, Outcome::kRunning);
  EXPECT_EQ(heard.reports[2].outcome, Outcome::kDone);
  EXPECT_LT(heard.reports[0].seq, heard.reports[2].seq);
  EXPECT_FALSE(tool.timers.enabled(TimerId::NoAnswer));

  // The unit's end after 125 records: the download did not get the table.
  cmdUploadOrtstexte_Click(tool);
  receive(Records(125) + "\x06");
  EXPECT_EQ(job(Job::kTextsDownload).outcome, Outcome::kRefused);
  EXPECT_EQ(job(Job::kTextsDownload).count, 125);
  EXPECT_EQ(job(Job::kTextsDownload).why, "the unit ended the download after 125 of 999 records");
}

TEST_F(JobsTest, AJobThatWaitsForASilentUnitEndsWithNoAnswerAfterTenSeconds) {
  // Each case starts a job that waits for the unit and lets it send part of its answer.
  const struct {
    const char* name;
    Job job;
    void (*start)(Tool&);
    std::string part;
    int64_t count;
  } cases[] = {
      {"download", Job::kTextsDownload, cmdUploadOrtstexte_Click, Records(123), 123},
      {"upload", Job::kTextsUpload, cmdSendOrts_Click, "\x08\x08\x08", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.start(tool);
    advance(9000);
    receive(c.part);  // the unit is still sending: the bound starts again
    advance(9999);
    EXPECT_TRUE(tool.jobs.running(c.job));
    advance(1);
    const JobReport& r = job(c.job);
    EXPECT_EQ(r.outcome, Outcome::kNoAnswer);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.why, "nothing received for 10 s");
    EXPECT_EQ(log.lines.back(), "no answer from the unit: nothing received for 10 s");
    EXPECT_FALSE(tool.timers.enabled(TimerId::NoAnswer));
    tool.g.receiveMode = mode::kIdle;
  }
}

TEST_F(JobsTest, BytesAfterNoAnswerAreHandledAsTheReceiveModeSays) {
  cmdUploadOrtstexte_Click(tool);
  advance(kNoAnswerMs);
  ASSERT_EQ(job(Job::kTextsDownload).outcome, Outcome::kNoAnswer);
  receive("\x05Sp\xE4t\r");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(1, 1), " Sp\xE4t");  // the record still reaches row 1
  EXPECT_EQ(job(Job::kTextsDownload).outcome, Outcome::kNoAnswer);  // the outcome stands
}

TEST_F(JobsTest, ALostLineEndsEveryRunningJobWithWhatItGotSoFar) {
  cmdUploadOrtstexte_Click(tool);
  receive(Records(123));
  receive("Druckzeile\r");  // not a record: a print job begins
  ASSERT_TRUE(tool.jobs.running(Job::kPrintJob));
  port.close();
  PortLost(tool, "Input/output error");
  // Only the jobs that ran end so: none that never started is reported.
  EXPECT_EQ(job(Job::kPortSearch).seq, 0u);
  const JobReport& download = job(Job::kTextsDownload);
  EXPECT_EQ(download.outcome, Outcome::kLineLost);
  EXPECT_EQ(download.count, 123);
  EXPECT_EQ(download.why, "COM 1 lost: Input/output error");
  EXPECT_EQ(job(Job::kPrintJob).outcome, Outcome::kLineLost);
  EXPECT_EQ(job(Job::kPrintJob).count, 12);  // "Druckzeile" and its CR LF
  EXPECT_FALSE(tool.timers.enabled(TimerId::NoAnswer));
  // The capture file's pause still comes; the job's outcome stands.
  advance(2000);
  EXPECT_EQ(job(Job::kPrintJob).outcome, Outcome::kLineLost);
}

TEST_F(JobsTest, AnUploadIsDoneWhenTheUnitTookTheLastRecord) {
  cmdSendOrts_Click(tool);
  receive(std::string(998, '\x08'));
  EXPECT_TRUE(tool.jobs.running(Job::kTextsUpload));
  EXPECT_EQ(job(Job::kTextsUpload).count, 998);
  receive("\x08");
  EXPECT_EQ(job(Job::kTextsUpload).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kTextsUpload).count, 999);
}

TEST_F(JobsTest, ServiceCommandsReportSentOrWhyNot) {
  const struct {
    const char* name;
    void (*click)(Tool&);
    const char* what;
  } cases[] = {
      {"light_on", cmdLichtOn_Click, "Licht Ein"},
      {"light_off", cmdLichtOff_Click, "Licht Aus"},
      {"factory", SendFactorySettings, "Werkseinstellungen"},
      {"clock", cmdUhrzeit_Click, "Uhrzeit / Datum setzen"},
      {"unconnect", cmdUnconnect_Click, "Unconnect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!port.isOpen()) openPort(1);
    c.click(tool);
    EXPECT_EQ(job(Job::kServiceCommand).outcome, Outcome::kDone);
    EXPECT_EQ(job(Job::kServiceCommand).what, c.what);
    port.close();
    c.click(tool);
    EXPECT_EQ(job(Job::kServiceCommand).outcome, Outcome::kPortError);
    EXPECT_EQ(job(Job::kServiceCommand).why, "no COM port open, nothing sent");
  }
}

TEST_F(JobsTest, APrintJobCountsItsBytesAndEndsWithItsPause) {
  receive("Zeile 1\rZeile 2\r");
  const JobReport& r = job(Job::kPrintJob);
  EXPECT_TRUE(tool.jobs.running(Job::kPrintJob));
  EXPECT_EQ(r.count, 18);
  EXPECT_EQ(r.file, tool.g.captureFileName);
  advance(2000);
  EXPECT_EQ(r.outcome, Outcome::kDone);
  EXPECT_EQ(r.count, 18);
  EXPECT_EQ(files.read(tool.g.captureFileName.substr(3)), "Zeile 1\r\nZeile 2\r\n");
}

TEST_F(JobsTest, APrintJobWhoseLinesDoNotReachTheDiskIsAFileError) {
  receive("Zeile 1\r");
  files.failWrites = true;
  receive("Zeile 2\r");
  EXPECT_EQ(job(Job::kPrintJob).outcome, Outcome::kFileError);
  EXPECT_EQ(job(Job::kPrintJob).why, "disk full (injected)");
  files.failWrites = false;
  advance(2000);  // the pause does not turn it into done
  EXPECT_EQ(job(Job::kPrintJob).outcome, Outcome::kFileError);
}

TEST_F(JobsTest, SavesEndAsTheOperatorAndTheDiskLetThem) {
  const OperatorPath target(files.dataDir() / "orte.txt");
  const struct {
    const char* name;
    bool exists;
    int answer;  // to the overwrite question
    bool diskFull;
    void (*save)(Tool&);
    Job job;
    Outcome outcome;
  } cases[] = {
      {"texts_new", false, kAnswerOk, false, mnuSave_Click, Job::kTextsSave, Outcome::kDone},
      {"texts_kept", true, kAnswerCancel, false, mnuSave_Click, Job::kTextsSave,
       Outcome::kCancelled},
      {"texts_full", true, kAnswerOk, true, mnuSave_Click, Job::kTextsSave, Outcome::kFileError},
      {"printer_new", false, kAnswerOk, false, SavePrinterText, Job::kPrinterTextSave,
       Outcome::kDone},
      {"printer_kept", true, kAnswerCancel, false, SavePrinterText, Job::kPrinterTextSave,
       Outcome::kCancelled},
      {"printer_full", false, kAnswerOk, true, SavePrinterText, Job::kPrinterTextSave,
       Outcome::kFileError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(target.native());
    if (c.exists) std::ofstream(target.native()) << "alt\r\n";
    files.failWrites = c.diskFull;
    op.saveAnswer = target;
    op.answers = {c.answer};
    c.save(tool);
    files.failWrites = false;
    const JobReport& r = job(c.job);
    EXPECT_EQ(r.outcome, c.outcome);
    ASSERT_TRUE(r.chosen);
    EXPECT_EQ(r.chosen->utf8(), target.utf8());
    EXPECT_EQ(r.why.empty(), c.outcome == Outcome::kDone) << r.why;
  }
}

}  // namespace
}  // namespace vu1::test
