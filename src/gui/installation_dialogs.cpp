/*
 * Builds the installation dialogs: a form for a new or edited installation's name, address, notes
 * and network port, and a searchable table for choosing one, plus the texts that turn name and
 * port problems into the window's words. InstallationDialog splits the stored port value into its
 * two port fields once and remembers what it showed. On OK it checks the name, the text lengths
 * and, only when the port fields changed, the port, and keeps the dialog open with the reason.
 * InstallationListDialog fills a QStandardItemModel once, with the data folder's row first and one
 * row per listed installation after it. InstallationFilter sits between that model and the table
 * so a search never hides the first row, and chosen maps the selected view row back through the
 * filter to list_.
 */
#include "gui/installation_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

#include "gui/window_places.h"
#include "host/installation_port.h"
#include "host/port_map.h"

namespace vu1::gui {

namespace {

// The role of the text the search box looks in: the name and the address.
constexpr int kSearchRole = Qt::UserRole + 1;
// The model row that stands for the data folder itself.
constexpr int kRootRow = 0;

// Used both for the refusal label and for the names of installations whose info file was read only
// in part.
const QColor kErrorColor(0xc0, 0x00, 0x00);
// A field whose value OK refused, until it is edited.
const QString kMarkedField = QStringLiteral("QLineEdit { border: 2px solid #c00000; }");

// Takes the bytes as UTF-8, the encoding the installation data is kept in.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Each field is padded with zeros to its width, so month 7 gives 07 and year 987 gives 0987; a
// missing time shows a dash so the cell is not left blank.
QString DateText(const std::optional<DateTime>& t) {
  if (!t) return QStringLiteral("\u2013");
  return QStringLiteral("%1.%2.%3 %4:%5")
      .arg(t->day, 2, 10, QLatin1Char('0'))
      .arg(t->month, 2, 10, QLatin1Char('0'))
      .arg(t->year, 4, 10, QLatin1Char('0'))
      .arg(t->hour, 2, 10, QLatin1Char('0'))
      .arg(t->minute, 2, 10, QLatin1Char('0'));
}

// Every cell is read-only; the table also sets NoEditTriggers.
QStandardItem* Cell(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  return item;
}

// Keeps the data folder's row whatever is searched, and the installations whose name or address
// holds the search text.
class InstallationFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // Blanks around the text are dropped, so a search of only spaces keeps every row;
  // invalidateFilter makes the proxy ask filterAcceptsRow again for every row.
  void setSearch(const QString& text) {
    search_ = text.trimmed();
    invalidateFilter();
  }

 protected:
  // row is the source model's row. Row 0 is kept whatever is typed so the data folder can always
  // be chosen; it carries no search text. Other rows match on kSearchRole, which holds name and
  // address, case-insensitively, so "hafen" keeps an installation at "Am Hafen 7".
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (row == kRootRow || search_.isEmpty()) return true;
    return sourceModel()
        ->index(row, 0, parent)
        .data(kSearchRole)
        .toString()
        .contains(search_, Qt::CaseInsensitive);
  }

 private:
  QString search_;
};

// OK and Cancel in the window's words, whether Qt's German texts are there or not; ok and
// "Abbrechen" (Alt+B) take access keys that the dialog's labels leave free.
QDialogButtonBox* Buttons(const QString& ok) {
  // A bare "OK" or "Cancel" from Qt could clash with the labels' access keys, so both texts are
  // set here.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(ok);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("A&bbrechen"));
  return buttons;
}

}  // namespace

