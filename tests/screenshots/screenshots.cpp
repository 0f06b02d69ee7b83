// vu1_screenshots: renders the tool's windows with a simulated unit into PNG files, for the README
// and the AppStream metainfo. Run by scripts/screenshots.sh on a virtual X display; not part of
// the test suite and not installed.
//
//   vu1_screenshots OUTDIR [PREFIX]
//   vu1_screenshots --screen FILE
//
// Writes PREFIX-main-ortstexte.png, -main-druckeremulator.png, -uebersicht.png, -ext-pc.png,
// -monitor.png, -betriebsbuch.png, -anlage-waehlen.png, -neue-anlage.png,
// -verbindung-verloren.png (the main window after the unit hung up; each window as the window
// system shows it, without the frame), -screen.png (the whole screen with the main window, so a
// reader sees whether it fits) and -screen-uebersicht.png (the same with "Übersicht" open over
// the main window). Exits 1 when a step does not end as it should.
// With --screen it only photographs the whole screen into FILE: the window of another program
// (vu1tool.exe under wine) as the display shows it.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tool.h"
#include "events/form1_events.h"
#include "gui/ext_pc_window.h"
#include "gui/installation_dialogs.h"
#include "gui/installation_menu.h"
#include "gui/logbook_window.h"
#include "gui/main_window.h"
#include "gui/monitor_window.h"
#include "gui/overview_window.h"
#include "gui/qt_operator.h"
#include "host/installations.h"
#include "host/logbook_file.h"
#include "host/port_map.h"
#include "host/running_tool.h"
#include "platform/log.h"
#include "sim/pty_simulator.h"

