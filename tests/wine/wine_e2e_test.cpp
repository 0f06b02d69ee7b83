// The Windows programs (vu1ctl.exe, vu1tool.exe) run under wine against the simulated unit of
// this machine: over TCP on loopback, and through a real wine COM port whose device is the
// unit's pseudo-terminal, so that Qt's Windows serial port (overlapped I/O, comm events) carries
// the line. Started by scripts/windows.sh --test, which names the folder of the programs in
// VU1_WINDOWS_BIN and sets wine's environment (WINEPREFIX of the build folder's own, WINEDEBUG,
// WINEDLLOVERRIDES).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "e2e/unit_files.h"
#include "e2e/vu1ctl_run.h"
#include "gui/gui_test_support.h"
#include "sim/pty_simulator.h"
#include "sim/tcp_simulator.h"

namespace vu1::gui::test {
namespace {

// A paced transfer of 999 texts takes about 40 s on the line; wine adds its start.
constexpr int kWinePatienceMs = 3 * kPatienceMs;

QString WindowsBin() { return qEnvironmentVariable("VU1_WINDOWS_BIN"); }

// The Windows name of a path of this machine: wine's drive Z: is the root.
QString ZPath(const QString& path) {
  return QStringLiteral("Z:") + QDir::toNativeSeparators(path).replace(QLatin1Char('/'), '\\');
}

// Runs a Windows program of VU1_WINDOWS_BIN under wine to its end; input goes to its stdin, which
// is closed after it unless whileRunning is given (it runs once the program has started).
CtlRun RunWine(const QString& program, const QStringList& args, const QByteArray& input = {},
               const std::function<void(QProcess&)>& whileRunning = {}) {
  QProcess wine;
  CtlRun run;
  QObject::connect(&wine, &QProcess::readyReadStandardError,
                   [&] { run.err += wine.readAllStandardError(); });
  QObject::connect(&wine, &QProcess::readyReadStandardOutput,
                   [&] { run.out += wine.readAllStandardOutput(); });
  wine.start(QStringLiteral("wine"), QStringList{QDir(WindowsBin()).filePath(program)} + args);
  if (!wine.waitForStarted()) return run;
  wine.write(input);
  if (whileRunning) {
    whileRunning(wine);
  } else {
    wine.closeWriteChannel();
  }
  if (!WaitUntil([&] { return wine.state() == QProcess::NotRunning; }, kWinePatienceMs)) {
    wine.kill();
    wine.waitForFinished();
    return run;
  }
  run.out += wine.readAllStandardOutput();
  run.err += wine.readAllStandardError();
  run.exitCode = wine.exitStatus() == QProcess::NormalExit ? wine.exitCode() : -1;
  return run;
}

// Runs a wine tool (reg, wineserver) to its end; true on exit code 0.
bool RunWineTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  return p.waitForFinished(kWinePatienceMs) && p.exitStatus() == QProcess::NormalExit &&
         p.exitCode() == 0;
}

// The unit's location text of address a (30 characters, umlauts in every fifth).
std::string UnitText(int a) {
  std::string text = (a % 5 == 0 ? "Fl\xFCr " : "Halle ") + std::to_string(a);
  text.resize(30, ' ');
  return text;
}

sim::SimOptions UnitWithTexts(bool paced) {
  sim::SimOptions options;
  options.paced = paced;
  for (int a = 1; a <= 999; ++a) options.locationTexts.push_back(UnitText(a));
  return options;
}

// A data folder and the unit's log; the unit itself comes from each test.
class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(WindowsBin().isEmpty())
        << "VU1_WINDOWS_BIN names no folder of the Windows programs (scripts/windows.sh --test "
           "sets it)";
    ASSERT_TRUE(QFileInfo::exists(QDir(WindowsBin()).filePath(QStringLiteral("vu1ctl.exe"))));
    ASSERT_TRUE(dir.isValid());
  }
  sim::SimLogFn logInto() {
    return [this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex);
      unitLog += std::string(line) + "\n";
    };
  }
  std::string log() {
    std::lock_guard<std::mutex> lock(mutex);
    return unitLog;
  }
  QString data(const QString& name = {}) const {
    return name.isEmpty() ? dir.path() : QDir(dir.path()).filePath(name);
  }
  // The usual options of vu1ctl.exe: the data folder (as Windows names it) and the command.
  QStringList ctl(const QStringList& ports, const QStringList& command) const {
    return ports + QStringList{QStringLiteral("--data-dir"), ZPath(data())} + command;
  }

  // Find, the 999 texts, the test book and Get Result through vu1ctl.exe on the given ports.
  void serviceVisit(const QStringList& ports, const QByteArray& foundLine) {
    const CtlRun find = RunWine(QStringLiteral("vu1ctl.exe"), ctl(ports, {QStringLiteral("find")}));
    EXPECT_EQ(find.exitCode, 0) << find.err.toStdString();
    EXPECT_TRUE(find.out.startsWith(foundLine)) << find.out.toStdString();

    const CtlRun texts = RunWine(QStringLiteral("vu1ctl.exe"),
                                 ctl(ports, {QStringLiteral("texts"), QStringLiteral("download")}));
    EXPECT_EQ(texts.exitCode, 0) << texts.err.toStdString();
    std::string file;
    for (int a = 1; a <= 999; ++a) file += " " + UnitText(a) + "\r\n";
    EXPECT_TRUE(ReadFile(data(QStringLiteral("VU1_Orte.txt"))).toStdString() == file)
        << "the download differs: " << texts.out.toStdString();

    const CtlRun book =
        RunWine(QStringLiteral("vu1ctl.exe"), ctl(ports, {QStringLiteral("testbook")}));
    EXPECT_EQ(book.exitCode, 0) << book.err.toStdString();
    const QStringList entries =
        QDir(data()).entryList({QStringLiteral("VU1_Buch_*.txt")}, QDir::Files);
    ASSERT_EQ(entries.size(), 1) << book.out.toStdString();
    EXPECT_TRUE(ReadFile(data(entries.front())).contains("\r\n")) << entries.front().toStdString();

    const CtlRun result =
        RunWine(QStringLiteral("vu1ctl.exe"), ctl(ports, {QStringLiteral("result")}), "HV5\n");
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QByteArray codes = ReadFile(data(QStringLiteral("VU1_Result.txt")));
    EXPECT_TRUE(codes.startsWith("% Name : C:\\VU1_Result.txt\r\n%\r\n% Adresse 001 : "))
        << codes.left(200).toStdString();
    EXPECT_EQ(codes.count("\r\n"), 1001);
  }

  QTemporaryDir dir;
  std::mutex mutex;
  std::string unitLog;
};

