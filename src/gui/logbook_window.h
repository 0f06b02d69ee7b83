#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/logbook_model.h"
#include "host/shell.h"
#include "installation/logbook.h"
#include "report/export_save.h"

namespace vu1::gui {

// The window "Betriebsbuch": the logbook of one installation, newest line first, in the columns
// "Zeit", "Techniker", "Art", "Ergebnis" and "Details", with the jobs told in the words of the
// status bar and the technician's notes as notes. "Art" and the days "von" and "bis" choose the
// lines; the counts above the table say how many are shown, and how many damaged lines were
// skipped. "Notiz hinzufügen" appends the text beside it as a note of the technician, through
// the same locked, synced append as every job's line. "Aktualisieren" (F5) reads the logbook
// again, since another program (vu1ctl, a colleague's laptop on a shared folder) may have
// appended to it; "CSV speichern" saves the lines shown as the overview saves its rows; Escape
// closes the window. The logbook is read on a thread of its own, so that a long one does not
// hold up the window; the newest kShownLines lines are kept.
class LogbookWindow : public QWidget {
  Q_OBJECT

 public:
  // The most lines the window holds (about 30 MB); older ones are counted and named as left out.
  static constexpr size_t kShownLines = 100000;

  struct Widgets {
    QLabel* lblQuelle = nullptr;
    QComboBox* cboArt = nullptr;
    QCheckBox* chkVon = nullptr;
    QDateEdit* datVon = nullptr;
    QCheckBox* chkBis = nullptr;
    QDateEdit* datBis = nullptr;
    QPushButton* cmdAktualisieren = nullptr;
    QLabel* lblZaehler = nullptr;
    QTableView* tblBetriebsbuch = nullptr;
    QLineEdit* txtNotiz = nullptr;
    QPushButton* cmdNotiz = nullptr;
    QPushButton* cmdCsv = nullptr;
    QLabel* lblStatus = nullptr;
  };

  // shell (and its tool) must outlive the window; technician (UTF-8) signs the notes added here.
  LogbookWindow(host::Shell& shell, std::string technician, QWidget* parent = nullptr);
  ~LogbookWindow() override;

  // Shows the logbook file (an installation's Betriebsbuch.log) of the installation called
  // installation, read afresh, in front when the window is open already. The main window calls
  // it for the chosen installation.
  void open(const std::filesystem::path& logbook, const QString& installation);
  // Reads the logbook again (F5); the filter stays.
  void reload();

  // True while the logbook is being read; loaded() is emitted when it was.
  bool loading() const { return reader_ != nullptr; }
  const std::filesystem::path& logbook() const { return file_; }
  const Widgets& widgets() const { return w_; }
  const LogbookModel& model() const { return *model_; }

 signals:
  // The logbook was read and its lines are shown.
  void loaded();

 private:
  struct Reading;
  void build();
  void wire();
  void take(Reading& reading);
  void showRows();
  void addNote();
  void saveCsv();

  host::Shell& shell_;
  Tool& tool_;
  std::string technician_;
  Widgets w_;
  LogbookModel* model_;
  std::filesystem::path file_;
  QString installation_;
  std::deque<LogbookEntry> entries_;  // oldest first, as in the file
  uint64_t damaged_ = 0;
  uint64_t older_ = 0;
  QThread* reader_ = nullptr;
  bool readAgain_ = false;  // the logbook changed (a note, another file) while it was read
};

}  // namespace vu1::gui