// The trailing return covers a value outside the listed enumerators.
QString NameProblemText(NameProblem problem) {
  switch (problem) {
    case NameProblem::kNone:
      return {};
    case NameProblem::kEmpty:
      return QStringLiteral("Bitte einen Namen eingeben.");
    case NameProblem::kTooLong:
      return QStringLiteral("Der Name ist zu lang (h\u00f6chstens %1 Bytes).")
          .arg(kInstallationMaxName);
    case NameProblem::kNotUtf8:
      return QStringLiteral("Der Name enth\u00e4lt ung\u00fcltige Zeichen.");
    case NameProblem::kControl:
      return QStringLiteral("Der Name darf keine Steuerzeichen enthalten.");
    case NameProblem::kFormat:
      return QStringLiteral(
          "Der Name darf keine unsichtbaren Format- oder Richtungszeichen enthalten.");
    case NameProblem::kOnlyBlanks:
      return QStringLiteral("Der Name darf nicht nur aus Leerzeichen bestehen.");
  }
  return {};
}

// A malformed line and an unknown scheme get the same hint, since both want the same form typed.
QString PortProblemText(host::PortProblem problem) {
  using host::PortProblem;
  switch (problem) {
    case PortProblem::kNone:
      return {};
    case PortProblem::kForm:
    case PortProblem::kScheme:
      return QStringLiteral(
          "Bitte tcp://HOST:PORT oder rfc2217://HOST:PORT eingeben, z.\u00a0B. "
          "tcp://192.168.1.20:4001 \u2013 oder das Feld leer lassen.");
    case PortProblem::kNoTcpPort:
      return QStringLiteral(
          "Nach dem Host fehlt der TCP-Port: HOST:PORT, z.\u00a0B. tcp://192.168.1.20:4001.");
    case PortProblem::kTcpPort:
      return QStringLiteral("Der TCP-Port muss eine Zahl von 1 bis 65535 sein.");
    case PortProblem::kIpv6Address:
      return QStringLiteral("In den eckigen Klammern steht keine IPv6-Adresse.");
    case PortProblem::kHostName:
      return QStringLiteral(
          "Der Host ist weder ein Rechnername noch eine IP-Adresse (eine IPv6-Adresse steht in "
          "eckigen Klammern: tcp://[fd00::20]:4001).");
  }
  return {};
}

QString RootRowCaption() { return QStringLiteral("(keine Anlage \u2013 Datenordner)"); }

// shownDevice_ is still empty here, so the port line starts blank and the COM number box disabled.
InstallationDialog::InstallationDialog(QWidget* parent, int portNumber) : QDialog(parent) {
  build(true, portNumber);
  setWindowTitle(QStringLiteral("Neue Anlage"));
}

// port_ keeps the stored value byte for byte, so info() can hand it back unchanged while the port
// fields stay as shown.
InstallationDialog::InstallationDialog(const InstallationInfo& info, QWidget* parent,
                                       int portNumber)
    : QDialog(parent), port_(info.port) {
  // A port that is no port value at all is shown as it stands, so the operator sees what the
  // file holds.
  const QString port = Utf8(info.port);
  if (const std::optional<host::PortOption> parsed = host::ParsePortValue(port, nullptr)) {
    portNumber = parsed->number;
    shownDevice_ = parsed->device;
  } else {
    // An unparsable value goes whole into the line, and the box keeps the portNumber passed in.
    shownDevice_ = port;
  }
  // shownDevice_ must be set before build, which creates txtPort with it. The texts come after
  // build, because build creates the widgets.
  build(false, portNumber);
  setWindowTitle(QStringLiteral("Anlage bearbeiten"));
  txtName->setText(Utf8(info.name));
  txtAdresse->setText(Utf8(info.address));
  txtNotizen->setPlainText(Utf8(info.notes));
}

