// The waits for the unit's answers on a network line, and a network line that is opened while
// the tool goes on (the window does not wait for the connection).

#include <gtest/gtest.h>

#include "events/form1_events.h"
#include "link/commands.h"
#include "link/port_search.h"
#include "platform/round_trip.h"
#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

TEST(RoundTripTest, SmoothsAsTcpDoes) {
  RoundTrip rtt;
  EXPECT_FALSE(rtt.known());
  EXPECT_EQ(rtt.allowanceMs(), 0);
  rtt.sample(-5);  // a clock that went back says nothing
  EXPECT_FALSE(rtt.known());

  rtt.sample(600);  // the first: smoothed = sample, variation = half of it
  EXPECT_EQ(rtt.smoothedMs(), 600);
  EXPECT_EQ(rtt.variationMs(), 300);
  EXPECT_EQ(rtt.allowanceMs(), 600 + 4 * 300);

  rtt.sample(200);  // variation 3/4 old + 1/4 |600 - 200|, smoothed 7/8 old + 1/8 sample
  EXPECT_EQ(rtt.variationMs(), (3 * 300 + 400) / 4);
  EXPECT_EQ(rtt.smoothedMs(), (7 * 600 + 200) / 8);

  // Steady samples settle on the round trip, the variation dies away.
  for (int i = 0; i < 100; ++i) rtt.sample(610);
  EXPECT_EQ(rtt.smoothedMs(), 610);
  EXPECT_LE(rtt.variationMs(), 1);
  EXPECT_LE(rtt.allowanceMs(), 610 + 4);

  rtt.reset();
  EXPECT_EQ(rtt.allowanceMs(), 0);
}

TEST(RoundTripTest, AllowanceHasBounds) {
  RoundTrip rtt;
  rtt.sample(4000);
  EXPECT_EQ(rtt.allowanceMs(), RoundTrip::kMaxAllowanceMs);

  // A connection made at once (a local tunnel) says nothing of the way to the unit: 1 s until
  // an answer was timed, then what the answers say.
  RoundTrip tunnel;
  tunnel.connected(1);
  EXPECT_EQ(tunnel.allowanceMs(), RoundTrip::kFirstAllowanceMs);
  tunnel.sample(600);
  EXPECT_GE(tunnel.allowanceMs(), 600);
  EXPECT_LT(tunnel.allowanceMs(), RoundTrip::kFirstAllowanceMs);
  for (int i = 0; i < 50; ++i) tunnel.sample(20);
  EXPECT_LE(tunnel.allowanceMs(), 30);
}

const std::string kConnect("\x03\x40\x04");

class NetworkWaitsTest : public ToolFixture, public ::testing::WithParamInterface<int> {};

// Each wait for the unit, on a serial port (allowance 0: the described values to the
// millisecond) and on a network line whose round trip allows 700 ms more.
TEST_P(NetworkWaitsTest, WaitsGrowByTheRoundTripOnANetworkLineOnly) {
  const int allowance = GetParam();
  port.existing = {1, 2};
  port.allowanceMs = allowance;

  // The search step: a tick every 100 ms, as on a cable; a silent network port keeps its turn
  // until the probe's answer has had its 100 ms plus the round trip.
  advance(1100);
  ASSERT_EQ(port.takeWritten(), "\x06");
  advance(100 + allowance - 1);
  EXPECT_EQ(tool.timers.interval(TimerId::Timer5), 100);
  EXPECT_EQ(port.selectedPort(), 1) << "the next step came before the answer had its time";
  receive("\x07");
  advance(1);
  EXPECT_EQ(status(), "COM 1 found  VU1 is connect ");
  receive("\x09");

  // The connect request by hand: 500 ms, plus the round trip.
  cmdConnect_Click(tool);
  EXPECT_EQ(tool.timers.interval(TimerId::Timer3), 500 + allowance);
  advance(500 + allowance - 1);
  EXPECT_TRUE(tool.jobs.running(Job::kConnect));
  advance(1);
  EXPECT_EQ(status(), "VU1 is not connect ! ");
  EXPECT_EQ(job(Job::kConnect).why,
            "no answer to the connect request within " + std::to_string(500 + allowance) + " ms");

  // The bound on silence of every job that waits for the unit: 10 s, plus the round trip.
  StartJob(tool, {.job = Job::kTestBook});
  EXPECT_EQ(tool.timers.interval(TimerId::NoAnswer), 10000 + allowance);
  advance(10000 + allowance);
  EXPECT_EQ(job(Job::kTestBook).outcome, Outcome::kNoAnswer);
  EXPECT_EQ(job(Job::kTestBook).why,
            allowance == 0 ? "nothing received for 10 s" : "nothing received for 10.7 s");
}

TEST_F(ToolFixture, OnANetworkLineTheSearchTakesAnAnswerAtTheNextTick) {
  port.existing = {1};
  port.allowanceMs = 700;
  advance(1100);
  ASSERT_EQ(port.takeWritten(), "\x06");
  receive("\x07");
  advance(100);
  EXPECT_EQ(status(), "COM 1 found  VU1 is connect ");
}

INSTANTIATE_TEST_SUITE_P(Line, NetworkWaitsTest, ::testing::Values(0, 700),
                         [](const auto& info) { return info.param == 0 ? "Serial" : "Network"; });

