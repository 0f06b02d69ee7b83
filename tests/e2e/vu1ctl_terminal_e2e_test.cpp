// vu1ctl as a whole process with a terminal on its standard streams (a pseudo-terminal the test
// holds the other end of), and with a password store that is broken: what reaches the terminal,
// how reading the password ends, and what a broken store refuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>

#include "e2e/tool_on_link.h"
#include "gui/gui_test_support.h"
#include "sim/pty_simulator.h"
#include "support/read_available.h"

namespace vu1::gui::test {
namespace {

// Which of vu1ctl's standard streams are the terminal; the others are pipes.
struct OnTerminal {
  // Standard error is never put on the terminal, so err_ always gathers through the QProcess pipe
  // and said() can watch it while stdin or stdout sits on the terminal.
  bool in = false;
  bool out = false;
};

// vu1ctl started with a pseudo-terminal as its controlling terminal.
class CtlOnTerminal {
 public:
  // If openpty fails, both descriptors stay -1, nothing is started and started() is false; echo()
  // and type() then fail on the bad descriptor.
  CtlOnTerminal(const QStringList& args, OnTerminal streams, const QString& configHome) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    ctl_.setProcessEnvironment(env);
    QObject::connect(&ctl_, &QProcess::readyReadStandardError,
                     [this] { err_ += ctl_.readAllStandardError(); });
    QObject::connect(&ctl_, &QProcess::readyReadStandardOutput,
                     [this] { out_ += ctl_.readAllStandardOutput(); });
    // The modifier runs in the child between fork and exec: setsid gives it a new session without
    // a terminal, so TIOCSCTTY can make the slave its controlling terminal, and the line
    // discipline then turns a typed 0x03 into SIGINT for it.
    const int slave = slave_;
    ctl_.setChildProcessModifier([slave, streams] {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      if (streams.in) ::dup2(slave, STDIN_FILENO);
      if (streams.out) ::dup2(slave, STDOUT_FILENO);
    });
    ctl_.start(QStringLiteral(VU1_CTL_PATH), args);
    ctl_.waitForStarted();
  }
  // Killing an ended process does nothing, so the destructor works whether or not the run already
  // ended; the descriptors close only after the child is gone.
  ~CtlOnTerminal() {
    ctl_.kill();
    ctl_.waitForFinished();
    for (int fd : {master_, slave_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  bool started() const { return ctl_.state() == QProcess::Running; }
  // Waits until the error stream holds text.
  bool said(const QByteArray& text) {
    // Gives up after 10 s.
    return WaitUntil([&] { return err_.contains(text); }, 10000);
  }
  // The line settings are read through the master: ECHO off shows vu1ctl has begun its hidden
  // password prompt, ECHO on again shows it restored the terminal.
  bool echo() const {
    termios t{};
    return ::tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO);
  }
  bool type(const std::string& bytes) {
    // A short write counts as a failure.
    return ::write(master_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  }
  void signal(int number) { ::kill(pid_t(ctl_.processId()), number); }
  // The exit code once it ended (-1: killed by a signal or still running after 10 s).
  int exitCode() {
    if (!WaitUntil([&] { return ctl_.state() == QProcess::NotRunning; }, 10000)) return -1;
    return ctl_.exitStatus() == QProcess::NormalExit ? ctl_.exitCode() : -1;
  }
  // What the terminal received so far.
  std::string shown() { return vu1::test::ReadAvailable(master_); }
  const QByteArray& err() const { return err_; }
  const QByteArray& out() const { return out_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  QProcess ctl_;
  QByteArray err_;
  QByteArray out_;
};

// Data and settings get separate temporary folders, so XDG_CONFIG_HOME points at config and each
// run's settings file lands there.
class Vu1ctlTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    unit = sim::PtySimulator::start(
        WithUnit::Unpaced(),
        [this](std::string_view line) {
          std::lock_guard<std::mutex> lock(mutex);
          unitLog += std::string(line) + "\n";
        },
        &error);
    ASSERT_TRUE(unit) << error;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(config.isValid());
  }
  QStringList with(const QStringList& command) const {
    return QStringList{QStringLiteral("--device"),   QString::fromStdString(unit->devicePath()),
                       QStringLiteral("--data-dir"), data.path(),
                       QStringLiteral("--timeout"),  QStringLiteral("2")} +
           command;
  }
  // The settings file vu1ctl reads under XDG_CONFIG_HOME, as settingsFile() builds it:
  // config/VU1/vu1tool.ini.
  QString settingsFile() const { return QDir(config.path()).filePath("VU1/vu1tool.ini"); }
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex);
    return unitLog;
  }

