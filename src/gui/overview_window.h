#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/overview_model.h"
#include "host/shell.h"
#include "report/export_save.h"
#include "report/history.h"
#include "report/overview.h"

namespace vu1::gui {

// The window "Übersicht": the results of a test-book entry or of the external PC window beside
// the location texts, address by address. At the top the results to show ("Verlauf": the files
// in the data folder, newest first; the newest is shown when the window opens and whenever a new
// one is written), their type, date, range and file, and the counts; then "nur Fehler",
// "wiederholt fehlerhaft", a search box and the table, sorted by a click on a column's caption.
// Beside each address's result the table follows its faults across the folder's test-book
// entries: in how many there was one, and the first and last date. The location texts follow the
// table of the main window as it changes. "CSV speichern" and "PDF speichern" save the rows
// shown; the installation's name for the report is kept in the settings file. F5 reads the list
// again ("Aktualisieren"), Ctrl+F goes to the search box, Escape closes the window.
class OverviewWindow : public QWidget {
  Q_OBJECT

 public:
  struct Widgets {
    QComboBox* cboVerlauf = nullptr;
    QLabel* lblQuelle = nullptr;
    QLabel* lblZaehler = nullptr;
    QCheckBox* chkNurFehler = nullptr;
    QCheckBox* chkWiederholt = nullptr;
    QLineEdit* txtSuchen = nullptr;
    QLineEdit* txtAnlage = nullptr;
    QTableView* tblUebersicht = nullptr;
    QPushButton* cmdCsv = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdAktualisieren = nullptr;
    QLabel* lblStatus = nullptr;
  };

  // shell (and its tool) must outlive the window; settingsFile holds the installation's name.
  OverviewWindow(host::Shell& shell, const QString& settingsFile, QWidget* parent = nullptr);

  // Shows the window (in front when it is open) with the list of results read afresh.
  void open();
  // Reads the list of results again and shows the newest.
  void reload();
  // The installation the tool works in: its name goes on the reports. Empty (the data folder
  // itself): the name typed last, kept in the settings file.
  void setInstallationName(const QString& name);

  const Widgets& widgets() const { return w_; }
  const OverviewModel& model() const { return *model_; }
  // The overview shown; nothing when the data folder holds no results.
  const std::optional<Overview>& overview() const { return overview_; }

 private:
  void build();
  void wire();
  void fillHistory(const std::string& keepPath);
  void showItem(int index);
  void rejoin();
  void showRows();
  void followTool();
  OverviewView view() const;
  void saveCsv();
  void savePdf();
  // Asks where to save content under title (file type extension) and saves it there.
  void saveExport(const std::string& title, const std::string& extension, std::string_view content);
  void reportSave(const ExportOutcome& outcome);

  host::Shell& shell_;
  Tool& tool_;
  QSettings settings_;
  bool installationChosen_ = false;  // txtAnlage shows the chosen installation's name
  Widgets w_;
  OverviewModel* model_;
  std::vector<HistoryItem> history_;
  FaultHistory faultHistory_;
  std::optional<TestResults> results_;
  std::optional<Overview> overview_;
  int sortColumn_ = kColAddress;
  bool descending_ = false;
  uint64_t gridRevision_ = 0;
  uint64_t entryFiles_ = 0;
  uint64_t resultFiles_ = 0;
};

}  // namespace vu1::gui
