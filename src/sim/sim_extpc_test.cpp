/*
 * Tests the external PC commands through a SimUnit fed bytes with receive. Each case checks the
 * bytes written out, the one log line and that no frame is left open. The other tests check the
 * default result codes, how a long fault list is cut short, and how a wrong second letter or a
 * lone letter is dropped so that the bytes after it still work.
 */
#include "sim/sim_extpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vu1::sim {
namespace {

using namespace std::string_literals;

// log is declared before unit, so it is constructed before the unit whose logging lambda appends
// to it.
struct LoggedUnit {
  explicit LoggedUnit(SimOptions options = {})
      : unit(std::move(options), [this](std::string_view line) { log.emplace_back(line); }) {}
  std::vector<std::string> log;
  SimUnit unit;
};

TEST(SimExtPc, AnswersTheFourCommands) {
  const SimOptions standard{};
  SimOptions configured;
  configured.extConnect = "n";
  configured.extStatus = "2";
  configured.extCheck = "12";
  // Only 'A' means no fault, so both 'B' and '@' are listed, as 42 and 40 at addresses 002 and
  // 003.
  configured.extResults = "AB@";
  // A silent unit writes nothing out, and its log says so in place of the answered bytes.
  const SimOptions silent{.silent = true};
  const struct {
    const char* name;
    // A reference to one of the three named SimOptions above, which outlive the loop.
    const SimOptions& options;
    std::string command;
    std::string output;
    std::string log;
  } cases[] = {
      {"connect", standard, "CE", "u",
       "received 43 45: external PC connect, answered 75 (connected)"},
      {"status", standard, "GS", "0",
       "received 47 53: external PC get status, answered 30 (ready)"},
      {"check", standard, "SC", "0",
       "received 53 43: external PC start check, answered 30 (check started)"},
      {"result", standard, "GR", defaultExtResults(),
       "received 47 52: external PC get result, answered 999 result codes, faults at 007 42, "
       "042 44, 128 46, 500 49, 999 4E"},
      {"not_connected", configured, "CE", "n",
       "received 43 45: external PC connect, answered 6E (not connected)"},
      {"busy", configured, "GS", "2", "received 47 53: external PC get status, answered 32 (busy)"},
      {"check_error", configured, "SC", "12",
       "received 53 43: external PC start check, answered 31 32 (error)"},
      {"short_result", configured, "GR", "AB@",
       "received 47 52: external PC get result, answered 3 result codes, faults at 002 42, 003 40"},
      {"silent_connect", silent, "CE", "",
       "received 43 45: external PC connect, not answered (silent)"},
      {"silent_result", silent, "GR", "",
       "received 47 52: external PC get result, not answered (silent)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedUnit u(c.options);
    u.unit.receive(c.command);
    EXPECT_EQ(u.unit.takeOutput(), c.output);
    EXPECT_EQ(u.log, std::vector<std::string>{c.log});
    // The two letters were consumed whole, so no frame is left waiting for more bytes.
    EXPECT_FALSE(u.unit.frameOpen());
  }
}

TEST(SimExtPc, DefaultResultsReportAFewFaults) {
  const std::string codes = defaultExtResults();
  ASSERT_EQ(codes.size(), 999u);
  // 999 addresses minus the five faulty ones leaves 994 codes of 'A'.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 'A'), 994);
  EXPECT_EQ(codes[6], 'B');
  EXPECT_EQ(codes[998], 'N');
  EXPECT_EQ(extResultsOf(SimOptions{}), codes);
}

TEST(SimExtPc, ManyFaultsAreSummedUpInTheLog) {
  SimOptions options;
  options.extResults = std::string(999, 'B');
  LoggedUnit u(options);
  u.unit.receive("GR");
  ASSERT_EQ(u.log.size(), 1u);
  // Each 'B' is shown as 42; only the first ten addresses are listed.
  EXPECT_NE(u.log[0].find("faults at 001 42, 002 42"), std::string::npos) << u.log[0];
  EXPECT_NE(u.log[0].find("010 42 and 989 more"), std::string::npos) << u.log[0];
}

TEST(SimExtPc, AWrongSecondLetterBreaksTheFrame) {
  for (const std::string& bad : {"CX"s, "GE"s, "SS"s, "G\x04"s}) {
    SCOPED_TRACE(bad);
    LoggedUnit u;
    // The probe byte after the bad pair shows that the unit resynchronised and answers it with 07.
    u.unit.receive(bad + "\x06");
    EXPECT_EQ(u.unit.takeOutput(), "\x07") << "the probe after it is answered";
    // rfind with position 0 returns 0 only when the log line starts with the given text.
    EXPECT_EQ(u.log.front().rfind("malformed frame dropped: ", 0), 0u) << u.log.front();
  }
  // "SGS": the S gives way, and the G that follows starts a Get Status of its own.
  LoggedUnit u;
  // The S is broken by the G after it; the unit then reads "GS" and answers its default status
  // "0".
  u.unit.receive("SGS");
  EXPECT_EQ(u.unit.takeOutput(), "0");
  // A lone letter is given up when the line falls quiet.
  LoggedUnit lone;
  lone.unit.receive("C");
  ASSERT_TRUE(lone.unit.frameOpen());
  // lineQuiet gives up the open frame and logs its bytes in hex, so 'C' appears as 43.
  lone.unit.lineQuiet();
  EXPECT_EQ(lone.log, std::vector<std::string>{"incomplete frame dropped: 43"});
}

}  // namespace
}  // namespace vu1::sim
