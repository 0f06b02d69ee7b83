#include "host/shell.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "gui/gui_test_support.h"
#include "link/commands.h"
#include "link/port_search.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

using test::RunEventsFor;

class ShellTest : public vu1::test::ToolFixture {
 protected:
  std::string captureText() const {
    return tool.g.captureFileName.empty() ? std::string()
                                          : files.read(tool.g.captureFileName.substr(3));
  }

  host::Shell shell{tool, nullptr};
};

TEST_F(ShellTest, InputsArrivingDuringAnInputRunAfterItInArrivalOrder) {
  std::vector<std::string> order;
  QSignalSpy changed(&shell, &host::Shell::changed);
  shell.deliver([&](Tool&) {
    shell.deliver([&](Tool&) { order.push_back("second"); });
    shell.deliver([&](Tool&) { order.push_back("third"); });
    EXPECT_TRUE(shell.busy());
    order.push_back("first done");
  });
  EXPECT_EQ(order, (std::vector<std::string>{"first done", "second", "third"}));
  EXPECT_FALSE(shell.busy());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShellTest, OneTimerFollowsTheCoresNextDueTimer) {
  // After loading only Timer6 runs: due one second on.
  ASSERT_TRUE(shell.timer().isActive());
  EXPECT_GT(shell.timer().remainingTime(), 500);
  EXPECT_LE(shell.timer().remainingTime(), 1000);

  openPort(1);
  shell.deliver(cmdConnect_Click);  // the 500 ms connect time-out is now the nearest
  EXPECT_LE(shell.timer().remainingTime(), 500);

  // Once the time-out is due the timer fires at once and the core runs it.
  clock.setMs(clock.monotonicMs() + 500);
  shell.deliver([](Tool&) {});
  EXPECT_TRUE(
      test::Eventually([&] { return tool.form1.lblStatus; }, std::string("VU1 is not connect ! ")));
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer3));
  EXPECT_TRUE(shell.timer().isActive());  // for Timer6 again, half a second away
  EXPECT_LE(shell.timer().remainingTime(), 500);

  shell.deliver([](Tool& t) { t.timers.setEnabled(TimerId::Timer6, false); });
  EXPECT_FALSE(shell.timer().isActive());
}

TEST_F(ShellTest, ATimerDueWhileAHandlerWaitsInADialogRunsAfterIt) {
  clock.setMs(clock.monotonicMs() + 1000);  // Timer6, the start of the port search, is due
  shell.deliver([](Tool&) {});              // so the shell's timer is armed to fire at once
  std::string statusInBox;
  bool timerFiredInBox = false;
  op.onBox = [&] {
    RunEventsFor(50);  // the dialog's event loop: the shell's timer fires here
    timerFiredInBox = !shell.timer().isActive();
    statusInBox = tool.form1.lblStatus;
  };
  shell.deliver([](Tool& t) { mnuCom_Click(t, 3); });  // COM3 does not exist: a box

  EXPECT_TRUE(timerFiredInBox);
  EXPECT_EQ(statusInBox, "- -");
  // The port menu's handler ended with its own text; the search started after it.
  EXPECT_EQ(tool.form1.lblStatus, " Search COM Port ");
  EXPECT_TRUE(tool.timers.enabled(TimerId::Timer5));
}

// A box stays open while the unit prints: the shell holds a bounded number of bytes, asks the
// source to keep the rest, and when the box closes every byte runs, in line order, before the
// shell returns to the event loop (and so before anything the operator does next).
TEST_F(ShellTest, BytesArrivingDuringABoxAreHeldWithinTheBoundAndAllRunInOrderAfterIt) {
  skipPortSearch();
  constexpr size_t kLimit = 100, kChunk = 7;
  shell.setHeldInputLimit(kLimit);
  QByteArray line;  // the unit's printout: 60 numbered lines
  for (int n = 0; n < 60; ++n) line += QByteArray("L") + QByteArray::number(n + 100) + '\r';

  // The source: hands over chunks until it is told to keep them, and what it kept when told.
  qsizetype sent = 0;
  bool held = false;
  size_t mostHeld = 0;
  const auto send = [&](qsizetype upTo) {
    while (!held && sent < upTo) {
      const QByteArray chunk = line.mid(sent, std::min<qsizetype>(kChunk, upTo - sent));
      sent += chunk.size();
      shell.receive(chunk);
      mostHeld = std::max(mostHeld, shell.heldBytes());
    }
  };
  std::vector<bool> holds;
  QObject::connect(&shell, &host::Shell::holdInput, [&](bool hold) {
    holds.push_back(hold);
    held = hold;
    if (!hold) send(line.size());
  });

  std::string seenByLaterInput;
  op.onBox = [&] {
    send(50);  // a received chunk, then an input (a timer, say) in the middle of the box
    shell.deliver([&](Tool&) { seenByLaterInput = captureText(); });
    send(line.size());  // more than the bound: the source is asked to keep the rest
    EXPECT_TRUE(held);
    EXPECT_LT(sent, line.size());
    EXPECT_TRUE(captureText().empty());  // nothing ran inside the box
  };
  shell.deliver([](Tool& t) { t.op.msgBox("busy", kMsgCritical, kAppTitle); });

  // Told to keep and to hand over in turn (the rest is more than the bound again), ending free.
  ASSERT_GE(holds.size(), 2u);
  for (size_t i = 0; i < holds.size(); ++i) EXPECT_EQ(holds[i], i % 2 == 0) << i;
  EXPECT_FALSE(holds.back());
  EXPECT_LE(mostHeld, kLimit + kChunk - 1);
  EXPECT_EQ(shell.heldBytes(), 0u);
  EXPECT_EQ(sent, line.size());
  std::string expected = line.toStdString();
  for (size_t at = 0; (at = expected.find('\r', at)) != std::string::npos; at += 2) {
    expected.insert(at + 1, "\n");
  }
  EXPECT_EQ(captureText(), expected);  // every byte, in line order
  // The input given in the box ran after the bytes before it and before those after it.
  EXPECT_EQ(seenByLaterInput, expected.substr(0, 10 * 6));  // 50 bytes: lines L100 to L109
}

}  // namespace
}  // namespace vu1::gui
