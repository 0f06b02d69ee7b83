#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <optional>
#include <string>
#include <vector>

#include "host/installations.h"
#include "host/network_address.h"
#include "installation/installation.h"

namespace vu1::gui {

// Why name (UTF-8) cannot be an installation's name, in the window's words; empty when it can.
QString NameProblemText(NameProblem problem);

// Why a network port typed for an installation cannot be its port, in the window's words; empty
// when it can.
QString PortProblemText(host::PortProblem problem);

// "Neue Anlage…" and "Anlage bearbeiten…": the name, address, notes and network port of an
// installation. For a new one the name is typed and OK refuses a name no installation can have,
// saying why in the dialog; when editing, the name stands as it is and the rest changes.
// Address and notes longer than an installation keeps are refused the same way. The network port
// is a line "tcp://HOST:PORT" or "rfc2217://HOST:PORT" and the COM number it goes on: OK refuses
// one --port would refuse, or that is no network line, saying why and marking the field; empty,
// the installation has none. A port the operator leaves as it was shown stays as the info file
// has it, whatever it holds.
class InstallationDialog : public QDialog {
 public:
  // Asks for a new installation; a network port goes on COM portNumber unless the operator
  // chooses another.
  explicit InstallationDialog(QWidget* parent, int portNumber = 1);
  // Edits info (of an existing installation); its port's number is shown, portNumber when it has
  // none.
  InstallationDialog(const InstallationInfo& info, QWidget* parent, int portNumber = 1);

  // What was typed (UTF-8); the name as typed, the texts with their line breaks; the port as the
  // edited installation has it while the port's fields are as shown, else "COMn=DEVICE" of what
  // the fields hold (checked by accept), empty for an empty field.
  InstallationInfo info() const;

  void accept() override;

  QLineEdit* txtName = nullptr;
  QLineEdit* txtAdresse = nullptr;
  QPlainTextEdit* txtNotizen = nullptr;
  QLineEdit* txtPort = nullptr;  // the network line, blank for none
  QSpinBox* spnPort = nullptr;   // the COM number it goes on
  QLabel* lblFehler = nullptr;   // why OK was refused

 private:
  void build(bool newOne, int portNumber);
  // True when the operator changed what the port's fields showed at first.
  bool portEdited() const;
  void markPort(const QString& problem);

  std::string port_;  // the port the edited installation has
  QString shownDevice_;
  int shownNumber_ = 1;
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