  std::unique_ptr<sim::PtySimulator> unit;
  QTemporaryDir data;
  QTemporaryDir config;
  std::mutex mutex;
  std::string unitLog;
};

TEST_F(Vu1ctlTerminalTest, ACaptureShowsTheUnitsControlCharactersOnATerminalOnly) {
  // On a terminal, ESC and BEL must arrive as the visible text <ESC> and <BEL>, while a pipe gets
  // them raw; both get bytes above 0x7F as UTF-8, e.g. 0xFC becomes C3 BC.
  const std::string job =
      "Kopf\x1B]0;owned\x07\x1B[2J\r\nT\xFCr\x9B"
      "1\r\n";
  // Stdin is never the terminal here; stdout is the terminal only in the first round.
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    CtlOnTerminal ctl(with({QStringLiteral("capture"), QStringLiteral("--idle"), "1"}),
                      {false, terminal}, config.path());
    ASSERT_TRUE(ctl.said("capturing")) << ctl.err().toStdString();
    // Printed only after "capturing" is seen, so the job cannot go out before the capture listens.
    unit->print(job);
    // With --idle the capture ends on its own after a quiet spell, so exitCode() returns without a
    // signal.
    ASSERT_EQ(ctl.exitCode(), 0) << ctl.err().toStdString();
    if (terminal) {
      // The terminal's own output processing turns each LF into CR LF.
      EXPECT_EQ(ctl.shown(),
                "Kopf<ESC>]0;owned<BEL><ESC>[2J\r\n\r\nT\xC3\xBCr\xE2\x80\xBA"
                "1\r\n");
    } else {
      EXPECT_EQ(ctl.out().toStdString(),
                "Kopf\x1B]0;owned\x07\x1B[2J\n\nT\xC3\xBCr\xE2\x80\xBA"
                "1\n");
    }
  }
}

TEST_F(Vu1ctlTerminalTest, CtrlCOrSigtermWhileThePasswordIsAskedEndAtOnce) {
  for (const bool ctrlC : {true, false}) {
    SCOPED_TRACE(ctrlC ? "ctrl_c" : "sigterm");
    CtlOnTerminal ctl(with({QStringLiteral("result")}), {true, false}, config.path());
    ASSERT_TRUE(ctl.said("Password of the external PC window: ")) << ctl.err().toStdString();
    // The prompt text can appear before echo is switched off; typing earlier would echo the
    // password.
    ASSERT_TRUE(WaitUntil([&] { return !ctl.echo(); }));
    ASSERT_TRUE(ctl.type("HV"));
    if (ctrlC) {
      // 0x03 is the terminal's interrupt character, so it reaches vu1ctl as SIGINT, not as input.
      ASSERT_TRUE(ctl.type("\x03"));
    } else {
      ctl.signal(SIGTERM);
    }
    // Ctrl-C and SIGTERM must both end the prompt with exit code 130.
    EXPECT_EQ(ctl.exitCode(), 130) << ctl.err().toStdString();
    EXPECT_TRUE(ctl.err().contains("interrupted while reading the password; nothing sent"))
        << ctl.err().toStdString();
    EXPECT_TRUE(ctl.echo()) << "the terminal's echo is back";
  }
  // Checked once, over the unit's log from both rounds.
  EXPECT_EQ(received().find("received"), std::string::npos) << "nothing may reach the unit";
}

// /dev/zero gives endless NUL bytes and never a newline; vu1ctl must stop at 1024 bytes with exit
// code 2, and the 10 s wait catches a read without bound.
TEST_F(Vu1ctlTerminalTest, AnEndlessPasswordInputIsRefusedAtTheBound) {
  QProcess endless;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  endless.setProcessEnvironment(env);
  endless.setStandardInputFile(QStringLiteral("/dev/zero"));
  endless.start(QStringLiteral(VU1_CTL_PATH), with({QStringLiteral("result")}));
  ASSERT_TRUE(endless.waitForFinished(10000)) << "still reading";
  EXPECT_EQ(endless.exitCode(), 2);
  const QByteArray err = endless.readAllStandardError();
  EXPECT_TRUE(err.contains("the password line is longer than 1024 bytes; nothing sent"))
      << err.toStdString();
}

TEST_F(Vu1ctlTerminalTest, ABrokenPasswordStoreRefusesEvenTheDefaultAsAFileError) {
  const struct {
    const char* name;
    QByteArray content;  // empty: a folder in the file's place
    const char* why;
  } cases[] = {
      {"a_folder", {}, "not a regular file"},
      {"a_damaged_hash", "[extpc]\npasswordHash=HV5\n", "the stored password hash is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both removals run so that whatever an earlier case left, a folder or a file, is gone.
    QDir(settingsFile()).removeRecursively();
    QFile::remove(settingsFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
    if (c.content.isEmpty()) {
      // mkpath on the file's own path puts a folder where the ini file should be.
      ASSERT_TRUE(QDir().mkpath(settingsFile()));
    } else {
      QFile file(settingsFile());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    ctl.setProcessEnvironment(env);
    ctl.start(QStringLiteral(VU1_CTL_PATH), with({QStringLiteral("result")}));
    // A password is given, yet the broken store must be refused before any comparison: exit code
    // 3, the file's path and reason, and no "wrong password".
    ctl.write("HV5\n");
    ctl.closeWriteChannel();
    ASSERT_TRUE(ctl.waitForFinished(20000));
    const std::string err = ctl.readAllStandardError().toStdString();
    EXPECT_EQ(ctl.exitCode(), 3) << err;
    EXPECT_NE(err.find("the password cannot be checked: " + settingsFile().toStdString() + ": " +
                       c.why + "; nothing sent"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("wrong password"), std::string::npos) << err;
  }
  EXPECT_EQ(received().find("received"), std::string::npos) << "nothing may reach the unit";
}

}  // namespace
}  // namespace vu1::gui::test