TEST_F(WineTest, Vu1ctlOverTcp) {
  std::string error;
  const auto unit = sim::TcpSimulator::start(UnitWithTexts(false), {.host = "127.0.0.1", .port = 0},
                                             logInto(), &error);
  ASSERT_TRUE(unit) << error;
  const QString device = QStringLiteral("tcp://") + QString::fromStdString(unit->address());
  serviceVisit({QStringLiteral("--port"), QStringLiteral("COM1=") + device},
               "COM1 " + device.toUtf8() + " TQ-1");
}

// COM1 of the wine prefix is the unit's pseudo-terminal (HKLM\Software\Wine\Ports), reached
// through a link that each test points at its own unit; the port search finds it on its own.
class WineComPortTest : public WineTest {
 protected:
  static QString comLink() {
    return QDir(qEnvironmentVariable("WINEPREFIX")).filePath(QStringLiteral("vu1-com1"));
  }
  static void SetUpTestSuite() {
    ASSERT_FALSE(qEnvironmentVariable("WINEPREFIX").isEmpty()) << "no wine prefix of our own";
    ASSERT_TRUE(RunWineTool(
        QStringLiteral("wine"),
        {QStringLiteral("reg"), QStringLiteral("add"),
         QStringLiteral("HKLM\\Software\\Wine\\Ports"), QStringLiteral("/v"),
         QStringLiteral("COM1"), QStringLiteral("/d"), comLink(), QStringLiteral("/f")}));
    // The port names are read when wine starts: end the running one (when there is none, there
    // is nothing to end).
    RunWineTool(QStringLiteral("wineserver"), {QStringLiteral("-k")});
  }
  void startUnit(bool paced) {
    std::string error;
    unit = sim::PtySimulator::start(UnitWithTexts(paced), logInto(), &error);
    ASSERT_TRUE(unit) << error;
    QFile::remove(comLink());
    ASSERT_TRUE(QFile::link(QString::fromStdString(unit->devicePath()), comLink()));
  }
  std::unique_ptr<sim::PtySimulator> unit;
};

TEST_F(WineComPortTest, Vu1ctlPortSearchAndAPacedServiceVisit) {
  ASSERT_NO_FATAL_FAILURE(startUnit(true));
  serviceVisit({}, "COM1 COM1 TQ-1");
  EXPECT_NE(log().find("answered 09"), std::string::npos) << log();
}

