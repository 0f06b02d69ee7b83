// Runs the vu1-sim program as an operator would and talks to it through its link.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/line_test_support.h"
#include "sim/sim_extpc.h"
#include "sim/sim_report.h"

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace vu1::sim {
namespace {

using namespace std::string_literals;
using test::kDeadline;
using test::openRawDevice;
using test::readBytes;
using test::writeAll;

// The build-defined path wins. Otherwise vu1-sim is looked for next to the test binary, as
// /proc/self/exe names it.
std::string simPath() {
#ifdef VU1_SIM_PATH
  return VU1_SIM_PATH;
#else
  char self[4096];
  // readlink does not add a NUL; one byte is kept spare and the length n is used instead.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vu1-sim";
  std::string path(self, static_cast<std::size_t>(n));
  // rfind + 1 keeps the slash. For example, /build/sim_test gives /build/vu1-sim.
  return path.substr(0, path.rfind('/') + 1) + "vu1-sim";
#endif
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Polls `done` every few milliseconds until it holds or the deadline passes.
template <typename Predicate>
bool eventually(Predicate done) {
  // kDeadline comes from the shared line-test support, so every wait in these tests has the same
  // bound.
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A vu1-sim process with its stdin on a pipe and stdout and stderr in a file.
class SimProcess {
 public:
  // The child's stdin is the read end of a pipe. Its stdout is outputPath, truncated, and stderr
  // is a copy of that stdout, so the log and usage errors end up in one file.
  SimProcess(const std::vector<std::string>& args, const std::string& outputPath) {
    int fds[2];
    // O_CLOEXEC keeps the write end out of the child; otherwise closeStdin would never give it end
    // of file. dup2 onto fd 0 clears the flag there.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string program = simPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawn, not posix_spawnp, so the path is used as given with no PATH search.
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // The parent keeps only the write end, which send and closeStdin use.
    stdin_ = fds[1];
  }

  ~SimProcess() {
    closeStdin();
    // A child already reaped by exitStatus is not killed. One still running is killed and reaped,
    // so no test leaves a process behind.
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  bool send(std::string_view text) { return writeAll(stdin_, text); }
  void closeStdin() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }
  void signal(int number) { ::kill(pid_, number); }

  // The exit status once the process has ended, or nothing when it is still running at the
  // deadline.
  std::optional<int> exitStatus() {
    eventually([&] {
      int raw = 0;
      // WNOHANG keeps the poll from blocking. The first successful reap stores the raw status.
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = raw;
      return status_.has_value();
    });
    if (!status_) return std::nullopt;
    // Shell convention: a child ended by SIGKILL (9) reports 137.
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::optional<int> status_;
};

class SimMain : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::access(simPath().c_str(), X_OK), 0) << simPath() << " is not built";
    // mkdtemp fills in the X's in place and creates the directory, so each test gets its own.
    char dir[] = "/tmp/vu1-sim-main-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // Names that were never created fail unlink quietly.
    for (const char* name : {"ttyVU1", "out.txt", "bericht.txt"}) {
      ::unlink((dir_ + "/" + name).c_str());
    }
    ::rmdir(dir_.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

std::string linkTarget(const std::string& link) {
  char target[4096];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  // Empty when the link is missing or is not a symbolic link, which the tests use as "link gone".
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

TEST_F(SimMain, ServesTheLinkUntilTerminated) {
  const std::string link = path("ttyVU1");
  // A dangling link left in place beforehand, to check that the program replaces it.
  ASSERT_EQ(::symlink("/dev/pts/stale-from-an-old-run", link.c_str()), 0);
  // Two LF-ended lines with a byte above 0x7F. The printout must pass that byte unchanged and turn
  // each LF into CR LF.
  std::ofstream(path("bericht.txt"), std::ios::binary) << "Zeile 1\nK\374hlraum\n";

  SimProcess sim({"--link", link, "--unpaced"}, path("out.txt"));
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(eventually([&] {
    return linkTarget(link).starts_with("/dev/pts/") &&
           linkTarget(link) != "/dev/pts/stale-from-an-old-run";
  })) << "the stale link is replaced\n"
      << readFile(path("out.txt"));

  const int fd = openRawDevice(link);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeAll(fd, "\x06"));
  // The log line checked below names this exchange as the search probe answered with 07.
  EXPECT_EQ(readBytes(fd, 1), "\x07");

  ASSERT_TRUE(sim.send("print\n"));
  const std::string sample = sampleReport();
  EXPECT_EQ(readBytes(fd, sample.size()), sample);

  ASSERT_TRUE(sim.send("print " + path("bericht.txt") + "\n"));
  // 8 + 9 file bytes plus one CR per line give 19.
  EXPECT_EQ(readBytes(fd, 19), "Zeile 1\r\nK\374hlraum\r\n");

  // With stdin at its end the program goes on serving the line and its signals.
  sim.closeStdin();
  // Written after stdin is closed, to show that the line is still served.
  ASSERT_TRUE(writeAll(fd, "\x03@\x04"));
  EXPECT_EQ(readBytes(fd, 1), "\x09");
  // The signal path prints the built-in sample, as the print command did.
  sim.signal(SIGUSR1);
  EXPECT_EQ(readBytes(fd, sample.size()), sample);

  sim.signal(SIGTERM);
  EXPECT_EQ(sim.exitStatus(), 0);
  struct stat st {};
  // lstat fails once the program has removed the link on SIGTERM.
  EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link is removed";
  ::close(fd);

  const std::string log = readFile(path("out.txt"));
  for (const char* text :
       {"received 06: search probe, answered 07", "received 03 40 04: connect request, answered 09",
        "printing sample report", "terminated"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
}

TEST_F(SimMain, AnswersTheExternalPcCommandsAsToldOnTheCommandLine) {
  const std::string link = path("ttyVU1");
  SimProcess sim({"--link", link, "--unpaced", "--ext-connect", "n", "--ext-status", "3",
                  "--ext-check", "12", "--ext-result", "5=C", "--ext-result", "999=A"},
                 path("out.txt"));
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(eventually([&] { return !linkTarget(link).empty(); })) << readFile(path("out.txt"));
  const int fd = openRawDevice(link);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeAll(fd, "CE"));
  EXPECT_EQ(readBytes(fd, 1), "n");
  ASSERT_TRUE(writeAll(fd, "GS"));
  EXPECT_EQ(readBytes(fd, 1), "3");
  ASSERT_TRUE(writeAll(fd, "SC"));
  // The check answer "12" is sent as two characters.
  EXPECT_EQ(readBytes(fd, 2), "12");
  ASSERT_TRUE(writeAll(fd, "GR"));
  std::string expected = defaultExtResults();
  // Address 5 is index 4 and address 999 is index 998, matching setExtResult.
  expected[4] = 'C';
  expected[998] = 'A';
  EXPECT_EQ(readBytes(fd, 999), expected);
  ::close(fd);
  sim.signal(SIGTERM);
  EXPECT_EQ(sim.exitStatus(), 0);
  // 999 drops out of the logged list because it was set to A, while 005 joins it.
  EXPECT_NE(readFile(path("out.txt")).find("faults at 005 43, 007 42, 042 44, 128 46, 500 49"),
            std::string::npos)
      << readFile(path("out.txt"));
}

TEST_F(SimMain, QuitOnStdinRemovesTheLink) {
  const std::string link = path("ttyVU1");
  // --silent keeps the unit mute; the test only needs the console commands.
  SimProcess sim({"--link", link, "--silent"}, path("out.txt"));
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(eventually([&] { return !linkTarget(link).empty(); }));
  ASSERT_TRUE(sim.send("help\nquit\n"));
  EXPECT_EQ(sim.exitStatus(), 0);
  EXPECT_TRUE(linkTarget(link).empty());
  EXPECT_NE(readFile(path("out.txt")).find("commands: print"), std::string::npos);
}

TEST_F(SimMain, HangUpAfterOnStdinPullsTheLineInTheMiddleOfAReport) {
  const std::string link = path("ttyVU1");
  SimProcess sim({"--link", link, "--unpaced"}, path("out.txt"));
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(eventually([&] { return !linkTarget(link).empty(); }));
  const int fd = openRawDevice(link);
  ASSERT_GE(fd, 0);

  // "12x" must be refused and logged. Then "12" arms the hang-up before the report starts.
  ASSERT_TRUE(sim.send("hangup-after 12x\nhangup-after 12\nprint\n"));
  const std::string sample = sampleReport();
  // The read asks for the whole sample, but only its first 12 bytes arrive before the line closes.
  EXPECT_EQ(readBytes(fd, sample.size()), sample.substr(0, 12));
  char byte;
  const ssize_t n = ::read(fd, &byte, 1);
  // A closed pseudo-terminal gives either end of file or EIO on read; both count as hung up.
  EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << "read gave " << n << ", errno " << errno;
  ::close(fd);
  ASSERT_TRUE(sim.send("quit\n"));
  EXPECT_EQ(sim.exitStatus(), 0);
  const std::string log = readFile(path("out.txt"));
  for (const char* text : {"hangup-after: '12x' is no number of bytes",
                           "hangs up after 12 more bytes", "hung up: line closed, "}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
}

TEST_F(SimMain, ListensOnTheFreePortItLogsAndServesTheNextClientAfterAHangUp) {
  // Uses the --opt=VALUE form and port 0, so the system chooses the port.
  SimProcess sim({"--listen=127.0.0.1:0", "--unpaced", "--rfc2217"}, path("out.txt"));
  ASSERT_TRUE(sim.started());
  const std::string prefix = "listening on 127.0.0.1:";
  std::size_t at = std::string::npos;
  ASSERT_TRUE(eventually([&] {
    const std::string log = readFile(path("out.txt"));
    at = log.find(prefix);
    // Waits for the space after the port, so the number is complete before it is parsed.
    return at != std::string::npos && log.find(' ', at + prefix.size()) != std::string::npos;
  })) << readFile(path("out.txt"));
  // stoi stops at that space.
  const int port = std::stoi(readFile(path("out.txt")).substr(at + prefix.size()));
  ASSERT_GT(port, 0);

  // "hangup" ends the first client and must leave the server ready for a second; "quit" then ends
  // the program while that second client is connected.
  for (const char* command : {"hangup\n", "quit\n"}) {
    SCOPED_TRACE(command);
    const int fd = test::connectLoopback(static_cast<std::uint16_t>(port));
    ASSERT_GE(fd, 0);
    // Telnet: COM port control offered and taken, the baud rate set, then the connect request.
    ASSERT_TRUE(writeAll(fd, "\xFF\xFB\x2C\xFF\xFA\x2C\x01\x00\x00\x25\x80\xFF\xF0\x03@\x04"s));
    // The whole answer is compared byte for byte, the unit's 09 last.
    EXPECT_EQ(readBytes(fd, 14), "\xFF\xFD\x2C\xFF\xFA\x2C\x65\x00\x00\x25\x80\xFF\xF0\x09"s);
    ASSERT_TRUE(sim.send(command));
    std::string got;
    EXPECT_TRUE(test::LineEnds(fd, &got));
    EXPECT_EQ(got, "");
    ::close(fd);
  }
  EXPECT_EQ(sim.exitStatus(), 0);
  const std::string log = readFile(path("out.txt"));
  for (const char* text : {"(RFC 2217, unencrypted)", "client 127.0.0.1:", "hung up: connection to",
                           "client asks for baud rate 9600",
                           "received 03 40 04: connect request, answered 09", "stopped"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
}

TEST_F(SimMain, RefusesToReplaceARegularFile) {
  const std::string file = path("ttyVU1");
  std::ofstream(file) << "keep me";
  SimProcess sim({"--link", file}, path("out.txt"));
  ASSERT_TRUE(sim.started());
  // Exit status 1: the setup failed after parsing succeeded.
  EXPECT_EQ(sim.exitStatus(), 1);
  // The regular file must be left untouched.
  EXPECT_EQ(readFile(file), "keep me");
  EXPECT_NE(readFile(path("out.txt")).find("not a symbolic link"), std::string::npos);
}

TEST_F(SimMain, ServesATestBookFromAFile) {
  std::ofstream(path("buch.txt"), std::ios::binary)
      << "# two entries\n"
         "entry type=function date=14.01.2013 time=06:30 first=1 last=2 version=1.0 codes=0,4\n"
         "bytes 142,5,3,12,7,220,0,1,0,3,2,7,0,1,0\n";
  std::ofstream(path("kaputt.txt"), std::ios::binary) << "entry type=duration\n";
  const std::string link = path("ttyVU1");
  {
    // Uses its own output file, so its log stays apart from the real run's.
    SimProcess bad({"--link", link, "--testbook", path("kaputt.txt")}, path("bad.txt"));
    ASSERT_TRUE(bad.started());
    // The test book is loaded before serving, so the run fails at once with status 1.
    EXPECT_EQ(bad.exitStatus(), 1);
    EXPECT_NE(readFile(path("bad.txt")).find("kaputt.txt, line 1: an entry needs"),
              std::string::npos)
        << readFile(path("bad.txt"));
  }
  SimProcess sim(
      {"--link", link, "--unpaced", "--testbook", path("buch.txt"), "--testbook-entry", "1"},
      path("out.txt"));
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(eventually([&] { return !linkTarget(link).empty(); })) << readFile(path("out.txt"));
  const int fd = openRawDevice(link);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeAll(fd, "\x12"));
  EXPECT_EQ(readBytes(fd, 3), "\x00\x01\r"s);
  ASSERT_TRUE(writeAll(fd, "\x13\x00\x01"s));
  EXPECT_EQ(readBytes(fd, 15), "\x06\x1E\x0E\x01\x07\xDD\x00\x01\x00\x02\x01\x00\x00\x04\xFF"s);
  ASSERT_TRUE(writeAll(fd, "\x13\x00\x02"s));
  EXPECT_EQ(readBytes(fd, 16), "\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00\xFF"s);
  sim.signal(SIGTERM);
  EXPECT_EQ(sim.exitStatus(), 0);
  ::close(fd);
  // The log confirms that the second request selected entry 2.
  EXPECT_NE(readFile(path("out.txt")).find("test book entry 2 selected, answered 8E 05"),
            std::string::npos)
      << readFile(path("out.txt"));
}

TEST_F(SimMain, UsageAndBadArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* output;
  };
  // Each case gives arguments, the expected exit status and a text the output must contain. Status
  // 0 is for --help, 2 for usage errors and 1 for files that do not load.
  const Case cases[] = {
      {{"--help"}, 0, "usage: vu1-sim (--link PATH | --listen HOST:PORT [--rfc2217])"},
      {{"--link", "x", "--rfc2217"}, 2, "--rfc2217 goes with --listen"},
      {{}, 2, "--link PATH or --listen HOST:PORT is required"},
      {{"--link", "x", "--listen", "127.0.0.1:0"}, 2, "--link and --listen exclude each other"},
      {{"--listen", "127.0.0.1"}, 2, "--listen '127.0.0.1': expected HOST:PORT"},
      {{"--link"}, 2, "--link needs a value"},
      {{"--link", "x", "--bogus"}, 2, "unknown option --bogus"},
      {{"--link", "x", "--print", "/nonexistent/bericht.txt"}, 1, "/nonexistent/bericht.txt"},
      {{"--help"}, 0, "--testbook FILE"},
      {{"--link", "x", "--testbook", "/nonexistent/buch.txt"}, 1, "/nonexistent/buch.txt"},
      {{"--link", "x", "--testbook-entry", "0"}, 2, "--testbook-entry wants a number"},
      {{"--link", "x", "--ext-result", "0=A"}, 2, "--ext-result '0=A': expected ADDR=CODE"},
      {{"--link", "x", "--ext-result", "5=AB"}, 2, "--ext-result '5=AB': expected ADDR=CODE"},
      {{"--link", "x", "--ext-result", "1000=A"}, 2, "--ext-result '1000=A'"},
      {{"--link", "x", "--ext-status", ""}, 2, "--ext-status needs a text to answer"},
      {{"--help"}, 0, "--ext-result ADDR=CODE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    SimProcess sim(c.args, path("out.txt"));
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.exitStatus(), c.status);
    EXPECT_NE(readFile(path("out.txt")).find(c.output), std::string::npos)
        << readFile(path("out.txt"));
  }
}

}  // namespace
}  // namespace vu1::sim
