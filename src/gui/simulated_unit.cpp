// The simulated unit inside the tool on a POSIX pseudo-terminal, with its menu.

#include "gui/simulated_unit.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <string_view>
#include <utility>

#include "platform/log.h"
#include "sim/pty_simulator.h"
#include "sim/sim_report.h"

namespace vu1::gui {

namespace {

class PtyUnit : public SimulatedUnit {
 public:
  explicit PtyUnit(std::unique_ptr<sim::PtySimulator> unit) : unit_(std::move(unit)) {}

  QString device() const override { return QString::fromStdString(unit_->devicePath()); }

  // A menu of its own lets the operator make the simulated unit act on its own: print (to try
  // the printer emulator) or hang up (to see a lost line). It is not part of the tool's own menus
  // and is there only while simulating.
  void addMenu(QMainWindow& window) override {
    sim::PtySimulator& unit = *unit_;
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Simulated unit"));
    menu->setObjectName(QStringLiteral("mnuSimulator"));
    QObject::connect(menu->addAction(QStringLiteral("&Print sample report")), &QAction::triggered,
                     [&unit] { unit.printSample(); });
    QObject::connect(menu->addAction(QStringLiteral("Print report from &file...")),
                     &QAction::triggered, [&window, &unit] {
                       const QString path = QFileDialog::getOpenFileName(
                           &window, QStringLiteral("Report for the simulated unit to print"));
                       if (path.isEmpty()) return;
                       std::string report, error;
                       if (sim::loadReportFile(path.toStdString(), &report, &error)) {
                         unit.print(std::move(report));
                       } else {
                         QMessageBox::warning(&window, QStringLiteral("VU1 Tool"),
                                              QString::fromStdString(error));
                       }
                     });
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("&Hang up")), &QAction::triggered,
                     [&unit] { unit.hangUp(); });
  }

 private:
  std::unique_ptr<sim::PtySimulator> unit_;
};

}  // namespace

std::unique_ptr<SimulatedUnit> SimulatedUnit::start(Log& log, std::string* error, int* exitCode) {
  sim::SimOptions options;
  options.paced = true;
  std::string why;
  std::unique_ptr<sim::PtySimulator> unit = sim::PtySimulator::start(
      options, [&log](std::string_view line) { log.line("sim: " + std::string(line)); }, &why);
  if (!unit) {
    *error = "the simulated unit did not start: " + why;
    *exitCode = 1;
    return nullptr;
  }
  return std::make_unique<PtyUnit>(std::move(unit));
}

}  // namespace vu1::gui
