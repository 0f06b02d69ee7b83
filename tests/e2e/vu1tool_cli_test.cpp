// The vu1tool program as a whole process: its command line and a run against the simulated
// unit.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "gui/gui_test_support.h"

namespace vu1::gui::test {
namespace {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs vu1tool with args to its end (at most 20 s).
ToolRun RunTool(const QStringList& args) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(VU1_TOOL_PATH), args);
  ToolRun run;
  if (!tool.waitForFinished(20000)) {
    tool.kill();
    tool.waitForFinished();
    return run;
  }
  run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  run.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(tool.readAllStandardError());
  return run;
}

TEST(Vu1ToolCommandLineTest, ListPortsPrintsExactlyTheGivenMap) {
  const ToolRun run = RunTool({QStringLiteral("--port"), QStringLiteral("COM12=/dev/ttyUSB3"),
                               QStringLiteral("--port"), QStringLiteral("com3=/dev/pts/9"),
                               QStringLiteral("--list-ports")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("COM3 /dev/pts/9\nCOM12 /dev/ttyUSB3\n"));
}

TEST(Vu1ToolCommandLineTest, WrongOptionsEndTheProgramWithAReasonAndExitCode2) {
  struct Case {
    QStringList args;
    QString says;
  };
  const Case cases[] = {
      {{QStringLiteral("--port"), QStringLiteral("COM0=/dev/ttyS0")},
       QStringLiteral("--port \"COM0=/dev/ttyS0\": expected COMn=DEVICE")},
      {{QStringLiteral("--port"), QStringLiteral("COM2=/dev/a"), QStringLiteral("--port"),
        QStringLiteral("COM2=/dev/b")},
       QStringLiteral("COM2 is given twice")},
      {{QStringLiteral("--no-such-option")}, QStringLiteral("no-such-option")},
      {{QStringLiteral("stray")}, QStringLiteral("unexpected argument \"stray\"")},
      {{QStringLiteral("--anlage"), QStringLiteral("a\tb")},
       QStringLiteral("--anlage: an installation's name must not hold a control character")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }
}

TEST(Vu1ToolCommandLineTest, HelpListsEveryOption) {
  const ToolRun run = RunTool({QStringLiteral("--help")});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option : {"--port <COMn=DEVICE>", "--list-ports", "--data-dir <DIR>",
                             "--anlage <NAME>", "--simulate", "--help"}) {
    EXPECT_TRUE(run.out.contains(QLatin1String(option))) << option << "\n" << run.out.toStdString();
  }
}

// Starts vu1tool offscreen with args (in the environment set on tool, else the test's); its
// standard error gathers in log while the test runs.
void StartWindow(QProcess& tool, QByteArray& log, const QStringList& args) {
  QProcessEnvironment env = tool.processEnvironment().isEmpty()
                                ? QProcessEnvironment::systemEnvironment()
                                : tool.processEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tool.setProcessEnvironment(env);
  QObject::connect(&tool, &QProcess::readyReadStandardError,
                   [&] { log += tool.readAllStandardError(); });
  tool.start(QStringLiteral(VU1_TOOL_PATH), args);
}

TEST(Vu1ToolWithSimulatedUnitTest, TheStartUpSearchFindsTheSimulatedUnit) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString dataDir = QDir(base.path()).filePath(QStringLiteral("not/yet/there"));

  QProcess tool;
  QByteArray log;
  StartWindow(tool, log, {QStringLiteral("--simulate"), QStringLiteral("--data-dir"), dataDir});
  ASSERT_TRUE(tool.waitForStarted());

  // Only the start-up search sends the connect request on its own, and only after the unit on
  // COM1 has answered its probe; the unit logs every request it receives.
  const bool connected = WaitUntil([&] { return log.contains("03 40 04"); }, 10000);
  EXPECT_TRUE(connected) << log.toStdString();
  EXPECT_EQ(tool.state(), QProcess::Running) << log.toStdString();
  EXPECT_TRUE(QDir(dataDir).exists());

  tool.kill();
  tool.waitForFinished();
}

TEST(Vu1ToolWithSimulatedUnitTest, AnlageWorksInTheInstallationAndMakesANewOne) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  for (const bool isNew : {true, false}) {
    QProcess tool;
    QByteArray log;
    // A settings file of its own: the run remembers its installation there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base.filePath(QStringLiteral("config")));
    tool.setProcessEnvironment(env);
    StartWindow(tool, log,
                {QStringLiteral("--simulate"), QStringLiteral("--data-dir"), base.path(),
                 QStringLiteral("--anlage"), QStringLiteral("Halle 3")});
    ASSERT_TRUE(tool.waitForStarted());
    // The start-up search's outcome goes to the installation's logbook.
    QFile book(base.filePath(QStringLiteral("Halle 3/Betriebsbuch.log")));
    EXPECT_TRUE(WaitUntil(
        [&] {
          book.close();
          return book.open(QIODevice::ReadOnly) &&
                 book.readAll().count("\tport-search\t") == 1 + !isNew;
        },
        10000))
        << log.toStdString();
    book.close();
    EXPECT_EQ(log.contains("vu1tool: new installation \"Halle 3\" in "), isNew)
        << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(base.filePath(QStringLiteral("Betriebsbuch.log"))));
    tool.kill();
    tool.waitForFinished();
  }
}

TEST(Vu1ToolWithSimulatedUnitTest, ATraceFileThatCannotBeWrittenIsReportedAndTheToolRunsOn) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  struct Case {
    const char* name;
    QString trace;
    QByteArray says;
  };
  const QString missing = QDir(base.path()).filePath(QStringLiteral("no/such/folder/trace.txt"));
  const Case cases[] = {
      // Opening fails: said before the line is used.
      {"cannot be created", missing,
       "vu1tool: cannot create the trace file " + missing.toLocal8Bit() + ": "},
      // Opening works, the first write fails: said as soon as the search sends its probe.
      {"disk full", QStringLiteral("/dev/full"), "vu1tool: trace file /dev/full not written: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess tool;
    QByteArray log;
    StartWindow(tool, log,
                {QStringLiteral("--simulate"), QStringLiteral("--data-dir"), base.path(),
                 QStringLiteral("--trace"), c.trace});
    ASSERT_TRUE(tool.waitForStarted());

    EXPECT_TRUE(WaitUntil([&] { return log.contains(c.says); }, 10000)) << log.toStdString();
    // Said once, and the tool goes on: the search still finds the unit and connects.
    EXPECT_TRUE(WaitUntil([&] { return log.contains("03 40 04"); }, 10000)) << log.toStdString();
    EXPECT_EQ(log.count(c.says), 1) << log.toStdString();
    EXPECT_EQ(tool.state(), QProcess::Running) << log.toStdString();

    tool.kill();
    tool.waitForFinished();
  }
}

}  // namespace
}  // namespace vu1::gui::test
