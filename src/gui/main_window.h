#pragma once

#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gui/form1_widgets.h"
#include "gui/job_status.h"
#include "gui/location_model.h"
#include "gui/window_places.h"
#include "host/shell.h"

namespace vu1::gui {

class LocationTextValidator;
class LogbookWindow;
class OverviewWindow;
class ProgressiveText;

// The main window Form1: draws the core's Form1 state and turns the operator's clicks, menu
// choices and keys into inputs through the shell. After each batch of inputs it updates only
// the widgets whose state changed (the grid and rtfDrucker by their revision counters), so a
// received byte does not reload the printer text or lose the operator's place in it.
// Every key-down in the window reaches Form_KeyDown before the control with the focus sees it;
// the key is not swallowed. Closing the window runs Form_Unload and then emits unloaded(), on
// which the program ends.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // shell (and its tool) must outlive the window.
  explicit MainWindow(host::Shell& shell, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Draws what changed in the core's state since the last draw. The shell's changed() calls it;
  // the operator calls it before a modal dialog.
  void draw();

  // Says text in the status bar until the next job reports (JobStatusBar::showNote).
  void showStatusNote(const QString& text, const QString& path = {}) {
    statusBar_.showNote(text, path);
  }

  // The controls, for the program's later wiring and for tests.
  const Form1Widgets& widgets() const { return w_; }
  // "Neu verbinden" in the status bar: shown while a port that was lost may be opened again.
  QPushButton* reconnectButton() const { return reconnect_; }

  // The settings file in which the window "Übersicht" keeps the installation's name and the
  // windows of their own their size and place (the program's settings file unless a test names
  // another); set before a window of its own first opens.
  void setSettingsFile(const QString& path) {
    settingsFile_ = path;
    places_.setSettingsFile(path);
  }
  // Where the windows that belong to this one open and what is remembered of them.
  WindowPlaces& places() { return places_; }
  // The installation the tool works in (its name), empty for the data folder itself: the
  // window "Übersicht" puts it on its reports.
  void setInstallationName(const QString& name);
  // The window "Übersicht" after it was first opened; nullptr before.
  OverviewWindow* overviewWindow() const { return overview_.get(); }
  // Opens the window "Betriebsbuch" on logbook (an installation's Betriebsbuch.log) of the
  // installation called installation, its notes signed with the technician's name; the menu
  // "Anlage" calls it for the chosen installation.
  void openLogbook(const std::filesystem::path& logbook, const QString& installation);
  // The window "Betriebsbuch" after it was first opened; nullptr before.
  LogbookWindow* logbookWindow() const { return logbook_.get(); }

 signals:
  // The window was closed and Form_Unload has run: the program ends (main connects it to quit).
  void unloaded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void wire();
  void setGridColumnWidths();
  void refreshPortTips();
  void showClock();
  void showCharacterCount();
  void openOverview();
  // A key for txtOrt, before the box sees it; true when it is swallowed.
  bool txtOrtKeyPress(QEvent* event);
  // Hands a key-down of the window to its key handler.
  void keyDown(const QKeyEvent& key);

  // Remembered values of what was drawn last; empty before the first draw.
  struct Drawn {
    std::optional<std::string> lblStatus, lblCOM, lblStatus1, lblAdress;
    std::optional<std::pair<int, int>> bar1, bar2;  // value, max
    std::optional<std::pair<bool, bool>> options, command1, unconnect;
    std::optional<int> lostPort;
    std::optional<uint64_t> rtfRevision;
    // Current row and column, and the shape they were drawn in (a new shape loses the cell).
    std::optional<std::array<int, 4>> gridCell;
  };

  host::Shell& shell_;
  Tool& tool_;
  Form1Widgets w_;
  LocationModel* model_;
  LocationTextValidator* txtOrtRule_ = nullptr;  // txtOrt's 30 characters, set up by wire()
  ProgressiveText* printerText_;
  QPushButton* reconnect_;
  Drawn drawn_;
  QTimer clockTimer_;
  bool closing_ = false;  // a close the core asked for is under way
  QString settingsFile_;
  QString installationName_;
  WindowPlaces places_;
  std::unique_ptr<OverviewWindow> overview_;  // a window of its own, closed with this one
  std::unique_ptr<LogbookWindow> logbook_;    // the same
  JobStatusBar statusBar_;
};

}  // namespace vu1::gui
