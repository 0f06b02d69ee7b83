// vu1ctl as a whole process, where a job ends in another way than by doing its work: a capture
// ended by --idle, a signal or a lost line keeps every byte; a standard output or a capture
// file that cannot be written fails the run; every job that ends so is in the logbook.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "e2e/pty_peer.h"
#include "e2e/vu1ctl_run.h"
#include "installation/logbook.h"
#include "printer/printer_emulator.h"

namespace vu1::gui::test {
namespace {

// Bytes the unit sent as far as the trace file at path has them.
qsizetype ReceivedInTrace(const QString& path) {
  static const QRegularExpression received(QStringLiteral("^ *\\d+ ms  VU1->PC  ([0-9A-F ]+?) "
                                                          " "),
                                           QRegularExpression::MultilineOption);
  qsizetype bytes = 0;
  const QString text = QString::fromUtf8(ReadFile(path));
  for (auto it = received.globalMatch(text); it.hasNext();) {
    bytes += (it.next().capturedLength(1) + 1) / 3;
  }
  return bytes;
}

// The capture file of a job that received printed and then ended: each CR ends a line (CR LF
// in the file), a piece of kPrinterLineBytes without one is a line of its own, and what came
// after the last CR is the last line, but for the LF of a last CR LF, whose line has ended.
std::string CaptureOf(const std::string& printed) {
  std::string file, line;
  for (const char c : printed) {
    if (c == '\r') {
      file += line + "\r\n";
      line.clear();
      continue;
    }
    if (line.size() >= kPrinterLineBytes) {
      file += line + "\r\n";
      line.clear();
    }
    line += c;
  }
  if (!line.empty() && line != "\n") file += line + "\r\n";
  return file;
}

// The capture files of a data folder, by name (jobs of one run follow each other).
QStringList Captures(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("VU1_Emulator_*.txt")}, QDir::Files, QDir::Name);
}

class CaptureEndsTest : public Vu1ctlTest {};

// Each way a capture ends × each rest after the last CR: the job's file holds every byte.
TEST_F(CaptureEndsTest, EveryEndOfACaptureKeepsEveryByte) {
  const std::string piece(kPrinterLineBytes, 'x');
  struct Tail {
    const char* name;
    std::string printed;
    std::string file;
  };
  const Tail tails[] = {
      {"none", "Kopf\r\nEnde\r", "Kopf\r\n\nEnde\r\n"},
      {"short", "Kopf\r\nEnde", "Kopf\r\n\nEnde\r\n"},
      {"exactly 64 KiB", piece, piece + "\r\n"},
      {"64 KiB + 1", piece + "y", piece + "\r\ny\r\n"},
  };
  enum class End { kIdle, kSigint, kSigterm, kLost };
  const std::pair<End, const char*> ends[] = {{End::kIdle, "--idle"},
                                              {End::kSigint, "SIGINT"},
                                              {End::kSigterm, "SIGTERM"},
                                              {End::kLost, "port lost"}};
  for (const auto& [endOfCapture, endName] : ends) {
    const End end = endOfCapture;  // a plain copy: lambdas below may capture it
    for (const Tail& tail : tails) {
      SCOPED_TRACE(std::string(endName) + ", tail " + tail.name);
      start();
      QTemporaryDir folder;
      const QString trace = folder.filePath(QStringLiteral("trace.txt"));
      const QString captures = folder.filePath(QStringLiteral("data"));
      QStringList args = {
          QStringLiteral("--device"), device(), QStringLiteral("--data-dir"), captures,
          QStringLiteral("--trace"),  trace,    QStringLiteral("capture")};
      if (end == End::kIdle) args << QStringLiteral("--idle") << QStringLiteral("1");
      qsizetype before = 0;  // bytes of the unit the trace held before the print job
      const CtlRun run = RunCtl(args, {}, {}, [&](QProcess& ctl, QByteArray& err) {
        ASSERT_TRUE(WaitUntil([&] { return err.contains("capturing"); }));
        before = ReceivedInTrace(trace);
        if (end == End::kLost) unit->hangUpAfter(tail.printed.size());
        unit->print(tail.printed);
        if (end != End::kSigint && end != End::kSigterm) return;
        ASSERT_TRUE(WaitUntil(
            [&] { return ReceivedInTrace(trace) >= before + qsizetype(tail.printed.size()); },
            20000));
        ::kill(pid_t(ctl.processId()), end == End::kSigint ? SIGINT : SIGTERM);
      });
      EXPECT_EQ(run.exitCode, end == End::kLost ? 3 : 0) << run.err.toStdString();
      const QStringList files = Captures(captures);
      ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString() << run.err.toStdString();
      const QByteArray file = ReadFile(QDir(captures).filePath(files.front()));
      // A pulled line takes with it what still sat in the line's buffers: the file then holds
      // every byte the tool received, as its trace shows them.
      ASSERT_EQ(CaptureOf(tail.printed), tail.file);
      const std::string expected =
          end == End::kLost
              ? CaptureOf(tail.printed.substr(0, size_t(ReceivedInTrace(trace) - before)))
              : tail.file;
      EXPECT_EQ(file.size(), qsizetype(expected.size()));
      EXPECT_TRUE(file.toStdString() == expected) << file.left(100).toStdString();
      EXPECT_TRUE(run.err.contains(end == End::kLost ? "print job cut off by the lost line"
                                                     : "vu1ctl: print job saved to "))
          << run.err.toStdString();
    }
  }
}

