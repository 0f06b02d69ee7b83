#include "link/commands.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "extpc/ext_pc_commands.h"
#include "link/port_search.h"
#include "support/tool_fixture.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

class HandshakeTest : public ToolFixture {
 protected:
  HandshakeTest() {
    skipPortSearch();
    openPort(1);
  }
};

TEST_F(HandshakeTest, ConnectWritesFramedRequestAndWaits) {
  cmdConnect_Click(tool);
  EXPECT_EQ(port.written, std::string("\x03\x40\x04"));
  EXPECT_EQ(port.writes.size(), 3u);  // three writes, one character each
  EXPECT_EQ(status(), " Try to conect VU1 ");
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  EXPECT_TRUE(tool.timers.enabled(TimerId::Timer3));
  EXPECT_EQ(tool.timers.interval(TimerId::Timer3), 500);
  EXPECT_TRUE(tool.jobs.running(Job::kConnect));
  EXPECT_EQ(job(Job::kConnect).port, 1);
}

TEST_F(HandshakeTest, AnswerNineConnectsAndStopsTheTimeOut) {
  cmdConnect_Click(tool);
  advance(100);
  receive("\x09");
  EXPECT_EQ(status(), " TQ-1 is connect ");
  advance(2000);
  EXPECT_EQ(status(), " TQ-1 is connect ");
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);  // the mode stays for the next answer
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kConnect).what, "TQ-1");
}

TEST_F(HandshakeTest, SilenceTimesOutAfter500Ms) {
  cmdConnect_Click(tool);
  advance(499);
  EXPECT_EQ(status(), " Try to conect VU1 ");
  advance(1);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer3));
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kNoAnswer);
  EXPECT_EQ(job(Job::kConnect).why, "no answer to the connect request within 500 ms");
}

TEST_F(HandshakeTest, TqTwoAnswerDoesNotStopTheTimeOut) {
  cmdConnect_Click(tool);
  receive("\x01");
  EXPECT_EQ(status(), " TQ-2 erkannt ");
  EXPECT_EQ(job(Job::kConnect).what, "TQ-2");
  advance(500);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
  // The unit did answer, as a TQ-2: the time-out's text changes nothing of that.
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kConnect).what, "TQ-2");
}

TEST_F(HandshakeTest, EndReachedThenNineInConnectMode) {
  cmdConnect_Click(tool);
  receive("\x03\x09");
  EXPECT_EQ(status(), " TQ-1 is connect ");
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer2));
}

TEST_F(HandshakeTest, LateNineStillConnects) {
  cmdConnect_Click(tool);
  advance(800);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kNoAnswer);
  receive("\x09");
  EXPECT_EQ(status(), " TQ-1 is connect ");
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kDone);  // late, but an answer to the request
}

TEST_F(HandshakeTest, NewRequestRestartsTheTimeOut) {
  cmdConnect_Click(tool);
  advance(400);
  cmdConnect_Click(tool);
  advance(400);
  EXPECT_EQ(status(), " Try to conect VU1 ");
  advance(100);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
}

TEST_F(HandshakeTest, UnconnectAndCommand1WriteOnly) {
  tool.g.receiveMode = mode::kIdle;
  status() = "unchanged";
  cmdUnconnect_Click(tool);
  EXPECT_EQ(port.takeWritten(), std::string("\x03&\x04"));
  Command1_Click(tool);
  EXPECT_EQ(port.takeWritten(), std::string("\x06"));
  EXPECT_EQ(status(), "unchanged");
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_TRUE(port.isOpen());
}

TEST_F(ToolFixture, WriteWithNoPortOpenSaysSoAndGoesOn) {
  skipPortSearch();
  cmdConnect_Click(tool);
  EXPECT_EQ(port.written, "");
  EXPECT_EQ(status(), " No COM port open, nothing sent ");
  EXPECT_EQ(tool.g.writeFailures, 3u);  // each of the three writes of the frame
  EXPECT_EQ(tool.g.writeError, "no COM port open, nothing sent");
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  // Nothing went out: the request ends as not sent, on no port, at once.
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kPortError);
  EXPECT_EQ(job(Job::kConnect).port, 0);
  EXPECT_EQ(job(Job::kConnect).why, "no COM port open, nothing sent");
  advance(500);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
  // The time-out cannot make a silent unit of it.
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kPortError);
}