// Ctrl+C (wine hands SIGINT to the console's control handler) ends vu1ctl.exe as SIGINT ends
// vu1ctl: in a wait for the unit, the run ends cleanly with 130, the download file as it was and
// the records received in the incomplete file; in a read of standard input that never ends, at
// once with 130.
TEST_F(WineComPortTest, CtrlCEndsAWaitAndAReadOfStandardInputWith130) {
  ASSERT_NO_FATAL_FAILURE(startUnit(true));
  const QDir folder(data());
  QString partial;
  const CtlRun download = RunWine(
      QStringLiteral("vu1ctl.exe"), ctl({}, {QStringLiteral("texts"), QStringLiteral("download")}),
      {}, [&](QProcess& wine) {
        wine.closeWriteChannel();
        ASSERT_TRUE(WaitUntil(
            [&] {
              const QStringList found =
                  folder.entryList({QStringLiteral("VU1_Orte_unvollstaendig_*")});
              if (found.size() == 1) partial = folder.filePath(found[0]);
              return !partial.isEmpty() && QFileInfo(partial).size() > 100;
            },
            kWinePatienceMs));
        ::kill(pid_t(wine.processId()), SIGINT);
      });
  EXPECT_EQ(download.exitCode, 130) << download.err.toStdString();
  EXPECT_TRUE(
      download.err.startsWith("vu1ctl: interrupted while waiting for the location text download"))
      << download.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("VU1_Orte.txt"))));
  const QByteArray got = ReadFile(partial);
  EXPECT_TRUE(got.endsWith("\r\n")) << got.toStdString();
  EXPECT_LT(got.count("\r\n"), 999);

  // The trace file is made before standard input is read: the sign that the run stands.
  const QString trace = data(QStringLiteral("trace.txt"));
  const std::size_t before = log().size();
  const CtlRun upload =
      RunWine(QStringLiteral("vu1ctl.exe"),
              ctl({QStringLiteral("--trace"), ZPath(trace)},
                  {QStringLiteral("texts"), QStringLiteral("upload"), QStringLiteral("-")}),
              " Halle 1\r\n", [&](QProcess& wine) {
                // Standard input stays open: the read would wait for ever.
                ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(trace); }, kWinePatienceMs));
                ::kill(pid_t(wine.processId()), SIGINT);
              });
  EXPECT_EQ(upload.exitCode, 130) << upload.err.toStdString();
  // Text written on Windows ends its lines with CR LF.
  EXPECT_EQ(upload.err, "vu1ctl: interrupted while reading the location text file\r\n");
  EXPECT_EQ(log().find("received", before), std::string::npos) << "sent: " << log();
}

// The window under wine (offscreen) finds the unit and connects, over the wine COM port and
// over TCP: the unit answers its connect request.
TEST_F(WineComPortTest, Vu1toolConnectsThroughTheComPortAndOverTcp) {
  ASSERT_TRUE(QFileInfo::exists(QDir(WindowsBin()).filePath(QStringLiteral("vu1tool.exe"))));
  ASSERT_NO_FATAL_FAILURE(startUnit(false));
  std::string error;
  const auto network = sim::TcpSimulator::start(
      UnitWithTexts(false), {.host = "127.0.0.1", .port = 0}, logInto(), &error);
  ASSERT_TRUE(network) << error;
  const QString device = QStringLiteral("tcp://") + QString::fromStdString(network->address());

  for (const QStringList& ports :
       {QStringList{}, QStringList{QStringLiteral("--port"), QStringLiteral("COM1=") + device}}) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      unitLog.clear();
    }
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // wine hands a Windows program the variables of Qt only as WINEQT_*.
    env.insert(QStringLiteral("WINEQT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("wine"),
               QStringList{QDir(WindowsBin()).filePath(QStringLiteral("vu1tool.exe")),
                           QStringLiteral("--data-dir"), ZPath(data())} +
                   ports);
    ASSERT_TRUE(tool.waitForStarted());
    EXPECT_TRUE(
        WaitUntil([&] { return log().find("connect request, answered 09") != std::string::npos; },
                  kWinePatienceMs))
        << (ports.isEmpty() ? "COM1: " : "TCP: ") << log() << tool.readAll().toStdString();
    tool.kill();
    tool.waitForFinished();
  }
}

}  // namespace
}  // namespace vu1::gui::test
