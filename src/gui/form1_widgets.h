#pragma once

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <array>

namespace vu1::gui {

// The controls of the main window Form1 that the shell draws or wires. Every widget carries the
// control's name as objectName; the frames and plain labels exist too but need no pointer.
struct Form1Widgets {
  QTabWidget* SSTab1 = nullptr;
  QTableView* MSFlexGrid1 = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblCOM = nullptr;
  QPushButton* cmdConnect = nullptr;
  QPushButton* cmdWerseinstellungen = nullptr;
  QPushButton* cmdUhrzeit = nullptr;
  QPushButton* cmdLichtOn = nullptr;
  QPushButton* cmdLichtOff = nullptr;
  QPushButton* cmdUnconnect = nullptr;
  QLineEdit* txtOrt = nullptr;
  QLabel* lblZeichen = nullptr;  // above txtOrt: how many of the 30 characters are used
  QPushButton* Command2 = nullptr;
  QLabel* lblAdress = nullptr;
  QProgressBar* STprogressBar1 = nullptr;
  QPushButton* cmdSendOrts = nullptr;
  QPushButton* cmdUploadOrtstexte = nullptr;

  QPushButton* cmdDownloadTestBook = nullptr;
  QPushButton* cmdUebersicht = nullptr;  // beside the download: opens the window "Übersicht"
  QRadioButton* Option1 = nullptr;
  QRadioButton* Option2 = nullptr;
  QLabel* lblStatus1 = nullptr;
  QProgressBar* STprogressBar2 = nullptr;
  QPushButton* cmdPortOpen = nullptr;
  QLabel* lblEmulator = nullptr;
  QPlainTextEdit* rtfDrucker = nullptr;

  QPushButton* Command1 = nullptr;
  QLabel* STclock1 = nullptr;

  QAction* mnuNeu = nullptr;
  QAction* mnuOpen = nullptr;
  QAction* mnuSave = nullptr;
  QAction* mnuEnd = nullptr;
  QMenu* mnuComPort = nullptr;
  QAction* mnuAutomatisch = nullptr;
  std::array<QAction*, 15> mnuCom{};  // index n is the entry COM n; index 0 unused
  QAction* mnuNeuSuchen = nullptr;    // "Neu suchen": the port search again, below the ports
  QAction* mnuMonitor = nullptr;      // "Monitor…": the traffic monitor, below the ports
  QAction* mnuDatenSave = nullptr;
  QAction* mnuUebersicht = nullptr;
  // The menu "Anlage": the installation the tool works in.
  QMenu* mnuAnlage = nullptr;
  QAction* mnuAnlageNeu = nullptr;
  QAction* mnuAnlageWaehlen = nullptr;
  QAction* mnuAnlageBearbeiten = nullptr;
  QAction* mnuBetriebsbuch = nullptr;
};

// Width of the address column of the grid; the location text column takes the rest.
inline constexpr int kAddressColumnPx = 70;
// Characters of a location text towards the unit and in files.
inline constexpr int kLocationTextChars = 30;

// Builds the whole control tree of Form1 (tabs, frames, buttons, labels, grid, printer text,
// progress bars, menus, clock label) into window with the captions the operator knows, and
// returns the controls. Labels show plain text only. Nothing is wired here. The grid and the
// printer text take whatever room the window has beyond what the frames beside them need.
// Every menu and entry has an access key; "Ortstexte laden" and "Ortstexte speichern" have the
// system's usual shortcuts for open and save. Every button has an access key of its own in the
// window (Alt and the underlined letter; the caption reads as it always did). Tab runs through
// the grid, the editor, "ENTER", the service and transfer buttons and the tabs; the grid, which
// has the focus at start, keeps its arrow keys and gives Tab on.
Form1Widgets BuildForm1(QMainWindow& window);

}  // namespace vu1::gui