// Every report the tool makes, in order.
class Reports : public JobListener {
 public:
  void jobReported(const JobReport& report) override { seen.push_back(report); }
  size_t count(Job job, Outcome outcome) const {
    return size_t(std::count_if(seen.begin(), seen.end(), [&](const JobReport& r) {
      return r.job == job && r.outcome == outcome;
    }));
  }
  std::vector<JobReport> seen;
};

// A lost line is told once as the end of the connection, naming the unit that had answered;
// a job it cut short reports after it, so that the job's outcome is the latest one.
TEST_F(ToolFixture, ALostLineEndsTheConnectionOnceBeforeTheJobsItCutShort) {
  const struct {
    const char* name;
    std::function<void()> before;
    std::string device;  // what the connection's report names
    Job latest;          // the job whose report is the latest after the loss
  } cases[] = {
      {"connected, idle", [this] { receive("\x09"); }, "TQ-1", Job::kConnect},
      {"no answer, idle", [this] { advance(500); }, "", Job::kConnect},
      {"connected, printing", [this] { receive("\x09Zeile\r"); }, "TQ-1", Job::kPrintJob},
      {"TQ-2, downloading",
       [this] {
         receive("\x01");
         cmdUploadOrtstexte_Click(tool);
         receive("\x05Ort\r");
       },
       "TQ-2", Job::kTextsDownload},
  };
  Reports reports;
  tool.jobs.addListener(&reports);
  skipPortSearch();
  port.existing.insert(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports.seen.clear();
    OpenPortAndConnect(tool, 2);
    ASSERT_TRUE(port.isOpen());
    c.before();
    port.close();
    LinkLost(tool, "unplugged");
    PortLost(tool, "unplugged");  // told twice: still one loss
    EXPECT_EQ(reports.count(Job::kConnect, Outcome::kLineLost), 1u);
    const auto lost = std::find_if(reports.seen.begin(), reports.seen.end(), [](const auto& r) {
      return r.job == Job::kConnect && r.outcome == Outcome::kLineLost;
    });
    ASSERT_NE(lost, reports.seen.end());
    EXPECT_EQ(lost->what, c.device);
    EXPECT_EQ(lost->port, 2);
    EXPECT_EQ(lost->why, "COM 2 lost: unplugged");
    EXPECT_EQ(reports.seen.back().job, c.latest);
    EXPECT_EQ(reports.seen.back().outcome, Outcome::kLineLost);
    EXPECT_EQ(tool.g.lostPort, 2);
    EXPECT_EQ(status(), " COM 2 lost, port closed ");
    tool.g.receiveMode = mode::kIdle;
  }
  tool.jobs.removeListener(&reports);
}

TEST_F(ToolFixture, LostPortIsReportedInTheStatusLine) {
  openPort(3);
  port.close();
  PortLost(tool, "device unplugged");
  EXPECT_EQ(status(), " COM 3 lost, port closed ");
  EXPECT_NE(log.lines.back().find("device unplugged"), std::string::npos);
}

TEST_F(ToolFixture, LostPortOfTheExternalPcWindowIsReportedThereAndFoundClosed) {
  openPort(1);
  tool.g.extPortOpen = true;  // opened from the external PC window's port menu
  tool.form3.lblStatus1 = "VU1 is ready";
  port.close();
  PortLost(tool, "device unplugged");
  EXPECT_EQ(tool.form3.lblStatus1, " COM 1 lost, port closed ");
  EXPECT_FALSE(tool.g.extPortOpen);
  btGetStatus_Click(tool);  // the window's commands say the port is not open, and send nothing
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text, " COM Port is not open ! ");
  EXPECT_EQ(port.written, "");
}

}  // namespace
}  // namespace vu1::test