namespace {

using vu1::Job;
using vu1::Outcome;

bool Fail(const char* what) {
  std::fprintf(stderr, "vu1_screenshots: %s\n", what);
  return false;
}

// Runs the event loop until done() holds; false after timeoutMs.
template <typename Done>
bool WaitFor(Done done, int timeoutMs = 60000) {
  QElapsedTimer since;
  since.start();
  while (!done()) {
    if (since.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Lets pending paints and layouts happen.
void Settle() {
  QElapsedTimer since;
  since.start();
  while (since.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget& window, const QString& file) {
  window.raise();
  window.activateWindow();
  Settle();
  if (!window.grab().save(file)) return Fail("cannot write a screenshot");
  std::printf("%s\n", qPrintable(file));
  return true;
}

// The whole screen that window is on, with every window open on it.
bool SaveScreen(QWidget& window, const QString& file) {
  QScreen* screen = window.screen();
  if (!screen) return true;  // nothing to photograph without a screen
  Settle();
  if (!screen->grabWindow(0).save(file)) return Fail("cannot write the screen");
  std::printf("%s\n", qPrintable(file));
  return true;
}

// Location texts of a small building, the rest of the 999 addresses without one.
std::vector<std::string> SampleTexts() {
  std::vector<std::string> texts(999, "Keine Ortsangabe");
  const char* const named[] = {"Treppenhaus Nord EG",
                               "Treppenhaus Nord 1.OG",
                               "Flur 1.OG West",
                               "Flur 1.OG Ost",
                               "Technikraum UG",
                               "Ausgang Tiefgarage",
                               "Kantine Notausgang",
                               "Treppenhaus S\xFC"
                               "d EG",
                               "Lager Halle 2",
                               "B\xFC"
                               "ro 2.14"};
  for (size_t i = 0; i < std::size(named); ++i) texts[i] = named[i];
  return texts;
}

bool Run(const QString& outDir, const QString& prefix) {
  QTemporaryDir data;
  if (!data.isValid()) return Fail("no temporary data folder");
  vu1::sim::SimOptions sim;
  sim.paced = false;  // the pictures, not the line's pace
  sim.locationTexts = SampleTexts();
  std::string error;
  auto unit = vu1::sim::PtySimulator::start(
      sim, [](std::string_view) {}, &error);
  if (!unit) return Fail("the simulated unit did not start");

  vu1::host::PortMap ports;
  ports.set(1, QString::fromStdString(unit->devicePath()));
  // The name the logbook's lines are signed with.
  qputenv("VU1_TECHNICIAN", "J\u00f6rg Wei\u00df");
  vu1::gui::QtOperator op(data.path());
  vu1::StderrLog log;
  vu1::host::RunningTool running(std::move(ports),
                                 std::filesystem::path(data.path().toStdU16String()), op, log);
  vu1::Tool& tool = running.tool();
  vu1::host::Shell& shell = running.shell();
  vu1::gui::MainWindow window(shell);
  window.setSettingsFile(data.filePath(QStringLiteral("settings.ini")));
  op.setParentWidget(&window);
  vu1::gui::MonitorWindow monitor(running.traffic(), &window);
  vu1::gui::ExtPcWindow form3(shell);
  // Placed as the tool places them: fully on the screen, at every scale.
  window.places().manage(monitor, window);
  window.places().manage(form3, window);
  // A technician's installations; the pictures are taken in the first, whose logbook the jobs
  // below fill.
  std::optional<vu1::host::InstallationFolder> site;
  for (const auto& [name, address] :
       {std::pair{"Klinikum Nord", "Nordring 5, 20095 Hamburg"},
        std::pair{"Rathaus Altstadt", "Marktplatz 1, 20095 Hamburg"},
        std::pair{"Gesamtschule Ost", "Bergweg 2, 22111 Hamburg"},
        std::pair{"Logistikzentrum S\u00fcd", "Hafenstra\u00dfe 40, 21079 Hamburg"}}) {
    std::optional<vu1::host::InstallationFolder> made =
        vu1::host::OpenInstallation(running.root(), QString::fromUtf8(name).toStdString(), &error);
    if (!made) return Fail("cannot make an installation");
    made->info.address = QString::fromUtf8(address).toStdString();
    if (!vu1::host::SaveInstallationInfo(made->folder, made->info).ok())
      return Fail("cannot write an installation's info file");
    if (!site) site = made;
  }
  vu1::gui::InstallationMenu installations(window, running, QString());
  shell.deliver(vu1::Form_Load);
  installations.start(site);
  window.show();

  const auto done = [&tool](Job job) { return tool.jobs.latest(job).outcome == Outcome::kDone; };
  if (!WaitFor([&] { return done(Job::kConnect); })) return Fail("the unit did not connect");
  window.widgets().cmdUploadOrtstexte->click();  // "Download (VU1 -> PC)"
  if (!WaitFor([&] { return done(Job::kTextsDownload); })) return Fail("no text download");

  const QString base = QDir(outDir).filePath(prefix + QStringLiteral("-"));

  // The monitor with an exchange whose frames it names, one row each: a connect request and its
  // answer, a test-book download (the entry of 999 addresses arrives in many reads), the light on
  // and off; the entry selected, so that the detail pane shows its bytes.
  monitor.showAndRaise();
  monitor.findChild<QPushButton*>(QStringLiteral("cmdLoeschen"))->click();
  const auto next = [&tool](Job job) { return tool.jobs.latest(job).seq; };
  const uint64_t connects = next(Job::kConnect);
  window.widgets().cmdConnect->click();
  if (!WaitFor([&] { return next(Job::kConnect) > connects && done(Job::kConnect); }))
    return Fail("no answer to Connect");
  window.widgets().cmdDownloadTestBook->click();
  if (!WaitFor([&] { return done(Job::kTestBook); })) return Fail("no test-book entry");
  for (QPushButton* light : {window.widgets().cmdLichtOn, window.widgets().cmdLichtOff}) {
    const uint64_t before = next(Job::kServiceCommand);
    light->click();
    if (!WaitFor([&] { return next(Job::kServiceCommand) > before; })) return Fail("no light");
  }
  monitor.catchUp();
  QAbstractItemModel* rows = monitor.view()->model();
  for (int row = 0; row < rows->rowCount(); ++row) {
    const QModelIndex meaning = rows->index(row, vu1::gui::TrafficModel::kMeaning);
    if (meaning.data().toString().startsWith(QStringLiteral("Pr\u00fcfbuch Eintrag:"))) {
      monitor.view()->setCurrentIndex(meaning);
    }
  }
  if (monitor.detailPane()->toPlainText().isEmpty()) return Fail("no test-book entry to show");
  if (!Save(monitor, base + QStringLiteral("monitor.png"))) return false;
  monitor.close();
  window.widgets().SSTab1->setCurrentIndex(0);
  if (!Save(window, base + QStringLiteral("main-ortstexte.png"))) return false;
  if (!SaveScreen(window, base + QStringLiteral("screen.png"))) return false;

  window.widgets().SSTab1->setCurrentIndex(1);
  window.widgets().cmdPortOpen->click();  // "Emulator Ein"
  Settle();
  unit->printSample();
  if (!WaitFor([&] { return done(Job::kPrintJob); })) return Fail("no print job");
  if (!Save(window, base + QStringLiteral("main-druckeremulator.png"))) return false;

  window.widgets().mnuUebersicht->trigger();
  vu1::gui::OverviewWindow* overview = window.overviewWindow();
  if (!overview || !WaitFor([&] { return overview->isVisible(); })) return Fail("no overview");
  if (!Save(*overview, base + QStringLiteral("uebersicht.png"))) return false;
  if (!SaveScreen(*overview, base + QStringLiteral("screen-uebersicht.png"))) return false;
  overview->close();

  shell.deliver([](vu1::Tool& t) { t.form3.window.show(); });
  if (!WaitFor([&] { return form3.isVisible(); })) return Fail("no external PC window");
  form3.widgets().mnuCom[1]->trigger();  // the window's own port: COM1, the simulated unit
  Settle();
  form3.widgets().btConnect->click();
  if (!WaitFor([&] { return done(Job::kExtCommand); })) return Fail("no answer to Connect");
  form3.widgets().btGetResult->click();
  if (!WaitFor([&] { return done(Job::kGetResult); })) return Fail("no Get Result");
  if (!Save(form3, base + QStringLiteral("ext-pc.png"))) return false;
  form3.close();

  // The visit's logbook, with a note of the technician.
  const std::filesystem::path logbook = site->folder / vu1::kLogbookFileName;
  vu1::host::DiskLogbookFile book(logbook);
  if (!vu1::AddLogbookNote(book, tool.clock, vu1::host::TechnicianName(),
                           "Leuchtmittel Adresse 007 getauscht")
           .ok()) {
    return Fail("no note");
  }
  window.openLogbook(logbook, QString::fromStdString(site->info.name));
  vu1::gui::LogbookWindow* logbookWindow = window.logbookWindow();
  if (!logbookWindow || !WaitFor([&] { return !logbookWindow->loading(); }))
    return Fail("no logbook");
  if (!Save(*logbookWindow, base + QStringLiteral("betriebsbuch.png"))) return false;
  logbookWindow->close();

  vu1::gui::InstallationListDialog list(vu1::host::ListInstallations(running.root(), log),
                                        site->info.name, &window);
  list.show();
  if (!Save(list, base + QStringLiteral("anlage-waehlen.png"))) return false;
  list.close();
  vu1::gui::InstallationDialog made(&window);
  made.txtName->setText(QStringLiteral("Hallenbad West"));
  made.txtAdresse->setText(QStringLiteral("Am Stadtpark 3, 22767 Hamburg"));
  made.txtNotizen->setPlainText(
      QStringLiteral("Zentralbatterie im Keller, Schl\u00fcssel beim "
                     "Hausmeister"));
  made.show();
  if (!Save(made, base + QStringLiteral("neue-anlage.png"))) return false;
  made.close();

  // Last, the line pulled: the status bar's message and its connection field say the same, and
  // "Neu verbinden" offers the way back.
  window.widgets().SSTab1->setCurrentIndex(0);
  unit->hangUp();
  if (!WaitFor([&tool] { return tool.g.lostPort != 0; })) return Fail("the lost line was not seen");
  return Save(window, base + QStringLiteral("verbindung-verloren.png"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // A step that waits for a box nobody closes must not hold the script for ever.
  QTimer::singleShot(180000, [] {
    std::fprintf(stderr, "vu1_screenshots: timed out\n");
    std::_Exit(1);
  });
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == QStringLiteral("--screen")) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(args[2]) ? 0 : (Fail("cannot grab the screen"), 1);
  }
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: vu1_screenshots OUTDIR [PREFIX] | --screen FILE\n");
    return 2;
  }
  if (!QDir().mkpath(args[1])) return Fail("cannot create OUTDIR"), 1;
  return Run(args[1], args.size() == 3 ? args[2] : QStringLiteral("vu1tool")) ? 0 : 1;
}
