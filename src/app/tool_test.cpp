/*
 * Checks the tool's state right after load, what bytes received before any command do, the status
 * text on a key press, and closing the window while a download and a print job run.
 */
#include "app/tool.h"

#include "support/tool_fixture.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

using ToolTest = ToolFixture;

TEST_F(ToolTest, LoadLeavesTheStartState) {
  EXPECT_EQ(tool.g.receiveMode, mode::kPrinter);
  EXPECT_FALSE(tool.g.captureOpen);
  EXPECT_EQ(tool.form1.txtOrt, "Keine Ortsangabe");
  EXPECT_EQ(tool.form1.lblAdress, " Adresse : 1");
  EXPECT_EQ(tool.form1.lblStatus, "- -");
  EXPECT_EQ(tool.form1.lblCOM, "- -");
  EXPECT_TRUE(tool.form1.mnuAutomatischChecked);
  const Grid& grid = tool.form1.MSFlexGrid1;
  ASSERT_EQ(grid.rows, 1000);
  ASSERT_EQ(grid.cols, 2);
  EXPECT_EQ(grid.cell(0, 0), "Adresse");
  EXPECT_EQ(grid.cell(0, 1), "Ortsangabe");
  EXPECT_EQ(grid.cell(7, 0), "007");
  EXPECT_EQ(grid.cell(999, 0), "999");
  EXPECT_EQ(grid.cell(2, 1), " Keine Ortsangabe ");
  EXPECT_EQ(grid.cell(1, 1), "Keine Ortsangabe");  // the current cell gets the trimmed text
  const struct {
    TimerId id;
    int interval;
    bool enabled;
  } timers[] = {{TimerId::TimeOut, 500, false},
                {TimerId::Timer2, 0, false},
                {TimerId::Timer3, 100, false},
                {TimerId::Timer5, 2000, false},
                {TimerId::Timer6, 1000, true}};
  // Timer6 is the only one of these running after load; the others have their intervals set but
  // are disabled.
  for (const auto& t : timers) {
    EXPECT_EQ(tool.timers.interval(t.id), t.interval);
    EXPECT_EQ(tool.timers.enabled(t.id), t.enabled);
  }
  // The two buttons whose one flag starts off: here the visible one, so no dead button shows.
  EXPECT_FALSE(tool.form1.Command1.visible);
  EXPECT_FALSE(tool.form1.cmdUnconnect.visible);
}

TEST_F(ToolTest, CharactersBeforeAnyCommandGoToThePrinter) {
  receive("\x09hello");
  EXPECT_EQ(tool.g.printerLine, "\x09hello");
  EXPECT_EQ(tool.form1.lblStatus, "- -");
}

// Three different key codes are tried, and each must replace whatever status text was there with
// the same " Test ".
TEST_F(ToolTest, EveryKeyDownShowsTest) {
  for (int key : {0x41, 0x7B, 0x0D}) {
    tool.form1.lblStatus = "x";
    Form_KeyDown(tool, key, 0);
    EXPECT_EQ(tool.form1.lblStatus, " Test ");
  }
}

// Closing must end the open capture line, so "part" gains its CR LF. It must also close every file
// and the port, and end the running download as cancelled with the one record it took.
TEST_F(ToolTest, UnloadKeepsEveryByteEndsEveryJobAndReleasesThePort) {
  openPort(1);
  receive("line one\rpart");
  const std::string capture = tool.g.captureFileName;
  cmdUploadOrtstexte_Click(tool);  // a download under way when the window closes
  receive("\x05Halle 1\r");
  Form_Unload(tool);
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(files.anyOpen());
  EXPECT_EQ(files.read(capture.substr(3)), "line one\r\npart\r\n");
  const JobReport& download = tool.jobs.latest(Job::kTextsDownload);
  EXPECT_EQ(download.outcome, Outcome::kCancelled);
  EXPECT_EQ(download.why, "the program ended");
  // Only "Halle 1" arrived after the download began, so its count is 1.
  EXPECT_EQ(download.count, 1);
  // The print job that the first line began ends done, not cancelled like the download.
  EXPECT_EQ(tool.jobs.latest(Job::kPrintJob).outcome, Outcome::kDone);
}

}  // namespace
}  // namespace vu1::test
