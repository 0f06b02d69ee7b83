// What the command line writes to a terminal and to a pipe: a terminal (here a POSIX
// pseudo-terminal) gets the unit's control characters shown, a pipe gets them as they are.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "cli/cli_log.h"
#include "cli/cli_operator.h"
#include "cli/terminal_text.h"
#include "support/read_available.h"

namespace vu1::cli {
namespace {

// A pseudo-terminal and a pipe, each as a stream, with what reached the other end.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::pipe(pipeFds), 0);
    terminal = ::fdopen(slave, "w");
    pipe = ::fdopen(pipeFds[1], "w");
    ASSERT_TRUE(terminal && pipe);
  }
  void TearDown() override {
    std::fclose(terminal);
    std::fclose(pipe);
    ::close(master);
    ::close(pipeFds[0]);
  }
  int master = -1;
  int slave = -1;
  int pipeFds[2] = {-1, -1};
  std::FILE* terminal = nullptr;
  std::FILE* pipe = nullptr;
};

TEST_F(Streams, OnlyATerminalGetsTheEscapedText) {
  EXPECT_EQ(ForStream(terminal, "a\x1B[2Jb"), "a<ESC>[2Jb");
  EXPECT_EQ(ForStream(pipe, "a\x1B[2Jb"), "a\x1B[2Jb");
}

// The tool's log and its message boxes quote what the unit sent (Windows-1252 in the core).
TEST_F(Streams, VerboseLogsAndMessagesQuoteTheUnitHarmlessly) {
  CliLog onTerminal(terminal, true);
  CliLog onPipe(pipe, true);
  onTerminal.line(
      "line received: \x1B]0;owned\x07 \x9B"
      "2J");
  onPipe.line("line received: \x1B]0;owned\x07");
  std::fflush(pipe);
  // The terminal turns the line feed into CR LF.
  EXPECT_EQ(vu1::test::ReadAvailable(master, 100),
            "vu1ctl: log: line received: <ESC>]0;owned<BEL> \xE2\x80\xBA"
            "2J\r\n");
  EXPECT_EQ(vu1::test::ReadAvailable(pipeFds[0], 100),
            "vu1ctl: log: line received: \x1B]0;owned\x07\n");

  CliOperator op(terminal);
  op.msgBox("VU1 is not connected\x1B[2J", 16, "VU1 Tool", "\x1B[H");
  EXPECT_EQ(vu1::test::ReadAvailable(master, 100),
            "vu1ctl: the tool says \"VU1 is not connected<ESC>[2J\": <ESC>[H\r\n");
}

}  // namespace
}  // namespace vu1::cli