// A small file system of its own, mounted for the test (root only) and filled to the last byte.
class FullFileSystem {
 public:
  FullFileSystem() {
    if (!dir_.isValid()) return;
    const QByteArray path = QFile::encodeName(dir_.path());
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    QFile filler(dir_.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) > 0) {
    }
    while (filler.write(block.left(1)) > 0) {
    }
  }
  ~FullFileSystem() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  std::string why_ = "no folder for the mount";
};

TEST_F(CaptureEndsTest, ACaptureOnAFullDiskFailsWithTheReason) {
  FullFileSystem full;
  if (!full.mounted()) GTEST_SKIP() << full.why();
  start();
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "text");
    QStringList args = {QStringLiteral("--device"), device(), QStringLiteral("--data-dir"),
                        full.path()};
    if (json) args << QStringLiteral("--json");
    args << QStringLiteral("capture") << QStringLiteral("--idle") << QStringLiteral("1");
    const CtlRun run = RunCtl(args, {}, {}, [this](QProcess&, QByteArray& err) {
      ASSERT_TRUE(WaitUntil([&] { return err.contains("capturing"); }));
      unit->print("Kopf\r\nEnde\r\n");
    });
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("print job not saved completely to ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("print job saved")) << run.err.toStdString();
    if (json) {
      EXPECT_TRUE(run.out.contains("\"complete\":false")) << run.out.toStdString();
      EXPECT_FALSE(run.out.contains("\"complete\":true")) << run.out.toStdString();
    }
  }
}

// vu1ctl with its standard output on /dev/full, which takes nothing.
CtlRun RunCtlIntoFull(const QStringList& args) {
  QProcess ctl;
  ctl.setStandardOutputFile(QStringLiteral("/dev/full"));
  ctl.start(QStringLiteral(VU1_CTL_PATH), args);
  CtlRun run;
  if (!ctl.waitForStarted() || !ctl.waitForFinished(2 * kPatienceMs)) return run;
  run.err = ctl.readAllStandardError();
  run.exitCode = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
  return run;
}

TEST_F(CaptureEndsTest, AStandardOutputThatTakesNothingFailsTheRun) {
  start();
  // An installation, so that "anlagen" has a line to print.
  ASSERT_EQ(RunCtl({QStringLiteral("--data-dir"), data(), QStringLiteral("--anlage"),
                    QStringLiteral("Halle"), QStringLiteral("log"), QStringLiteral("--add"),
                    QStringLiteral("Notiz")})
                .exitCode,
            0);
  const QStringList runs[] = {
      with({QStringLiteral("--json"), QStringLiteral("testbook")}),
      with({QStringLiteral("testbook")}),
      with({QStringLiteral("find")}),
      {QStringLiteral("--data-dir"), data(), QStringLiteral("anlagen")},
      {QStringLiteral("--help")},
  };
  for (const QStringList& args : runs) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const CtlRun run = RunCtlIntoFull(args);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("cannot write to standard output: No space left on device"))
        << run.err.toStdString();
  }
}