void InstallationDialog::build(bool newOne, int portNumber) {
  setObjectName(newOne ? QStringLiteral("dlgNeueAnlage") : QStringLiteral("dlgAnlageBearbeiten"));
  txtName = new QLineEdit;
  txtName->setObjectName(QStringLiteral("txtName"));
  // Editing keeps the name, which stands for the installation.
  txtName->setReadOnly(!newOne);
  txtAdresse = new QLineEdit;
  txtAdresse->setObjectName(QStringLiteral("txtAdresse"));
  txtNotizen = new QPlainTextEdit;
  txtNotizen->setObjectName(QStringLiteral("txtNotizen"));
  // Tab leaves the notes rather than inserting a tab character.
  txtNotizen->setTabChangesFocus(true);
  txtPort = new QLineEdit(shownDevice_);
  txtPort->setObjectName(QStringLiteral("txtPort"));
  txtPort->setPlaceholderText(QStringLiteral("tcp://HOST:PORT oder rfc2217://HOST:PORT"));
  spnPort = new QSpinBox;
  spnPort->setObjectName(QStringLiteral("spnPort"));
  // The range is set before the value so an out-of-range portNumber is clamped. shownNumber_ is
  // read back from the box so portEdited compares against the number actually shown.
  spnPort->setRange(1, host::kMaxPortNumber);
  spnPort->setPrefix(QStringLiteral("COM "));
  spnPort->setAccessibleName(QStringLiteral("COM Port des Netzwerk-Ports"));
  spnPort->setValue(portNumber);
  shownNumber_ = spnPort->value();
  const QString portTip = QStringLiteral(
      "Nur f\u00fcr eine Anlage, deren VU1 \u00fcber einen seriellen Ger\u00e4teserver im "
      "Netzwerk erreicht wird: Solange die Anlage gew\u00e4hlt ist, f\u00fchrt dieser COM Port "
      "dorthin (tcp://HOST:PORT: die Bytes der Leitung, rfc2217://HOST:PORT: Telnet nach RFC "
      "2217). Leer: kein Netzwerk-Port.");
  txtPort->setToolTip(portTip);
  spnPort->setToolTip(portTip);
  lblFehler = new QLabel;
  lblFehler->setObjectName(QStringLiteral("lblFehler"));
  // Plain text, so a reason holding characters that look like markup is shown as written.
  lblFehler->setTextFormat(Qt::PlainText);
  lblFehler->setWordWrap(true);
  QPalette palette = lblFehler->palette();
  palette.setColor(QPalette::WindowText, kErrorColor);
  lblFehler->setPalette(palette);

  // The number matters only for a line; an edit takes the mark away.
  const auto portChanged = [this] {
    spnPort->setEnabled(!txtPort->text().trimmed().isEmpty());
    markPort({});
  };
  // Called once by hand so the box's enabled state matches the initial line before any signal
  // fires.
  portChanged();
  connect(txtPort, &QLineEdit::textChanged, this, portChanged);
  // qOverload picks the int form of valueChanged.
  connect(spnPort, qOverload<int>(&QSpinBox::valueChanged), this, portChanged);

  auto* portRow = new QHBoxLayout;
  portRow->addWidget(txtPort, 1);
  portRow->addWidget(new QLabel(QStringLiteral("als")));
  portRow->addWidget(spnPort);
  auto* portLabel = new QLabel(QStringLiteral("Netzwerk-&Port:"));
  // The buddy lets Alt+P move focus into the line.
  portLabel->setBuddy(txtPort);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Name:"), txtName);
  form->addRow(QStringLiteral("&Adresse:"), txtAdresse);
  form->addRow(QStringLiteral("N&otizen:"), txtNotizen);
  form->addRow(portLabel, portRow);
  auto* buttons = Buttons(QStringLiteral("O&K"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(lblFehler);
  layout->addWidget(buttons);
  (newOne ? static_cast<QWidget*>(txtName) : txtAdresse)->setFocus();
  // The width is fixed and the height comes from the layout, then the window is kept on the
  // screen.
  resize(460, sizeHint().height());
  KeepOnScreen(*this);
}

// Compares the raw text, not the trimmed one, with what was shown. Typing the shown text back in
// counts as unchanged, so the stored value is kept.
bool InstallationDialog::portEdited() const {
  return txtPort->text() != shownDevice_ || spnPort->value() != shownNumber_;
}

// An empty problem clears both the frame style and the accessible description.
void InstallationDialog::markPort(const QString& problem) {
  txtPort->setStyleSheet(problem.isEmpty() ? QString() : kMarkedField);
  txtPort->setAccessibleDescription(problem);
}

InstallationInfo InstallationDialog::info() const {
  InstallationInfo typed{txtName->text().toStdString(), txtAdresse->text().toStdString(),
                         txtNotizen->toPlainText().toStdString()};
  const QString device = txtPort->text().trimmed();
  if (!portEdited()) {
    typed.port = port_;
  } else if (!device.isEmpty()) {
    typed.port = host::InstallationNetworkPort(spnPort->value(), device, nullptr)
                     .value_or(QStringLiteral("COM%1=%2")
                                   .arg(QString::number(spnPort->value()), device)
                                   .toStdString());
  }
  return typed;
}

// Checks run in a fixed order, name, then the lengths of address and notes, then the port, and
// only the first problem found is shown. Only a port problem marks a field and moves focus there.
void InstallationDialog::accept() {
  const InstallationInfo typed = info();
  QString problem = NameProblemText(InstallationNameProblem(typed.name));
  if (problem.isEmpty() &&
      (typed.address.size() > kInstallationMaxText || typed.notes.size() > kInstallationMaxText)) {
    problem = QStringLiteral("Adresse und Notizen haben h\u00f6chstens je %1 Bytes.")
                  .arg(kInstallationMaxText);
  }
  // An unchanged stored port is never checked, so an installation with an odd value can still be
  // edited. A non-empty port after an edit means the line was not blank.
  if (problem.isEmpty() && portEdited() && !typed.port.empty()) {
    host::PortProblem why = host::PortProblem::kNone;
    // Called again only for its reason; the value it builds was already taken by info().
    host::InstallationNetworkPort(spnPort->value(), txtPort->text().trimmed(), &why);
    problem = PortProblemText(why);
    if (!problem.isEmpty()) {
      markPort(problem);
      txtPort->setFocus();
      txtPort->selectAll();
    }
  }
  if (!problem.isEmpty()) {
    lblFehler->setText(problem);
    // Returning without QDialog::accept keeps the dialog open with its result unchanged.
    return;
  }
  QDialog::accept();
}

// Each list_ entry becomes source row index + 1, after the data folder's row; chosen relies on
// that offset.
InstallationListDialog::InstallationListDialog(std::vector<host::InstallationSummary> list,
                                               const std::optional<std::string>& current,
                                               QWidget* parent)
    : QDialog(parent),
      list_(std::move(list)),
      model_(new QStandardItemModel(this)),
      filter_(new InstallationFilter(this)) {
  setObjectName(QStringLiteral("dlgAnlageWaehlen"));
  setWindowTitle(QStringLiteral("Anlage w\u00e4hlen"));
  model_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Letzter Besuch"),
                                     QStringLiteral("Letzte Pr\u00fcfung"),
                                     QStringLiteral("Fehler")});
  // The data folder's row has empty date and fault cells and no search text.
  model_->appendRow({Cell(RootRowCaption()), Cell({}), Cell({}), Cell({})});
  // With a current name the row stays -1 until an installation of that name is found; without one
  // the data folder's row is selected.
  int currentRow = current ? -1 : kRootRow;
  for (const host::InstallationSummary& s : list_) {
    QStandardItem* name = Cell(Utf8(s.folder.info.name));
    // The line break between name and address keeps a search from matching across the end of the
    // name into the address.
    name->setData(Utf8(s.folder.info.name + "\n" + s.folder.info.address), kSearchRole);
    name->setToolTip(Utf8(s.folder.info.address));
    // A damaged installation keeps its row; the tooltip names its folder and what could not be
    // read, followed by its address.
    if (!s.folder.damage.empty()) {
      // Listed all the same, as well as it could be read: the technician sees what is wrong.
      name->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
      name->setForeground(kErrorColor);
      name->setToolTip(QStringLiteral("Anlage.ini konnte nicht ganz gelesen werden (%1): %2\n%3")
                           .arg(QString::fromStdU16String(s.folder.folder.u16string()),
                                Utf8(s.folder.damage), Utf8(s.folder.info.address)));
    }
    // The faults cell stays empty when there was no test, so that is not shown as zero faults.
    QStandardItem* faults = Cell(s.lastTest ? QString::number(s.lastTestFaults) : QString());
    faults->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // rowCount before appendRow is the row this installation is about to get; with duplicate names
    // the last one wins.
    if (current && *current == s.folder.info.name) currentRow = model_->rowCount();
    model_->appendRow({name, Cell(DateText(s.lastVisit)), Cell(DateText(s.lastTest)), faults});
  }
  // The source model is attached once every row is in.
  filter_->setSourceModel(model_);

  txtSuche = new QLineEdit;
  txtSuche->setObjectName(QStringLiteral("txtSuche"));
  txtSuche->setPlaceholderText(QStringLiteral("Suchen nach Name oder Adresse"));
  txtSuche->setClearButtonEnabled(true);
  lstAnlagen = new QTableView;
  lstAnlagen->setObjectName(QStringLiteral("lstAnlagen"));
  lstAnlagen->setModel(filter_);
  lstAnlagen->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstAnlagen->setSelectionMode(QAbstractItemView::SingleSelection);
  lstAnlagen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstAnlagen->verticalHeader()->hide();
  lstAnlagen->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The three columns after the name are sized to their contents, and the name column takes the
  // rest.
  for (int c = 1; c < 4; ++c) {
    lstAnlagen->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  auto* buttons = Buttons(QStringLiteral("&W\u00e4hlen"));
  auto* search = new QLabel(QStringLiteral("&Suche:"));
  search->setBuddy(txtSuche);
  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(search);
  searchRow->addWidget(txtSuche, 1);
  layout->addLayout(searchRow);
  layout->addWidget(lstAnlagen, 1);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lstAnlagen, &QTableView::doubleClicked, this, &QDialog::accept);
  // Each change of the search also resets the selection, so Enter chooses what the search shows
  // first.
  connect(txtSuche, &QLineEdit::textChanged, this, [this](const QString& text) {
    static_cast<InstallationFilter*>(filter_)->setSearch(text);
    selectFirstMatch();
  });
  // A current name not found in the list (-1) falls back to the data folder's row. The source row
  // is mapped to the view before it is selected.
  lstAnlagen->selectRow(filter_->mapFromSource(model_->index(std::max(currentRow, 0), 0)).row());
  txtSuche->setFocus();
  resize(640, 420);
  KeepOnScreen(*this);
}

// View row 1 is the first matching installation, because row 0 is always the data folder.
void InstallationListDialog::selectFirstMatch() {
  // The first installation that matches; the data folder's row when none does.
  lstAnlagen->selectRow(filter_->rowCount() > 1 && !txtSuche->text().trimmed().isEmpty() ? 1 : 0);
}

// Only the first selected row counts; the table allows a single selection.
int InstallationListDialog::sourceRow() const {
  const QModelIndexList rows = lstAnlagen->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return filter_->mapToSource(rows.front()).row();
}

// With nothing selected (-1) or the data folder's row (0) the result is empty; source row r is
// list_[r - 1].
std::optional<host::InstallationFolder> InstallationListDialog::chosen() const {
  const int row = sourceRow();
  if (row <= kRootRow || row > int(list_.size())) return std::nullopt;
  return list_[size_t(row - 1)].folder;
}

// Reads through the filter, so only rows the search keeps are listed, in the table's order.
QStringList InstallationListDialog::shownNames() const {
  QStringList names;
  for (int r = 0; r < filter_->rowCount(); ++r) names << filter_->index(r, 0).data().toString();
  return names;
}

}  // namespace vu1::gui
