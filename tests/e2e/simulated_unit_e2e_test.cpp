// The tool against the simulated unit: as whole processes (vu1tool and vu1-sim, followed
// through vu1tool's log), and in process with the real serial link for a long print job and for
// the unit that --simulate runs inside the tool.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "e2e/program.h"
#include "e2e/tool_on_link.h"
#include "gui/controls.h"
#include "gui/gui_test_support.h"
#include "gui/simulated_unit.h"
#include "host/qt_text.h"
#include "printer/printer_emulator.h"
#include "sim/pty_simulator.h"
#include "sim/sim_report.h"
#include "support/null_fakes.h"

namespace vu1::gui::test {
namespace {

TEST(SimulatedUnitProcessTest, SearchFindsTheUnitBehindTwoMissingPorts) {
  const struct {
    const char* name;
    QStringList simOptions;
    QByteArray answer;
  } cases[] = {{"vu1", {}, "status:  TQ-1 is connect \n"},
               {"tq2", {QStringLiteral("--tq2")}, "status:  TQ-2 erkannt \n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("vu1"));
    Program sim(QStringLiteral(VU1_SIM_PATH),
                QStringList{QStringLiteral("--link"), link} + c.simOptions);
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(link).exists(); })) << sim.output().data();

    Program tool(QStringLiteral(VU1_TOOL_PATH),
                 {QStringLiteral("--port"), "COM1=" + dir.filePath(QStringLiteral("missing1")),
                  QStringLiteral("--port"), "COM2=" + dir.filePath(QStringLiteral("missing2")),
                  QStringLiteral("--port"), "COM3=" + link, QStringLiteral("--data-dir"),
                  dir.filePath(QStringLiteral("data"))});
    const qsizetype found = tool.waitFor("status: COM 3 found  VU1 is connect \n");
    ASSERT_GE(found, 0) << tool.output().data();
    EXPECT_GE(tool.waitFor(c.answer, found), 0) << tool.output().data();
    EXPECT_FALSE(tool.output().contains("No COM Port found")) << tool.output().data();
  }
}

// One second until the search starts, two ticks of 100 ms, the answers at the line rate: about
// 1.3 s on a quiet machine. How soon is printed, not judged: a loaded machine stretches it.
TEST(SimulatedUnitProcessTest, SimulateConnectsOnItsOwnAfterStart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QElapsedTimer since;
  since.start();
  Program tool(QStringLiteral(VU1_TOOL_PATH),
               {QStringLiteral("--simulate"), QStringLiteral("--data-dir"), dir.path()});
  ASSERT_GE(tool.waitFor("status:  TQ-1 is connect \n"), 0) << tool.output().data();
  std::printf("vu1tool --simulate connected %lld ms after start\n", (long long)since.elapsed());
}

// The tool in process with the real serial link on the simulated unit's pseudo-terminal.
class PrintJobOverPtyTest : public ::testing::Test, protected WithUnit, protected ToolOnLink {
 protected:
  PrintJobOverPtyTest() : ToolOnLink(device()) {}
  void SetUp() override { ASSERT_TRUE(unit); }
};

TEST_F(PrintJobOverPtyTest, FiveHundredLinesAreCapturedAndShown) {
  shell.deliver([](Tool& t) {
    Form_Load(t);
    t.timers.setEnabled(TimerId::Timer6, false);
    ASSERT_TRUE(t.port.selectPort(1).ok());
    ASSERT_TRUE(t.port.open().ok());
  });
  const std::string report = sim::generateReportLines(500);
  ASSERT_NE(report.find('\xFC'), std::string::npos);  // umlauts travel as single bytes
  unit->print(report);

  // Each CR ends a line; the LF after it opens the next one, as the unit's printer sees it.
  std::string expected;
  for (size_t start = 0; start < report.size();) {
    const size_t cr = report.find("\r\n", start);
    expected += (start ? "\n" : "") + report.substr(start, cr - start) + "\r\n";
    start = cr + 2;
  }
  QPlainTextEdit* rtf = window.widgets().rtfDrucker;
  const QString shown = host::PlainTextFromWin1252(expected);
  ASSERT_TRUE(WaitUntil([&] { return rtf->toPlainText() == shown; }, 20000))
      << rtf->toPlainText().size() << " of " << shown.size() << " characters shown";
  EXPECT_EQ(tool.g.captureFileName.rfind("C:\\VU1_Emulator_", 0), 0u);
  EXPECT_EQ(folder.read(tool.g.captureFileName.substr(3)), expected);
  EXPECT_FALSE(tool.g.captureOpen);
}

// The unit that --simulate runs inside the tool, started first, on the line of this system.
struct WithSimulatedUnit {
  vu1::test::NullLog unitLog;  // written from the unit's own thread
  std::string error;
  int exitCode = 0;
  std::unique_ptr<SimulatedUnit> unit = SimulatedUnit::start(unitLog, &error, &exitCode);
  QString device() const { return unit ? unit->device() : QString(); }
};

class SimulateMenuTest : public ::testing::Test, protected WithSimulatedUnit, protected ToolOnLink {
 protected:
  SimulateMenuTest() : ToolOnLink(device()) {}
};

// The simulated unit's menu speaks the window's German; "Leitung trennen" pulls the line as an
// unplugged cable would, and the status bar says so in both of its fields.
TEST_F(SimulateMenuTest, ItsMenuIsGermanAndPullsTheLine) {
  ASSERT_TRUE(unit) << error;
  unit->addMenu(window);
  const QMenu* menu = window.findChild<QMenu*>(QStringLiteral("mnuSimulator"));
  ASSERT_NE(menu, nullptr);
  QStringList captions{WithoutMnemonic(menu->title())};
  QAction* pull = nullptr;
  for (QAction* a : menu->actions()) {
    captions << (a->isSeparator() ? QStringLiteral("-") : WithoutMnemonic(a->text()));
    if (a->objectName() == QStringLiteral("mnuSimTrennen")) pull = a;
  }
  EXPECT_EQ(captions, QStringList({QStringLiteral("Simulierter VU1"),
                                   QStringLiteral("Beispielbericht drucken"),
                                   QStringLiteral("Bericht aus Datei drucken\u2026"),
                                   QStringLiteral("-"), QStringLiteral("Leitung trennen")}));
  ASSERT_NE(pull, nullptr);

  shell.deliver(Form_Load);  // the search at start finds the unit on COM1
  ASSERT_TRUE(WaitUntil([&] { return tool.jobs.latest(Job::kConnect).outcome == Outcome::kDone; }));
  pull->trigger();
  const auto field = [&](const char* name) {
    return window.statusBar()->findChild<QLabel*>(QLatin1String(name))->text();
  };
  EXPECT_TRUE(
      Eventually([&] { return field("jobStatus"); },
                 QStringLiteral("Verbindung zum TQ-1 an COM 1 verloren, Port geschlossen")));
  EXPECT_EQ(field("connectionStatus"), QStringLiteral("nicht verbunden \u2013 COM 1 verloren"));
  EXPECT_FALSE(window.reconnectButton()->isHidden());
}

}  // namespace
}  // namespace vu1::gui::test
