#pragma once

#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "host/installation_switch.h"
#include "host/installations.h"
#include "host/running_tool.h"

namespace vu1::gui {

class MainWindow;

// The menu "Anlage" of the main window and what goes with it: the current installation in the
// window's title ("VU1 Tool – NAME", plain "VU1 Tool" in the data folder itself) and in a
// permanent field of the status bar beside the connection, remembered in the settings file
// across runs, and a logbook line that could not be written shown there and in a message box.
// "Neue Anlage…" makes (or, for a name that exists, opens) an installation, "Anlage wählen…"
// chooses one from the list or the data folder itself, "Anlage bearbeiten…" changes address,
// notes and network port of the current one (a new port is used from then on, as choosing the
// installation would use it), "Betriebsbuch…" opens its logbook. Choosing asks first about
// unsaved location texts and loads the installation's texts (host::SwitchInstallation); a new
// one may take the texts the table holds instead.
class InstallationMenu : public QObject {
  Q_OBJECT

 public:
  // window and running must outlive the menu. settingsFile keeps the current installation with
  // its data folder (group "installation"); empty remembers nothing.
  InstallationMenu(MainWindow& window, host::RunningTool& running, QString settingsFile);

  // At start, after Form_Load: works in installation (--anlage) or else the one the settings
  // file remembers for this data folder; a remembered one that no longer exists is forgotten
  // with a line in the log.
  // The table gets its texts; nothing is asked.
  void start(std::optional<host::InstallationFolder> installation);

  // Switches as the menu does (asking about unsaved texts); a refusal is shown in a message box.
  // The installation chosen already is kept as it is (kKept). A switch is said in the status
  // bar with what became of the table ("Anlage NAME gewählt: 999 Ortstexte geladen").
  host::SwitchOutcome choose(std::optional<host::InstallationFolder> installation,
                             host::TextsOnSwitch texts = host::TextsOnSwitch::kLoad);

  // The menu "Anlage": entries about the current installation (its logbook) are added below
  // its own ones.
  QMenu* menu() const;
  QLabel* field() const { return field_; }

 public slots:
  void newInstallation();
  void chooseFromList();
  void editCurrent();
  // Opens the window "Betriebsbuch" of the current installation.
  void openLogbook();

 signals:
  // The tool works in another installation (or the data folder itself) now.
  void installationChanged();

 private:
  void show();
  // Says in the status bar which installation the tool works in now and what the table holds,
  // from the reports of the texts' load or save made after report number since.
  void sayChosen(uint64_t since);
  // "Neue Anlage…" for a name no installation has yet, while the table holds texts of its own:
  // asks whether they go with the new installation. Nothing: the operator cancelled.
  std::optional<host::TextsOnSwitch> askKeepTexts(const std::string& name);
  void remember();
  QString rootText() const;
  void watchLogbook();

  MainWindow& window_;
  host::RunningTool& running_;
  QString settingsFile_;
  QLabel* field_;
  uint64_t logbookFailuresSeen_ = 0;
  // A line could not be written to the current installation's logbook (shown until a switch).
  bool logbookFailed_ = false;
};

}  // namespace vu1::gui
