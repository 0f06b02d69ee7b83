/*
 * Checks the four command buttons, the external PC window's port menu and its close handler
 * against the fixture's fake port, operator and files. Each button is tried from the kCommands
 * table with the receive mode it must set and the separate writes it must make. openExtPort opens
 * a port through Form3_mnuCom_Click, so extPortOpen is set, and then clears the port's recorded
 * events before the test proper.
 */
#include "extpc/ext_pc_commands.h"

#include "link/port_search.h"
#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

using Handler = void (*)(Tool&);

// One button: its handler, the receive mode it must set, and the writes it must send, one string
// per write call.
struct Command {
  const char* name;
  Handler click;
  int32_t mode;
  std::vector<std::string> writes;
};

const Command kCommands[] = {
    {"connect", btConnect_Click, mode::kExtConnect, {"C", "E"}},
    {"get_status", btGetStatus_Click, mode::kExtStatus, {"G", "S"}},
    {"get_result", btGetResult_Click, mode::kExtResult, {"G", "R"}},
    {"start_check", btstartCheck_Click, mode::kExtStartCheck, {"S", "C"}},
};

class ExtPcCommandsTest : public ToolFixture {
 protected:
  // COM n opened through the external PC window's own menu.
  void openExtPort(int n) {
    // The fake port opens only the numbers listed in existing, so the number is added before the
    // menu click.
    port.existing.insert(n);
    Form3_mnuCom_Click(tool, n);
    ASSERT_TRUE(tool.g.extPortOpen);
    port.events.clear();
  }
};

TEST_F(ExtPcCommandsTest, WithoutTheWindowsOwnPortNothingIsSent) {
  openPort(1);  // the main window's port is open, but not through this window's menu
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    op.boxes.clear();
    // A mode none of the buttons sets, so an unchanged mode afterwards shows that the click left
    // it alone.
    tool.g.receiveMode = mode::kConnect;
    c.click(tool);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text, " COM Port is not open ! ");
    EXPECT_EQ(op.boxes[0].flags, kMsgCritical);
    EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
    EXPECT_EQ(tool.form3.lblStatus1, "- -");
  }
}

TEST_F(ExtPcCommandsTest, EachCommandSetsItsModeAndWritesItsTwoCharacters) {
  openExtPort(3);
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    port.writes.clear();
    tool.form3.lblStatus1 = "- -";
    // kPrinter is set before each click, so the mode checked afterwards is the one this button
    // set.
    tool.g.receiveMode = mode::kPrinter;
    c.click(tool);
    EXPECT_EQ(port.writes, c.writes);  // one write per character
    EXPECT_EQ(tool.g.receiveMode, c.mode);
    // Only Start Check writes lblStatus1 before sending; the other buttons leave the value reset
    // above.
    EXPECT_EQ(tool.form3.lblStatus1, c.mode == mode::kExtStartCheck ? " Start Check" : "- -");
    EXPECT_TRUE(op.boxes.empty());
  }
}

TEST_F(ExtPcCommandsTest, GetResultStartsTheCollectionAtTheFirstElement) {
  openExtPort(1);
  // Seven characters in printer mode leave rxIndex at 7, the count Get Result must discard.
  receive("printed");  // the printer emulator counts in rxIndex
  ASSERT_EQ(tool.g.rxIndex, 7);
  btGetResult_Click(tool);
  EXPECT_EQ(tool.g.rxIndex, 0);
}

TEST_F(ExtPcCommandsTest, AWriteThatFailsIsShownInTheWindow) {
  openExtPort(2);
  port.close();  // lost after it was chosen; extPortOpen still says open
  btConnect_Click(tool);
  // The closed port gives the kNotOpen text; the mode was set before the write and stays set.
  EXPECT_EQ(tool.form3.lblStatus1, " No COM port open, nothing sent ");
  EXPECT_EQ(log.lines.back(), "external PC command not sent: no COM port open, nothing sent");
  EXPECT_EQ(tool.g.receiveMode, mode::kExtConnect);
}

TEST_F(ExtPcCommandsTest, PortMenuOpensThePortForThisWindowOnly) {
  port.existing = {5, 15};
  mnuCom_Click(tool, 5);  // the main window's choice, with its connect request
  port.written.clear();
  tool.g.receiveMode = mode::kIdle;

  Form3_mnuCom_Click(tool, 15);
  // A choice in this window clears the main window's marks, the automatic entry included.
  EXPECT_FALSE(tool.form1.mnuAutomatischChecked);
  for (int n = 1; n <= 14; ++n) EXPECT_FALSE(tool.form1.mnuComChecked[size_t(n)]) << n;
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(tool.form3.mnuComChecked[size_t(n)], n == 15) << n;
  EXPECT_TRUE(tool.g.extPortOpen);
  EXPECT_EQ(port.selectedPort(), 15);
  EXPECT_EQ(tool.form1.lblCOM, "COM 15");
  EXPECT_EQ(port.written, "");
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  // PLW.txt still holds the main window's choice of COM 5; this menu does not rewrite it.
  EXPECT_EQ(files.read("PLW.txt"), "COM Port : 5\r\n");  // not written again

  // Another entry takes the mark; a port that does not open is reported and marked all the same.
  Form3_mnuCom_Click(tool, 9);
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(tool.form3.mnuComChecked[size_t(n)], n == 9) << n;
  EXPECT_FALSE(tool.g.extPortOpen);
  ASSERT_EQ(op.boxes.size(), 1u);
  // The box raised when COM 9 cannot be opened, the only box of the test.
  EXPECT_EQ(op.boxes[0].text,
            "COM 9 kann nicht ge\xF6"
            "ffnet werden !");
  EXPECT_FALSE(port.isOpen());

  // Entries run from 1 to 15, so 16 returns at once: the mark on 9 stays and no box is added.
  Form3_mnuCom_Click(tool, 16);  // no such entry
  EXPECT_TRUE(tool.form3.mnuComChecked[9]);
  EXPECT_EQ(op.boxes.size(), 1u);
}

TEST_F(ExtPcCommandsTest, ClosingTheWindowDiscardsItsContentOnly) {
  openExtPort(4);
  tool.form3.window.show();
  btGetStatus_Click(tool);
  tool.form3.lblStatus1 = "VU1 is ready";
  tool.form3.setRtfVU1("% Name : C:\\VU1_Result.txt\r\n");
  const uint64_t revision = tool.form3.rtfVU1Revision;

  // Unload empties the window while the port, extPortOpen and kExtStatus stay, as the checks below
  // confirm.
  Form3_Unload(tool);
  EXPECT_FALSE(tool.form3.window.visible);
  EXPECT_EQ(tool.form3.lblStatus1, "- -");
  EXPECT_EQ(tool.form3.rtfVU1, "");
  // A higher revision is what makes the shell redraw the box, now empty.
  EXPECT_GT(tool.form3.rtfVU1Revision, revision);
  EXPECT_FALSE(tool.form3.mnuComChecked[4]);
  EXPECT_TRUE(tool.g.extPortOpen);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(tool.g.receiveMode, mode::kExtStatus);
}

}  // namespace
}  // namespace vu1::test
