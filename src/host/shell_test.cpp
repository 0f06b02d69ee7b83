#include "host/shell.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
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

}  // namespace
}  // namespace vu1::gui
