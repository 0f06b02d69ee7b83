/*
 * Tests that play the tool on the slave side of a pseudo-terminal whose master end a simulated
 * unit serves from its own thread. Each test builds a Line, which starts the unit and opens its
 * device raw, then writes request bytes and checks the bytes read back or the lines the unit logs.
 * The cases cover answers, the tool reopening the device, printed reports arriving in order paced
 * and unpaced, and hang-ups, at once or after a set number of bytes.
 */
#include "sim/pty_simulator.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sim/line_test_support.h"
#include "sim/sim_report.h"

namespace vu1::sim {
namespace {

using test::kDeadline;
using test::LineEnds;
using test::LogRecorder;
using test::openRawDevice;
using test::readBytes;
using test::writeAll;

// A simulated unit and the tool's end of its line, open and raw.
struct Line {
  // When the unit cannot start, sim stays null and fd stays -1, so every test's ASSERT_GE on fd
  // ends it before sim is used.
  explicit Line(SimOptions options) {
    std::string error;
    sim = PtySimulator::start(options, log.fn(), &error);
    if (!sim) {
      ADD_FAILURE() << error;
      return;
    }
    fd = openRawDevice(sim->devicePath());
    EXPECT_GE(fd, 0) << sim->devicePath();
  }
  // The tool's end closes first, then sim's destructor stops and joins the unit's thread, and only
  // then is log destroyed.
  ~Line() {
    if (fd >= 0) ::close(fd);
  }

  LogRecorder log;  // declared first: it outlives the unit that logs into it
  std::unique_ptr<PtySimulator> sim;
  int fd = -1;
};

TEST(SimPty, AnswersThroughThePseudoTerminal) {
  Line line({.paced = false});
  ASSERT_GE(line.fd, 0);
  EXPECT_TRUE(line.sim->devicePath().starts_with("/dev/pts/")) << line.sim->devicePath();

  ASSERT_TRUE(writeAll(line.fd, "\x06"));
  EXPECT_EQ(readBytes(line.fd, 1), "\x07");
  // The connect request written one byte at a time, as the tool does.
  for (const char* byte : {"\x03", "@", "\x04"}) ASSERT_TRUE(writeAll(line.fd, byte));
  EXPECT_EQ(readBytes(line.fd, 1), "\x09");
  ASSERT_TRUE(writeAll(line.fd, "\x03\xA7\x04"));
  EXPECT_TRUE(line.log.waitFor("received 03 A7 04: lighting off"));

  // A clock command cut short holds the probe behind it until the line has been quiet a while.
  ASSERT_TRUE(writeAll(line.fd, "\x03\x25\x0E\x06"));
  EXPECT_EQ(readBytes(line.fd, 1), "\x07");
  EXPECT_TRUE(line.log.waitFor("incomplete frame dropped: 03 25 0E"));
}

TEST(SimPty, SurvivesTheToolClosingAndReopening) {
  Line line({.tq2 = true, .paced = false});
  ASSERT_GE(line.fd, 0);
  ASSERT_TRUE(writeAll(line.fd, "\x03@\x04"));
  EXPECT_EQ(readBytes(line.fd, 1), "\x01");
  ::close(line.fd);
  // While no slave side is open the master reads EIO and the unit looks again every 10 ms, so
  // reopening the same path is answered.
  line.fd = openRawDevice(line.sim->devicePath());
  ASSERT_GE(line.fd, 0);
  ASSERT_TRUE(writeAll(line.fd, "\x06"));
  EXPECT_EQ(readBytes(line.fd, 1), "\x07");
}

TEST(SimPty, PrintedReportsArriveByteForByteInOrder) {
  struct Case {
    const char* name;
    bool paced;
    std::string report;
  };
  // Unpaced, a report far larger than the pseudo-terminal's buffer forces partial writes.
  const Case cases[] = {
      {"paced", true, "Pr\374fbericht\r\n\x03\x06\x07\x09\xFF\r\n"},
      {"unpaced", false, generateReportBytes(300'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line line({.paced = c.paced});
    ASSERT_GE(line.fd, 0);
    line.sim->print(c.report);
    line.sim->printSample();
    const std::string expected = c.report + sampleReport();
    // readBytes gives up after kDeadline, so a lost or stuck byte shows up as a size mismatch, not
    // as a hang.
    const std::string got = readBytes(line.fd, expected.size());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                        got.begin();
  }
}

TEST(SimPty, HangUpEndsTheLine) {
  Line line({.paced = false});
  ASSERT_GE(line.fd, 0);
  ASSERT_TRUE(writeAll(line.fd, "\x06"));
  ASSERT_EQ(readBytes(line.fd, 1), "\x07");

  line.sim->hangUp();
  pollfd p{line.fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kDeadline).count())), 1);
  EXPECT_NE(p.revents & (POLLHUP | POLLERR | POLLIN), 0);
  char byte;
  const ssize_t n = ::read(line.fd, &byte, 1);
  // After the master closes, a read on the slave gives either end of file or EIO, so both are
  // accepted.
  EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << "read gave " << n << ", errno " << errno;
  EXPECT_TRUE(line.log.waitFor("hung up: line closed"));

  line.sim->printSample();  // nothing left to print on; must not fail
  EXPECT_TRUE(line.log.waitFor("line hung up: sample report not printed"));
}

TEST(SimPty, HangUpAfterSendsExactlyThatManyBytesThenEndsTheLine) {
  const std::string report = generateReportBytes(20'000);
  struct Case {
    const char* name;
    bool paced;
    bool fromStart;  // set in the options instead of asked for while running
    std::size_t after;
  };
  const Case cases[] = {{"unpaced, one byte", false, false, 1},
                        {"unpaced, beyond a pseudo-terminal's buffer", false, false, 9'999},
                        {"unpaced, from the start", false, true, 3'000},
                        {"paced", true, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A hangUpAfter of 0 in the options sets no budget, so only the fromStart cases start with
    // one.
    Line line({.paced = c.paced, .hangUpAfter = c.fromStart ? c.after : 0});
    ASSERT_GE(line.fd, 0);
    // takeRequests queues the report's output before it applies the budget, but nothing is written
    // until later in the loop, so the budget counts from the first byte of the report.
    if (!c.fromStart) line.sim->hangUpAfter(c.after);
    line.sim->print(report);
    std::string got;
    EXPECT_TRUE(LineEnds(line.fd, &got));
    EXPECT_EQ(got.size(), c.after);
    EXPECT_TRUE(got == report.substr(0, c.after));
    // The count is what was left in the output queue at closeLine: for the one-byte case, 20000 -
    // 1 = 19999 bytes not sent.
    EXPECT_TRUE(line.log.waitFor("hung up: line closed, " +
                                 std::to_string(report.size() - c.after) + " bytes not sent"));
  }
}

TEST(SimPty, HangUpAfterNoBytesHangsUpAtOnce) {
  Line line({.paced = false});
  ASSERT_GE(line.fd, 0);
  // With no output pending, takeRequests closes the line at once instead of draining.
  line.sim->hangUpAfter(0);
  std::string got;
  EXPECT_TRUE(LineEnds(line.fd, &got));
  EXPECT_EQ(got, "");
  EXPECT_TRUE(line.log.waitFor("hung up: line closed"));
}

}  // namespace
}  // namespace vu1::sim
