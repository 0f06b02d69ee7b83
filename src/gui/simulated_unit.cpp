// The simulated unit inside the tool, with its menu. Its line is a POSIX pseudo-terminal, or on
// Windows, which has none, a TCP connection on loopback (simulated_unit_line*.cpp).

#include "gui/simulated_unit.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <string_view>
#include <utility>

#include "gui/simulated_unit_line.h"
#include "platform/log.h"
#include "sim/sim_report.h"

namespace vu1::gui {

namespace {

class UnitOnLine : public SimulatedUnit {
 public:
  explicit UnitOnLine(SimulatedLine line) : line_(std::move(line)) {}

  QString device() const override { return QString::fromStdString(line_.device); }

  // A menu of its own lets the operator make the simulated unit act on its own: print (to try
  // the printer emulator) or hang up (to see a lost line). It is not part of the tool's own menus
  // and is there only while simulating.
  void addMenu(QMainWindow& window) override {
    sim::UnitLine& unit = *line_.unit;
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Simulierter VU1"));
    menu->setObjectName(QStringLiteral("mnuSimulator"));
    QAction* sample = menu->addAction(QStringLiteral("&Beispielbericht drucken"));
    sample->setObjectName(QStringLiteral("mnuSimBeispiel"));
    QObject::connect(sample, &QAction::triggered, [&unit] { unit.printSample(); });
    QAction* fromFile = menu->addAction(QStringLiteral("Bericht aus &Datei drucken\u2026"));
    fromFile->setObjectName(QStringLiteral("mnuSimDatei"));
    QObject::connect(fromFile, &QAction::triggered, [&window, &unit] {
      const QString path = QFileDialog::getOpenFileName(
          &window, QStringLiteral("Bericht, den der simulierte VU1 druckt"));
      if (path.isEmpty()) return;
      std::string report, error;
      if (sim::loadReportFile(path.toStdString(), &report, &error)) {
        unit.print(std::move(report));
      } else {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("VU1 Tool"),
                        QStringLiteral("Der Bericht kann nicht gedruckt werden."), QMessageBox::Ok,
                        &window);
        box.setInformativeText(QString::fromStdString(error));
        box.exec();
      }
    });
    menu->addSeparator();
    // The unit hangs up as a pulled cable or a server that drops the client would.
    QAction* hangUp = menu->addAction(QStringLiteral("Leitung &trennen"));
    hangUp->setObjectName(QStringLiteral("mnuSimTrennen"));
    QObject::connect(hangUp, &QAction::triggered, [&unit] { unit.hangUp(); });
  }

 private:
  SimulatedLine line_;
};

}  // namespace

std::unique_ptr<SimulatedUnit> SimulatedUnit::start(Log& log, std::string* error, int* exitCode) {
  sim::SimOptions options;
  options.paced = true;
  std::string why;
  SimulatedLine line = StartSimulatedLine(
      options, [&log](std::string_view text) { log.line("sim: " + std::string(text)); }, &why);
  if (!line.unit) {
    *error = "the simulated unit did not start: " + why;
    *exitCode = 1;
    return nullptr;
  }
  return std::make_unique<UnitOnLine>(std::move(line));
}

}  // namespace vu1::gui
