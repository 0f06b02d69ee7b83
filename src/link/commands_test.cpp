#include "link/commands.h"

#include "extpc/ext_pc_commands.h"
#include "support/tool_fixture.h"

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
  advance(500);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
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
