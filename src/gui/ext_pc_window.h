#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gui/job_status.h"
#include "host/shell.h"

namespace vu1::gui {

// The external PC window Form3 ("VU1 Tool ext. PC"): the frame "Status " with lblStatus1, the
// frame "VU1 Commands " with the buttons Connect, Get Status, Get Result and Start Check, the
// frame "VU1 " with rtfVU1 (the result file as plain text, read-only, monospaced), and its own
// "COM Port" menu COM1 to COM15, whose entries tell the device behind each number when the menu
// opens. It draws the core's Form3 state after every input (shown, not modal, at every show the
// core asks for) and turns clicks into the core's handlers. Closing it (Escape too) runs
// Form3_Unload.
class ExtPcWindow : public QMainWindow {
  Q_OBJECT

 public:
  struct Widgets {
    QLabel* lblStatus1 = nullptr;
    QPushButton* btConnect = nullptr;
    QPushButton* btGetStatus = nullptr;
    QPushButton* btGetResult = nullptr;
    QPushButton* btstartCheck = nullptr;
    QPlainTextEdit* rtfVU1 = nullptr;
    QMenu* mnuComPort = nullptr;
    std::array<QAction*, 16> mnuCom{};  // index n is the entry COM n; index 0 unused
  };

  // shell (and its tool) must outlive the window.
  explicit ExtPcWindow(host::Shell& shell, QWidget* parent = nullptr);

  void draw();
  const Widgets& widgets() const { return w_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void wire();

  host::Shell& shell_;
  Tool& tool_;
  Widgets w_;
  uint64_t drawnShows_ = 0;
  std::optional<std::string> drawnStatus_;
  std::optional<uint64_t> drawnRevision_;
  std::unique_ptr<JobStatusBar> statusBar_;
};

}  // namespace vu1::gui