// The last line of the installation's logbook in folder.
std::optional<LogbookEntry> LastLogbookEntry(const QString& folder) {
  const QList<QByteArray> lines =
      ReadFile(QDir(folder).filePath(QStringLiteral("Betriebsbuch.log"))).split('\n');
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->isEmpty()) return DecodeLogbookLine(line->toStdString());
  }
  return std::nullopt;
}

TEST_F(CaptureEndsTest, AJobThatEndsEarlyIsInTheLogbook) {
  struct Case {
    const char* name;
    QStringList command;
    int signal;           // sent once the download is under way; 0: none
    bool stopsAnswering;  // a unit that answers the connect request only
    size_t hangUpAfter;   // 0: no hang-up
    int exitCode;
    Job job;
    Outcome outcome;
    const char* why;
  };
  const QStringList download = {QStringLiteral("texts"), QStringLiteral("download")};
  const Case cases[] = {
      {"time-out", download, 0, true, 0, 1, Job::kTextsDownload, Outcome::kNoAnswer,
       "nothing received for 2 s"},
      {"SIGINT", download, SIGINT, false, 0, 130, Job::kTextsDownload, Outcome::kCancelled,
       "interrupted by SIGINT"},
      {"SIGTERM", download, SIGTERM, false, 0, 130, Job::kTextsDownload, Outcome::kCancelled,
       "interrupted by SIGTERM"},
      {"lost line", download, 0, false, 500, 3, Job::kTextsDownload, Outcome::kLineLost, "lost: "},
      {"--idle",
       {QStringLiteral("capture"), QStringLiteral("--idle"), QStringLiteral("1")},
       0,
       false,
       0,
       0,
       Job::kPrintJob,
       Outcome::kDone,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyPeer peer;
    ASSERT_TRUE(peer.ok()) << peer.error().toStdString();
    peer.answer("\x03@\x04", "\x09");
    sim::SimOptions options = WithUnit::Unpaced();
    options.paced = c.signal != 0;  // half a minute of download: time for the signal
    options.hangUpAfter = c.hangUpAfter;
    start(options);
    QTemporaryDir root;
    const QString site = QDir(root.path()).filePath(QStringLiteral("Halle"));
    const QString trace = QDir(root.path()).filePath(QStringLiteral("trace.txt"));
    const CtlRun run = RunCtl(
        QStringList{QStringLiteral("--device"), c.stopsAnswering ? peer.devicePath() : device(),
                    QStringLiteral("--data-dir"), root.path(), QStringLiteral("--timeout"),
                    QStringLiteral("2"), QStringLiteral("--trace"), trace,
                    QStringLiteral("--anlage"), QStringLiteral("Halle")} +
            c.command,
        {}, {}, [&](QProcess& ctl, QByteArray& err) {
          if (c.job == Job::kPrintJob) {
            ASSERT_TRUE(WaitUntil([&] { return err.contains("capturing"); }));
            unit->print("Kopf\r\nEnde");
          }
          if (!c.signal) return;
          // Some records in: the download is under way.
          ASSERT_TRUE(WaitUntil([&] { return ReceivedInTrace(trace) > 200; }, 10000));
          ::kill(pid_t(ctl.processId()), c.signal);
        });
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const std::optional<LogbookEntry> last = LastLogbookEntry(site);
    ASSERT_TRUE(last.has_value())
        << ReadFile(QDir(site).filePath(QStringLiteral("Betriebsbuch.log"))).data();
    ASSERT_TRUE(last->job.has_value());
    EXPECT_EQ(*last->job, c.job);
    EXPECT_EQ(last->outcome, c.outcome);
    EXPECT_NE(last->why.find(c.why), std::string::npos) << last->why;
    if (c.job == Job::kPrintJob) {
      EXPECT_EQ(last->count, 13);  // "Kopf\r\n\nEnde\r\n"
    }
    if (c.signal || c.hangUpAfter) {
      EXPECT_GT(last->count, 0);
      EXPECT_LT(last->count, 999);
    }
  }
}

}  // namespace
}  // namespace vu1::gui::test
