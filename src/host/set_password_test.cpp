/*
 * Exercises SetPasswordCommand and ReadPassword over pipes and a pseudo-terminal: line ends, UTF-8
 * turned into Windows-1252, the byte bound, a cancel already pending, the double asking, echo
 * turned off and back on, and Ctrl+C or SIGTERM ending the reading. The terminal cases run the
 * command on a thread of its own that reads the pty's slave. The test meanwhile collects what the
 * command says from an err pipe, waits for each prompt and for echo to go off, then types on the
 * master.
 */
#include "host/set_password.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "support/read_available.h"

namespace vu1::gui {
namespace {

// Polls done() every 2 ms for at most 5 s.
template <typename Done>
bool Eventually(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class SetPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString settingsFile() const { return dir.filePath(QStringLiteral("vu1tool.ini")); }

  // Each test gets a fresh temporary folder, so the settings file starts absent.
  QTemporaryDir dir;
};

// Runs the command with input on a pipe; the exit status and what it said.
std::pair<int, std::string> RunFromPipe(const std::string& input, host::StoredPassword& store) {
  int in[2];
  int err[2];
  if (::pipe(in) != 0 || ::pipe(err) != 0) return {-1, "no pipe"};
  // The whole input is written and the write end closed before the command runs, so the command
  // sees the input end after it; the input must fit in the pipe's buffer or this write would block
  // with no reader.
  const bool written = ::write(in[1], input.data(), input.size()) == ssize_t(input.size());
  ::close(in[1]);
  if (!written) return {-1, "input not written"};
  std::FILE* errFile = ::fdopen(err[1], "w");
  const int status = host::SetPasswordCommand(in[0], errFile, store);
  // Closing the FILE flushes what the command said into the pipe and closes its write end before
  // it is read.
  std::fclose(errFile);
  const std::string said = vu1::test::ReadAvailable(err[0]);
  ::close(in[0]);
  ::close(err[0]);
  return {status, said};
}

TEST_F(SetPasswordTest, OneLineFromAPipe) {
  // In the umlauts case each two-byte UTF-8 character becomes one Windows-1252 byte, so six input
  // bytes give a four-byte password; the refused cases expect the store still to match what it
  // matched before, HV5.
  const struct {
    const char* name;
    std::string input;
    int status;
    std::string says;
    std::string matches;  // the password that opens the window afterwards
  } cases[] = {
      {"plain", "Geheim 1\n", 0, "password stored", "Geheim 1"},
      {"crlf", "Geheim\r\n", 0, "password stored", "Geheim"},
      {"no_line_end", "Geheim", 0, "password stored", "Geheim"},
      {"blanks_kept", " a b \n", 0, "password stored", " a b "},
      {"umlauts_from_utf8", "Gr\xC3\xBC\xC3\x9F\n", 0, "password stored", "Gr\xFC\xDF"},
      {"only_the_first_line", "erste\nzweite\n", 0, "password stored", "erste"},
      {"empty_line", "\n", 1, "an empty password is not allowed", "HV5"},
      {"nothing", "", 1, "no password read", "HV5"},
      {"outside_windows_1252", "\xCE\xA9mega\n", 1, "characters outside Windows-1252", "HV5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a store with no file, so a refused case can be checked against the
    // unchanged state.
    QFile::remove(settingsFile());
    host::StoredPassword store(settingsFile());
    const auto [status, said] = RunFromPipe(c.input, store);
    EXPECT_EQ(status, c.status);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_TRUE(store.matches(c.matches));
    if (c.status != 0) {
      EXPECT_NE(said.find("the password is unchanged"), std::string::npos) << said;
    }
  }
}

TEST_F(SetPasswordTest, ReadingStopsAtTheBound) {
  // With 1024 x and LF the LF ends the line at the bound; with 1023 x and CR LF the CR is the
  // 1024th byte and is dropped afterwards; the 1025th x cannot be appended, so kTooLong and a
  // wiped, empty password; the endless case never closes its write end, so only the bound can end
  // the reading.
  const struct {
    const char* name;
    std::string input;
    host::PasswordRead how;
    size_t size;
  } cases[] = {
      {"at_the_bound", std::string(1024, 'x') + "\n", host::PasswordRead::kRead, 1024},
      {"cr_lf_within_it", std::string(1023, 'x') + "\r\n", host::PasswordRead::kRead, 1023},
      {"one_more", std::string(1025, 'x') + "\n", host::PasswordRead::kTooLong, 0},
      // The input goes on and is never closed: the reading must end by itself.
      {"endless", std::string(4000, '\0'), host::PasswordRead::kTooLong, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::write(in[1], c.input.data(), c.input.size()), ssize_t(c.input.size()));
    host::Secret password;
    EXPECT_EQ(host::ReadPassword(in[0], -1, stderr, "", &password), c.how);
    EXPECT_EQ(password.view().size(), c.size);
    ::close(in[0]);
    ::close(in[1]);
  }
}

TEST_F(SetPasswordTest, ACancelThatCameBeforeTheReadingEndsItAtOnce) {
  int in[2];
  int cancel[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(cancel), 0);
  // The cancel byte is waiting before reading starts and in[0] never gets data with its write end
  // open, so without the poll on the cancel pipe the read would block for good.
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);  // Ctrl+C came while the program was starting
  host::Secret password;
  EXPECT_EQ(host::ReadPassword(in[0], cancel[0], stderr, "", &password),
            host::PasswordRead::kInterrupted);
  for (int fd : {in[0], in[1], cancel[0], cancel[1]}) ::close(fd);
}

// The command on a terminal: it runs in a thread of its own, reading the slave of a
// pseudo-terminal; the test types on the master once the command has turned echo off.
class OnATerminal {
 public:
  explicit OnATerminal(host::StoredPassword& store) {
    // When openpty or pipe fails no thread starts, so ok() is false and the test stops at its
    // ASSERT.
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    int err[2];
    if (::pipe(err) != 0) return;
    errRead_ = err[0];
    errFile_ = ::fdopen(err[1], "w");
    // status_ is written by this thread and read only in finish after the join.
    thread_ = std::thread(
        [this, &store] { status_ = host::SetPasswordCommand(slave_, errFile_, store); });
  }
  ~OnATerminal() {
    if (thread_.joinable()) thread_.join();
    if (errFile_) std::fclose(errFile_);
    for (int fd : {master_, slave_, errRead_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  bool ok() const { return thread_.joinable(); }

  bool echo() const {
    termios t{};
    return ::tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO);
  }
  // Waits for the prompt, then for echo to be off, and types line.
  bool type(const std::string& prompt, const std::string& line) {
    if (!Eventually([&] {
          said_ += vu1::test::ReadAvailable(errRead_);
          return said_.find(prompt) != std::string::npos;
        })) {
      return false;
    }
    // The prompt is printed before echo is turned off, and turning it off with TCSAFLUSH drops
    // unread input, so typing on seeing the prompt alone could be echoed or lost.
    if (!Eventually([&] { return !echo(); })) return false;
    return ::write(master_, line.data(), line.size()) == ssize_t(line.size());
  }
  int finish() {
    thread_.join();
    return status_;
  }
  // What the terminal showed (echo included) and what the command said.
  std::string shown() { return vu1::test::ReadAvailable(master_); }
  std::string said() { return said_ += vu1::test::ReadAvailable(errRead_); }

 private:
  int master_ = -1;
  int slave_ = -1;
  int errRead_ = -1;
  std::FILE* errFile_ = nullptr;
  std::string said_;
  int status_ = -1;
  std::thread thread_;
};

TEST_F(SetPasswordTest, TwiceWithoutEchoFromATerminal) {
  host::StoredPassword store(settingsFile());
  OnATerminal terminal(store);
  ASSERT_TRUE(terminal.ok());
  ASSERT_TRUE(terminal.type("New password for the external PC window: ", "Neu 42\n"));
  ASSERT_TRUE(terminal.type("The same password again: ", "Neu 42\n"));
  EXPECT_EQ(terminal.finish(), 0) << terminal.said();
  EXPECT_TRUE(store.matches("Neu 42"));
  EXPECT_FALSE(store.matches("HV5"));
  // ECHONL lets only the line end through, so nothing typed shows on the master.
  EXPECT_EQ(terminal.shown().find("Neu"), std::string::npos) << "the password was echoed";
  EXPECT_TRUE(terminal.echo()) << "echo is back on";
}

TEST_F(SetPasswordTest, TwoDifferentAnswersChangeNothing) {
  host::StoredPassword store(settingsFile());
  OnATerminal terminal(store);
  ASSERT_TRUE(terminal.ok());
  ASSERT_TRUE(terminal.type("New password for the external PC window: ", "Neu 42\n"));
  ASSERT_TRUE(terminal.type("The same password again: ", "Neu 43\n"));
  EXPECT_EQ(terminal.finish(), 1);
  EXPECT_NE(terminal.said().find("the two passwords differ"), std::string::npos);
  EXPECT_TRUE(store.matches("HV5"));
  // A refused command writes no settings file at all.
  EXPECT_FALSE(QFile::exists(settingsFile()));
  EXPECT_TRUE(terminal.echo());
}

TEST_F(SetPasswordTest, CtrlCOrSigtermEndTheQuestionAtOnce) {
  for (const int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    host::StoredPassword store(settingsFile());
    OnATerminal terminal(store);
    ASSERT_TRUE(terminal.ok());
    // No line end is typed, so the command is still waiting in the middle of the line when the
    // signal comes.
    ASSERT_TRUE(terminal.type("New password for the external PC window: ", "Neu"));
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0) << "dumpable while a password is read";
    // The signal goes to the whole process; its handler only writes into the cancel pipe, so the
    // command thread's poll wakes whichever thread runs the handler.
    ASSERT_EQ(::kill(::getpid(), number), 0);
    EXPECT_EQ(terminal.finish(), host::kExitInterrupted);
    EXPECT_NE(terminal.said().find("interrupted; the password is unchanged"), std::string::npos)
        << terminal.said();
    EXPECT_TRUE(terminal.echo()) << "echo is back on";
    // Once every Secret of the command is gone, the flag is back to the dumpable state the process
    // had before.
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    EXPECT_FALSE(QFile::exists(settingsFile()));
  }
}

}  // namespace
}  // namespace vu1::gui
