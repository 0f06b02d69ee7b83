#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <optional>
#include <string>
#include <vector>

#include "host/installations.h"
#include "installation/installation.h"

namespace vu1::gui {

// Why name (UTF-8) cannot be an installation's name, in the window's words; empty when it can.
QString NameProblemText(NameProblem problem);

// "Neue Anlage…" and "Anlage bearbeiten…": the name, address and notes of an installation. For
// a new one the name is typed and OK refuses a name no installation can have, saying why in the
// dialog; when editing, the name stands as it is and only address and notes change. Address and
// notes longer than an installation keeps are refused the same way.
class InstallationDialog : public QDialog {
 public:
  // Asks for a new installation.
  explicit InstallationDialog(QWidget* parent);
  // Edits info (of an existing installation).
  InstallationDialog(const InstallationInfo& info, QWidget* parent);

  // What was typed (UTF-8); the name as typed, the texts with their line breaks.
  InstallationInfo info() const;

  void accept() override;

  QLineEdit* txtName = nullptr;
  QLineEdit* txtAdresse = nullptr;
  QPlainTextEdit* txtNotizen = nullptr;
  QLabel* lblFehler = nullptr;  // why OK was refused

 private:
  void build(bool newOne);
};

// "Anlage wählen…": the installations of the data folder in a list (name, last visit, last test,
// faults then), filtered by a search box over name and address, with a first row that stands for
// the data folder itself. Enter or a double click chooses the selected row, Escape closes.
class InstallationListDialog : public QDialog {
 public:
  // list as host::ListInstallations gives it; current is the name of the installation chosen
  // now (UTF-8), nothing for the data folder. The rows are made once here: nothing is read while
  // the list is drawn.
  InstallationListDialog(std::vector<host::InstallationSummary> list,
                         const std::optional<std::string>& current, QWidget* parent);

  // After accept: the chosen installation, nothing for the data folder's own row.
  std::optional<host::InstallationFolder> chosen() const;
  // The row's name shown in the first column of each visible row, for tests and the screenshot.
  QStringList shownNames() const;

  QLineEdit* txtSuche = nullptr;
  QTableView* lstAnlagen = nullptr;

 private:
  void selectFirstMatch();
  int sourceRow() const;  // the selected row of the model; -1 when none

  std::vector<host::InstallationSummary> list_;
  QStandardItemModel* model_;
  QSortFilterProxyModel* filter_;
};

// The caption of the list's row that stands for the data folder itself.
QString RootRowCaption();

}  // namespace vu1::gui
