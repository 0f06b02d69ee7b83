/*
 * Drives the service buttons against a fixture with port 1 open. Each test reads back exactly what
 * was written, and checks the status line, the message boxes shown and the job log. The framed
 * commands are tried in each receive mode, to show that they send their bytes and leave the mode,
 * status and boxes unchanged. The factory settings button is driven once with each answer. The
 * clock command is checked for chosen PC times and for years the unit cannot take.
 */
#include "service/service_commands.h"

#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

class ServiceCommandsTest : public ToolFixture {
 protected:
  ServiceCommandsTest() { openPort(1); }
};

TEST_F(ServiceCommandsTest, FramedCommandsInEveryModeChangeNothingElse) {
  const struct {
    const char* name;
    void (*click)(Tool&);
    std::string bytes;
  } cases[] = {
      {"light_on", cmdLichtOn_Click, "\x03\x21\x04"},
      {"light_off", cmdLichtOff_Click, "\x03\xA7\x04"},
      {"factory_settings", SendFactorySettings, "\x03\x24\x04"},
  };
  // The mode is set again before every click, so a change made by one command is caught by the
  // check right after it and does not carry into the next case.
  for (int32_t m : {mode::kSearch, mode::kConnect, mode::kPrinter, mode::kTestBookEntry}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(m));
      tool.g.receiveMode = m;
      // A marker in the status line reveals any write to it that the click makes.
      status() = "unchanged";
      c.click(tool);
      EXPECT_EQ(port.takeWritten(), c.bytes);
      EXPECT_EQ(tool.g.receiveMode, m);
      EXPECT_EQ(status(), "unchanged");
      EXPECT_TRUE(op.boxes.empty());
    }
  }
}

TEST_F(ServiceCommandsTest, FactorySettingsAskFirstAndCancelSendsNothing) {
  const struct {
    int answer;
    std::string bytes;
  } cases[] = {{kAnswerCancel, ""}, {kAnswerOk, "\x03\x24\x04"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    op.boxes.clear();
    // One queued answer, for the single box the click is expected to show.
    op.answers = {c.answer};
    // The job sequence before the click; a reported job moves it, and the last check expects that
    // only when bytes were sent.
    const uint64_t reports = tool.jobs.lastSeq();
    cmdWerseinstellungen_Click(tool);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text,
              "Der VU1 wird auf Werkseinstellungen zur\xFC"
              "ckgesetzt.\r\nDas kann nicht r\xFC"
              "ckg\xE4ngig gemacht werden. Fortfahren?");
    EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);  // "Abbrechen" preselected
    EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
    EXPECT_EQ(port.takeWritten(), c.bytes);
    // Cancelled, the command never started: no job to report.
    EXPECT_EQ(tool.jobs.lastSeq() != reports, !c.bytes.empty());
  }
}

TEST_F(ServiceCommandsTest, ClockCommandBytes) {
  const struct {
    int y, mo, d, h, mi, s;
    std::string bytes;
  } cases[] = {
      {2012, 10, 3, 14, 5, 9, std::string("\x03\x25\x0E\x05\x09\x03\x0A\x0C\x02\x25\x04", 11)},
      {2012, 1, 1, 0, 0, 0, std::string("\x03\x25\x00\x00\x00\x01\x01\x0C\x06\x25\x04", 11)},
      {2011, 12, 31, 23, 59, 59, std::string("\x03\x25\x17\x3B\x3B\x1F\x0C\x0B\x05\x25\x04", 11)},
      {2255, 12, 31, 3, 37, 4, std::string("\x03\x25\x03\x25\x04\x1F\x0C\xFF\x0\x25\x04", 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d));
    clock.setLocal(c.y, c.mo, c.d, c.h, c.mi, c.s);
    tool.g.receiveMode = mode::kConnect;
    status() = "unchanged";
    cmdUhrzeit_Click(tool);
    EXPECT_EQ(port.takeWritten(), c.bytes);
    // The count of write calls must be a multiple of eleven, because each byte of the clock
    // command is written by its own call.
    EXPECT_EQ(port.writes.size() % 11, 0u);  // one write per byte
    EXPECT_EQ(tool.g.receiveMode, mode::kConnect);
    EXPECT_EQ(status(), "unchanged");
  }
}

TEST_F(ServiceCommandsTest, YearOutsideTheUnitsRangeSendsNothing) {
  // The years just below and just above the range the year byte can hold.
  for (int year : {1999, 2256}) {
    clock.setLocal(year, 6, 1, 12, 0, 0);
    cmdUhrzeit_Click(tool);
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_EQ(status(),
              " PC year " + std::to_string(year) + " outside 2000 to 2255, clock not set ");
  }
}

}  // namespace
}  // namespace vu1::test
