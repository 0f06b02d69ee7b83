#include "link/port_search.h"

#include <algorithm>

#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

const std::string kConnect("\x03\x40\x04");
const std::string kNotOpened =
    "kann nicht ge\xF6"
    "ffnet werden !";

class PortSearchTest : public ToolFixture {
 protected:
  // Runs the search tick by tick; the unit on port unitPort answers every probe at once.
  // Returns the number of ticks until the search ended (0 if it did not within 40).
  int runSearch(int unitPort) {
    advance(1000);  // Timer6 starts the search
    return stepSearch(unitPort);
  }
  // The same for a search that runs already.
  int stepSearch(int unitPort) {
    for (int tick = 1; tick <= 40; ++tick) {
      advance(100);
      const std::string probe = port.takeWritten();
      if (port.isOpen() && port.selectedPort() == unitPort && probe == "\x06") {
        receive("\x07");
      }
      if (!tool.timers.enabled(TimerId::Timer5)) return tick;
    }
    return 0;
  }
};

TEST_F(PortSearchTest, StartsOneSecondAfterLoad) {
  advance(999);
  EXPECT_EQ(status(), "- -");
  advance(1);
  EXPECT_EQ(status(), " Search COM Port ");
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer6));
  EXPECT_TRUE(tool.timers.enabled(TimerId::Timer5));
  EXPECT_EQ(tool.timers.interval(TimerId::Timer5), 100);
}

TEST_F(PortSearchTest, UnitOnCom1IsFoundAtTheSecondTick) {
  port.existing = {1, 2};
  advance(1100);
  EXPECT_EQ(port.takeWritten(), "\x06");
  EXPECT_EQ(tool.g.receiveMode, mode::kSearch);
  EXPECT_EQ(tool.form1.lblCOM, "COM 1");
  receive("\x07");
  EXPECT_EQ(status(), " Search COM Port ");  // mode 0: the answer only sets the flag
  advance(100);
  EXPECT_EQ(status(), "COM 1 found  VU1 is connect ");
  EXPECT_EQ(port.takeWritten(), kConnect);
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer5));
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer3));  // the search starts no time-out
  EXPECT_FALSE(files.exists("C:\\PLW.txt"));
  EXPECT_TRUE(tool.form1.mnuAutomatischChecked);
  EXPECT_EQ(job(Job::kPortSearch).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kPortSearch).port, 1);
  EXPECT_TRUE(tool.jobs.running(Job::kConnect));  // its request is out, its answer is not
  receive("\x09");
  EXPECT_EQ(status(), " TQ-1 is connect ");
  EXPECT_EQ(job(Job::kConnect).outcome, Outcome::kDone);
}

TEST_F(PortSearchTest, UnitBehindSixSilentPortsIsFound) {
  port.existing = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(runSearch(7), 8);
  EXPECT_EQ(status(), "COM 7 found  VU1 is connect ");
  EXPECT_EQ(port.selectedPort(), 7);
  EXPECT_TRUE(port.isOpen());
  // Every silent port was closed before the next number was selected, and probed once.
  for (int n = 1; n <= 7; ++n) {
    const auto select =
        std::find(port.events.begin(), port.events.end(), "select " + std::to_string(n));
    ASSERT_NE(select, port.events.end()) << n;
    if (n > 1) {
      EXPECT_EQ(*(select - 1), "close") << n;
    }
  }
  EXPECT_EQ(std::count(port.writes.begin(), port.writes.end(), "\x06"), 7);
}

TEST_F(PortSearchTest, NoPortsAtAll) {
  std::vector<std::string> shown;
  advance(1000);
  for (int tick = 0; tick < 30; ++tick) {
    advance(100);
    shown.push_back(tool.form1.lblCOM);
  }
  for (int n = 1; n < 30; ++n) EXPECT_EQ(shown[size_t(n - 1)], "COM " + std::to_string(n));
  EXPECT_EQ(shown.back(), "No COM");
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text, "No COM Port found !");
  EXPECT_EQ(op.boxes[0].flags, kMsgCritical);
  EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
  EXPECT_EQ(status(), " No COM Port found  !");
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer5));
  EXPECT_EQ(port.written, "");
  advance(5000);
  EXPECT_EQ(op.boxes.size(), 1u);
}

TEST_F(PortSearchTest, ExhaustedBoxComesAfterTheLastProbeAndLeavesItOpen) {
  port.existing = {30};
  std::string writtenAtBox;
  op.onBox = [&] { writtenAtBox = port.written; };
  EXPECT_EQ(runSearch(0), 30);
  EXPECT_EQ(writtenAtBox, "\x06");
  EXPECT_TRUE(port.isOpen());
  receive("\x07");  // too late: the search is over
  advance(200);
  EXPECT_EQ(status(), " No COM Port found  !");
}

TEST_F(PortSearchTest, ManualChoiceOfCom5) {
  port.existing = {5};
  mnuCom_Click(tool, 5);
  EXPECT_FALSE(tool.form1.mnuAutomatischChecked);
  for (int n = 1; n <= 14; ++n) EXPECT_EQ(tool.form1.mnuComChecked[size_t(n)], n == 5) << n;
  EXPECT_EQ(files.read("PLW.txt"), "COM Port : 5\r\n");
  EXPECT_EQ(status(), " Try to conect VU1 ");
  EXPECT_EQ(tool.form1.lblCOM, "COM 5");
  EXPECT_EQ(port.written, kConnect);
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  EXPECT_TRUE(tool.timers.enabled(TimerId::Timer3));
  EXPECT_EQ(tool.timers.interval(TimerId::Timer3), 500);
  EXPECT_TRUE(op.boxes.empty());

  mnuAutomatisch_Click(tool);
  EXPECT_TRUE(tool.form1.mnuAutomatischChecked);
  EXPECT_FALSE(tool.form1.mnuComChecked[5]);
  EXPECT_TRUE(port.isOpen());  // "Automatisch" does not touch the port
}