class OpeningTest : public ToolFixture {
 protected:
  OpeningTest() { port.pendingOpen = {5}; }
  // The opening under way ends with s, as the shell tells the core.
  void finish(const Status& s) {
    ASSERT_TRUE(port.opening());
    port.finishOpen(s);
    PortOpenEnded(tool, s);
  }
};

TEST_F(OpeningTest, ChosenNetworkPortConnectsWhenItsConnectionIsMade) {
  port.existing = {5};
  port.devices[5] = "tcp://unit.example:4001";
  mnuCom_Click(tool, 5);
  EXPECT_EQ(status(), "verbinde mit unit.example:4001 \x85");
  EXPECT_EQ(tool.form1.lblCOM, "COM 5");
  EXPECT_TRUE(tool.jobs.running(Job::kPortOpen));
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_FALSE(files.exists("C:\\PLW.txt"));

  finish(Status::Ok());
  EXPECT_EQ(job(Job::kPortOpen).outcome, Outcome::kDone);
  EXPECT_EQ(port.takeWritten(), kConnect);
  EXPECT_EQ(status(), " Try to conect VU1 ");
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  EXPECT_TRUE(files.exists("C:\\PLW.txt"));
  PortOpenEnded(tool, Status::Ok());  // a second end changes nothing
  EXPECT_EQ(port.takeWritten(), "");
}

TEST_F(OpeningTest, ConnectionNotMadeIsThePortThatCannotBeOpened) {
  port.existing = {5};
  OpenPortForExtPC(tool, 5);
  EXPECT_FALSE(tool.g.extPortOpen);
  finish(Status::Error(Status::Kind::kIo, "COM 5 (tcp://unit:4001): Connection refused"));
  EXPECT_FALSE(tool.g.extPortOpen);
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text,
            "COM 5 kann nicht ge\xF6"
            "ffnet werden !");
  EXPECT_EQ(op.boxes[0].detail, "COM 5 (tcp://unit:4001): Connection refused");
  EXPECT_EQ(job(Job::kPortOpen).outcome, Outcome::kPortError);
  EXPECT_EQ(port.takeWritten(), "");
}

TEST_F(OpeningTest, AnotherChoiceAbandonsTheOpening) {
  port.existing = {3, 5};
  mnuCom_Click(tool, 5);
  mnuCom_Click(tool, 3);
  EXPECT_FALSE(port.opening());
  EXPECT_EQ(port.selectedPort(), 3);
  EXPECT_EQ(port.takeWritten(), kConnect);
  PortOpenEnded(tool, Status::Ok());  // the abandoned one's end, late: nothing follows
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_EQ(job(Job::kPortOpen).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kPortOpen).port, 3);
}

TEST_F(OpeningTest, SearchWaitsForANetworkPortAndSkipsOneThatCannotBeReached) {
  port.existing = {4, 5, 6};
  port.pendingOpen = {4, 5};
  advance(1000 + 100 * 4);  // COM1 to COM3 do not exist; COM4 is being connected
  EXPECT_EQ(port.selectedPort(), 4);
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer5));
  advance(5000);  // however long the connection takes, the search waits for it
  EXPECT_EQ(port.selectedPort(), 4);
  finish(Status::Error(Status::Kind::kIo, "refused"));
  EXPECT_EQ(port.takeWritten(), "");
  advance(100);  // skipped: the next step follows at once
  EXPECT_EQ(port.selectedPort(), 5);
  finish(Status::Ok());
  EXPECT_EQ(port.takeWritten(), "\x06");
  receive("\x07");
  advance(100);
  EXPECT_EQ(status(), "COM 5 found  VU1 is connect ");
  EXPECT_EQ(port.takeWritten(), kConnect);
  EXPECT_TRUE(op.boxes.empty());
}

TEST_F(OpeningTest, ChoiceByHandDuringTheSearchsOpeningLetsTheSearchGoOn) {
  port.existing = {1, 2};
  port.pendingOpen = {1};
  advance(1100);
  ASSERT_TRUE(port.opening());
  port.pendingOpen.clear();
  mnuCom_Click(tool, 2);
  EXPECT_EQ(port.takeWritten(), kConnect);
  EXPECT_TRUE(tool.timers.enabled(TimerId::Timer5));  // the next step selects the next number
  EXPECT_TRUE(tool.jobs.running(Job::kPortSearch));
}

TEST_F(ToolFixture, ReconnectOpensTheLostPortAgainAndSendsOnlyTheConnectRequest) {
  port.existing = {2};
  ReconnectLostPort(tool);  // nothing was lost: nothing happens
  EXPECT_TRUE(port.events.empty());

  mnuCom_Click(tool, 2);
  port.takeWritten();
  port.close();
  LinkLost(tool, "Connection reset by peer");
  EXPECT_EQ(tool.g.lostPort, 2);

  port.failOpen = {2};  // the adapter is not back yet: the port cannot be opened, still offered
  ReconnectLostPort(tool);
  EXPECT_EQ(job(Job::kPortOpen).outcome, Outcome::kPortError);
  EXPECT_EQ(tool.g.lostPort, 2);

  port.failOpen.clear();
  ReconnectLostPort(tool);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.takeWritten(), kConnect);
  EXPECT_EQ(status(), " Try to conect VU1 ");
  EXPECT_EQ(tool.g.lostPort, 0);
}

}  // namespace
}  // namespace vu1::test