TEST_F(PortSearchTest, PortThatCannotBeOpenedByHand) {
  const struct {
    const char* name;
    std::set<int> existing, failOpen;
  } cases[] = {{"missing", {}, {}}, {"in_use", {9}, {9}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port.existing = c.existing;
    port.failOpen = c.failOpen;
    op.boxes.clear();
    tool.g.receiveMode = mode::kPrinter;
    mnuCom_Click(tool, 9);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text, "COM 9 " + kNotOpened);
    EXPECT_EQ(op.boxes[0].flags, kMsgCritical);
    EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
    EXPECT_FALSE(op.boxes[0].detail.empty());  // why it failed
    EXPECT_EQ(status(), "COM 9 " + kNotOpened + " ");
    EXPECT_EQ(tool.form1.lblCOM, "COM 9");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(tool.g.receiveMode, mode::kPrinter);
    EXPECT_FALSE(tool.timers.enabled(TimerId::Timer3));
    EXPECT_FALSE(files.exists("C:\\PLW.txt"));
  }
}

TEST_F(PortSearchTest, ManualChoiceClosesThePortOpenBefore) {
  port.existing = {3, 4};
  mnuCom_Click(tool, 3);
  mnuCom_Click(tool, 4);
  EXPECT_EQ(port.selectedPort(), 4);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(files.read("PLW.txt"), "COM Port : 4\r\n");
}

TEST_F(PortSearchTest, ManualChoiceWhileSearching) {
  port.existing = {1, 2, 3};
  advance(1100);  // first tick: COM1 probed
  EXPECT_EQ(tool.g.searchPort, 1);
  mnuCom_Click(tool, 2);  // the COM2 entry also moves the search on
  EXPECT_EQ(tool.g.searchPort, 2);
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  advance(100);
  EXPECT_EQ(tool.g.searchPort, 3);
  EXPECT_EQ(port.selectedPort(), 3);
  EXPECT_EQ(tool.form1.lblCOM, "COM 3");
  EXPECT_EQ(tool.g.receiveMode, mode::kSearch);

  mnuCom_Click(tool, 1);  // any other entry leaves searchPort alone
  EXPECT_EQ(tool.g.searchPort, 3);
}

// "Neu suchen" is the operator's request for the search the start made once: after a search
// that found nothing and an adapter plugged in, it finds the unit as the start's search would.
TEST_F(PortSearchTest, NeuSuchenRunsTheSearchAgain) {
  ASSERT_EQ(runSearch(0), 30);
  ASSERT_EQ(op.boxes.size(), 1u);
  port.existing = {4};  // the adapter plugged in
  advance(5000);
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer5));  // nothing searches by itself

  mnuNeuSuchen_Click(tool);
  EXPECT_EQ(status(), " Search COM Port ");
  EXPECT_TRUE(tool.jobs.running(Job::kPortSearch));
  EXPECT_EQ(stepSearch(4), 5);
  EXPECT_EQ(status(), "COM 4 found  VU1 is connect ");
  EXPECT_TRUE(port.written.ends_with("\x06" + kConnect)) << port.written;
  EXPECT_EQ(job(Job::kPortSearch).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kPortSearch).port, 4);
  // Like the start's search it leaves the marks and the port memory alone.
  EXPECT_TRUE(tool.form1.mnuAutomatischChecked);
  EXPECT_FALSE(files.exists("C:\\PLW.txt"));
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer6));
}

TEST_F(PortSearchTest, NeuSuchenStartsOverAndTheSearchAtStartStaysOne) {
  port.existing = {1, 2, 3};
  // Chosen before the start's search: it takes its place, and the start adds no second one.
  mnuNeuSuchen_Click(tool);
  const uint64_t started = job(Job::kPortSearch).seq;
  advance(300);
  EXPECT_EQ(tool.g.searchPort, 3);
  // Chosen while it runs: it starts over at COM1.
  mnuNeuSuchen_Click(tool);
  advance(100);
  EXPECT_EQ(tool.g.searchPort, 1);
  EXPECT_EQ(tool.form1.lblCOM, "COM 1");
  EXPECT_EQ(job(Job::kPortSearch).seq, started + 1);
  advance(5000);
  EXPECT_EQ(job(Job::kPortSearch).outcome, Outcome::kNoAnswer);  // nobody answered
  EXPECT_EQ(op.boxes.size(), 1u);
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer6));
}

TEST_F(PortSearchTest, FailedPortMemoryStillConnects) {
  port.existing = {5};
  files.failWrites = true;
  mnuCom_Click(tool, 5);
  EXPECT_EQ(port.written, kConnect);
  EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
  EXPECT_TRUE(tool.timers.enabled(TimerId::Timer3));
  EXPECT_FALSE(files.isOpen(tool.g.outFileNo));
}

TEST_F(PortSearchTest, OpenForExternalPcWritesNothing) {
  port.existing = {15};
  tool.g.receiveMode = mode::kIdle;
  OpenPortForExtPC(tool, 15);
  EXPECT_TRUE(tool.g.extPortOpen);
  EXPECT_EQ(tool.form1.lblCOM, "COM 15");
  EXPECT_EQ(port.written, "");
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_FALSE(files.exists("C:\\PLW.txt"));

  tool.form1.lblCOM = "kept";
  OpenPortForExtPC(tool, 16);
  EXPECT_FALSE(tool.g.extPortOpen);
  EXPECT_EQ(status(), "COM 16 " + kNotOpened + " ");
  EXPECT_EQ(tool.form1.lblCOM, "kept");
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace vu1::test
