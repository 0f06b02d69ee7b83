/*
 * Lists the stored result files in a combo box, loads the chosen one, and joins it with the
 * location texts of the tool's grid into an overview. That overview is filtered and sorted by the
 * checkboxes, the search field and header clicks, and can be saved as CSV or PDF through the
 * shell. Loading runs fillHistory, then showItem, then rejoin, then showRows, each step feeding
 * the next through history_, results_ and overview_. On each change of the shell, followTool
 * compares stored counters with the tool's to reload the list or only rejoin with new location
 * texts.
 */
#include "gui/overview_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <filesystem>
#include <iterator>

#include "gui/controls.h"
#include "gui/reason_text.h"
#include "gui/report_pdf.h"
#include "host/logbook_file.h"
#include "host/qt_path.h"
#include "host/qt_text.h"
#include "report/csv_report.h"
#include "report/export_save.h"

namespace vu1::gui {

namespace {

// The settings key for the installation name typed here while no installation is chosen.
const QString kInstallationKey = QStringLiteral("report/installationName");

// "14.01.2013 06:30  Autoprüfung  VU1_Buch_2013.01.14_06.30.txt" for the list of results.
QString HistoryText(const HistoryItem& item) {
  // Results from an external PC get a fixed label in place of their type text.
  const std::string kind =
      item.source == ResultSource::kExtPc ? std::string("Ergebnis ext. PC") : item.typeText;
  // The name starts after the first backslash. Without one, find returns npos and npos + 1 wraps
  // to 0, so the whole path is shown.
  const std::string name = item.path.substr(item.path.find('\\') + 1);
  return host::FromWin1252(DateTimeText(item.date) + "  " + kind + "  " + name);
}

// The logbook of the installation the data folder belongs to, with its lines of the period of
// the test of date; nothing when the data folder holds no logbook (no installation chosen).
std::optional<ReportLogbook> InstallationLogbook(const FileStore& files, Log& log,
                                                 const std::vector<HistoryItem>& history,
                                                 const DateTime& date) {
  // Only a disk-backed store has a data folder to look in; any other store yields no logbook.
  const auto* disk = dynamic_cast<const DiskFileStore*>(&files);
  if (!disk) return std::nullopt;
  const std::filesystem::path file = disk->dataDir() / kLogbookFileName;
  std::error_code error;
  // The error_code overload does not throw. An error leaves the status "not found", so an
  // unreadable folder counts as having no logbook.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return std::nullopt;
  ReportLogbook logbook;
  logbook.period = ReportPeriod(history, date);
  host::DiskLogbookFile book(file);
  // Reads at most kReportLogbookLines entries, keeping only those inside the report's period.
  // older records what the tail left out.
  LogbookTail tail = ReadLogbookTail(book, log, kReportLogbookLines, [&](const LogbookEntry& e) {
    return InPeriod(logbook.period, e.time);
  });
  logbook.entries.assign(std::make_move_iterator(tail.entries.begin()),
                         std::make_move_iterator(tail.entries.end()));
  logbook.older = tail.older;
  // A failed read still returns the entries read so far, with the reason in German for the report.
  if (!tail.status.ok()) logbook.failure = GermanReason(tail.status.message());
  return logbook;
}

}  // namespace

// Qt::Window keeps this a separate top-level window even when it has a parent. The model is a
// child of the window, so the window owns it.
OverviewWindow::OverviewWindow(host::Shell& shell, const QString& settingsFile, QWidget* parent)
    : QWidget(parent, Qt::Window),
      shell_(shell),
      tool_(shell.tool()),
      settings_(settingsFile, QSettings::IniFormat),
      model_(new OverviewModel(this)) {
  setObjectName(QStringLiteral("frmUebersicht"));
  setWindowTitle(QStringLiteral("\u00dcbersicht"));
  build();
  wire();
  resize(900, 640);
}

void OverviewWindow::build() {
  auto* layout = new QVBoxLayout(this);

  QGroupBox* source = Frame("FrameQuelle", QStringLiteral("Pr\u00fcfbuch "));
  auto* sourceLayout = new QGridLayout(source);
  QLabel* historyLabel = Label("lblVerlauf", QStringLiteral("Verlauf :"));
  w_.cboVerlauf = Captioned(new QComboBox, "cboVerlauf", QStringLiteral("Verlauf"));
  historyLabel->setBuddy(w_.cboVerlauf);
  w_.cmdAktualisieren = Button("cmdAktualisieren", QStringLiteral("&Aktualisieren"));
  w_.lblQuelle = WrappingLabel("lblQuelle", QString());
  w_.lblZaehler = Label("lblZaehler", QString());
  w_.lblZaehler->setWordWrap(true);
  sourceLayout->addWidget(historyLabel, 0, 0);
  sourceLayout->addWidget(w_.cboVerlauf, 0, 1);
  sourceLayout->addWidget(w_.cmdAktualisieren, 0, 2);
  sourceLayout->addWidget(w_.lblQuelle, 1, 0, 1, 3);
  sourceLayout->addWidget(w_.lblZaehler, 2, 0, 1, 3);
  sourceLayout->setColumnStretch(1, 1);
  layout->addWidget(source);

  auto* filter = new QHBoxLayout;
  w_.chkNurFehler = Captioned(new QCheckBox(QStringLiteral("nur &Fehler")), "chkNurFehler",
                              QStringLiteral("nur Fehler"));
  QLabel* searchLabel = Label("lblSuchen", QStringLiteral("Suchen :"));
  w_.txtSuchen = Captioned(new QLineEdit, "txtSuchen", QStringLiteral("Suchen"));
  searchLabel->setBuddy(w_.txtSuchen);
  w_.txtSuchen->setClearButtonEnabled(true);
  w_.chkWiederholt = Captioned(new QCheckBox(QStringLiteral("&wiederholt fehlerhaft")),
                               "chkWiederholt", QStringLiteral("wiederholt fehlerhaft"));
  w_.chkWiederholt->setToolTip(
      QStringLiteral("Adressen mit Fehler in mindestens %1 der letzten %2 Pr\u00fcfungen")
          .arg(kRepeatedFaultMin)
          .arg(kRepeatedFaultWindow));
  filter->addWidget(w_.chkNurFehler);
  filter->addWidget(w_.chkWiederholt);
  filter->addSpacing(20);
  filter->addWidget(searchLabel);
  filter->addWidget(w_.txtSuchen, 1);
  layout->addLayout(filter);

  w_.tblUebersicht = Captioned(new QTableView, "tblUebersicht", QStringLiteral("\u00dcbersicht"));
  w_.tblUebersicht->setModel(model_);
  w_.tblUebersicht->verticalHeader()->hide();
  // Rows are the font's height plus 6 pixels high.
  w_.tblUebersicht->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  w_.tblUebersicht->setSelectionBehavior(QAbstractItemView::SelectRows);
  w_.tblUebersicht->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QHeaderView* header = w_.tblUebersicht->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // The header shows ascending order by address before any click.
  header->setSortIndicator(kColAddress, Qt::AscendingOrder);
  header->setStretchLastSection(true);
  w_.tblUebersicht->setColumnWidth(kColAddress, 70);
  w_.tblUebersicht->setColumnWidth(kColLocation, 330);
  w_.tblUebersicht->setColumnWidth(kColCode, 50);
  w_.tblUebersicht->setColumnWidth(kColResult, 200);
  w_.tblUebersicht->setColumnWidth(kColFault, 50);
  w_.tblUebersicht->setColumnWidth(kColFaultTests, 130);
  w_.tblUebersicht->setColumnWidth(kColFirstFault, 100);
  layout->addWidget(w_.tblUebersicht, 1);

  QGroupBox* report = Frame("FrameBericht", QStringLiteral("Bericht "));
  auto* reportLayout = new QHBoxLayout(report);
  QLabel* installationLabel = Label("lblAnlage", QStringLiteral("Anlage :"));
  w_.txtAnlage = Captioned(new QLineEdit, "txtAnlage", QStringLiteral("Anlage"));
  installationLabel->setBuddy(w_.txtAnlage);
  // Starts with the name last kept in the settings.
  w_.txtAnlage->setText(settings_.value(kInstallationKey).toString());
  w_.cmdCsv = Button("cmdCsv", QStringLiteral("&CSV speichern"));
  w_.cmdPdf = Button("cmdPdf", QStringLiteral("&PDF speichern"));
  reportLayout->addWidget(installationLabel);
  reportLayout->addWidget(w_.txtAnlage, 1);
  reportLayout->addWidget(w_.cmdCsv);
  reportLayout->addWidget(w_.cmdPdf);
  layout->addWidget(report);

  w_.lblStatus = Label("lblStatus", QStringLiteral("- -"));
  layout->addWidget(w_.lblStatus);
}

void OverviewWindow::wire() {
  // activated fires only on the user's choice, not on setCurrentIndex. fillHistory therefore calls
  // showItem itself, and a file is not loaded twice.
  connect(w_.cboVerlauf, qOverload<int>(&QComboBox::activated), this, &OverviewWindow::showItem);
  connect(w_.cmdAktualisieren, &QPushButton::clicked, this, &OverviewWindow::reload);
  // F5 beside the access key, which a button's own shortcut would replace.
  connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, w_.cmdAktualisieren,
          &QPushButton::click);
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    w_.txtSuchen->setFocus(Qt::ShortcutFocusReason);
    w_.txtSuchen->selectAll();
  });
  CloseOnEscape(*this);
  connect(w_.chkNurFehler, &QCheckBox::toggled, this, &OverviewWindow::showRows);
  connect(w_.chkWiederholt, &QCheckBox::toggled, this, &OverviewWindow::showRows);
  connect(w_.txtSuchen, &QLineEdit::textChanged, this, &OverviewWindow::showRows);
  connect(w_.tblUebersicht->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) {
            // Clicking the sorted column again flips the order; a different column always starts
            // ascending.
            descending_ = column == sortColumn_ && !descending_;
            sortColumn_ = column;
            w_.tblUebersicht->horizontalHeader()->setSortIndicator(
                column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
            showRows();
          });
  connect(w_.txtAnlage, &QLineEdit::editingFinished, this, [this] {
    // The name of a chosen installation is its own; only the data folder's is kept.
    if (installationChosen_) return;
    settings_.setValue(kInstallationKey, w_.txtAnlage->text());
    settings_.sync();
  });
  connect(w_.cmdCsv, &QPushButton::clicked, this, &OverviewWindow::saveCsv);
  connect(w_.cmdPdf, &QPushButton::clicked, this, &OverviewWindow::savePdf);
  connect(&shell_, &host::Shell::changed, this, &OverviewWindow::followTool);
  // The counters start at the tool's current values, so followTool reacts only to changes made
  // after this point.
  entryFiles_ = tool_.g.testBook.entryFilesWritten;
  resultFiles_ = tool_.form3.rtfVU1Revision;
  gridRevision_ = tool_.form1.MSFlexGrid1.revision;
}

void OverviewWindow::open() {
  // Reopening keeps the file already shown selected, if it is still in the list.
  const std::string shown = results_ ? results_->path : std::string();
  fillHistory(shown);
  show();
  raise();
  activateWindow();
}

// An empty keepPath matches no item, so the first entry of the list is chosen.
void OverviewWindow::reload() { fillHistory({}); }

void OverviewWindow::setInstallationName(const QString& name) {
  installationChosen_ = !name.isEmpty();
  w_.txtAnlage->setText(installationChosen_ ? name : settings_.value(kInstallationKey).toString());
}

void OverviewWindow::fillHistory(const std::string& keepPath) {
  std::vector<std::string> tooLarge;
  // Files left out as too large are collected in tooLarge for the status line below.
  history_ = ListHistory(tool_.files, tool_.log, &tooLarge);
  faultHistory_ = FollowFaults(history_);
  w_.cboVerlauf->clear();
  int chosen = 0;
  for (size_t i = 0; i < history_.size(); ++i) {
    w_.cboVerlauf->addItem(HistoryText(history_[i]));
    if (history_[i].path == keepPath) chosen = int(i);
  }
  // An empty list gets index -1, which clears the combo's selection, and showItem then clears the
  // results.
  w_.cboVerlauf->setCurrentIndex(history_.empty() ? -1 : chosen);
  showItem(history_.empty() ? -1 : chosen);
  // A file too large to be the tool's is not in the list; the status line says why.
  if (tooLarge.size() == 1) {
    w_.lblStatus->setText(
        host::FromWin1252(" Datei " + tooLarge[0] + " zu gro\xDF, nicht angezeigt "));
  } else if (tooLarge.size() > 1) {
    w_.lblStatus->setText(host::FromWin1252(" " + std::to_string(tooLarge.size()) +
                                            " Dateien zu gro\xDF, nicht angezeigt "));
  }
}

void OverviewWindow::showItem(int index) {
  // Cleared first, so a failed load never leaves the previous file's results on screen.
  results_.reset();
  if (index >= 0 && index < int(history_.size())) {
    results_ = LoadHistoryItem(tool_.files, tool_.log, history_[size_t(index)]);
    if (!results_) {
      w_.lblStatus->setText(host::FromWin1252("Datei " + history_[size_t(index)].path +
                                              " kann nicht gelesen werden "));
    }
  }
  if (!results_) {
    // If the history exists but the file failed to load, the source line stays empty and the
    // status line gives the reason.
    w_.lblQuelle->setText(history_.empty() ? QStringLiteral("Keine Pr\u00fcfergebnisse vorhanden")
                                           : QString());
  } else {
    const TestResults& r = *results_;
    const std::string date = DateTimeText(r.date);
    const std::string dateWord = r.source == ResultSource::kExtPc ? "Datum" : "Pr\374fdatum";
    // The date text is split at its first space into the date part and the time part.
    w_.lblQuelle->setText(host::FromWin1252(
        "Typ : " + SourceText(r) + "   " + dateWord + " : " + date.substr(0, date.find(' ')) +
        " Uhrzeit : " + date.substr(date.find(' ') + 1) +
        "   Erste Adresse : " + std::to_string(r.first) +
        " letzte Adresse : " + std::to_string(r.last) + "   Datei : " + r.path));
  }
  rejoin();
}

void OverviewWindow::rejoin() {
  // The grid revision is recorded before joining, so followTool does not rejoin again for the same
  // grid state.
  gridRevision_ = tool_.form1.MSFlexGrid1.revision;
  if (!results_) {
    overview_.reset();
    w_.lblZaehler->clear();
    // A null overview gives the model zero rows, not the no-rows line.
    model_->show(nullptr, {});
    return;
  }
  // The join takes the grid's current location texts, which is why a change of the grid needs a
  // rejoin and not a reload.
  overview_ = JoinOverview(*results_, LocationTexts(tool_.form1.MSFlexGrid1), &faultHistory_);
  const OverviewCounts& c = overview_->counts;
  QString counts = QStringLiteral("Gepr\u00fcft : %1   ohne Fehler : %2   mit Fehler : %3")
                       .arg(c.tested)
                       .arg(c.withoutFault)
                       .arg(c.withFault);
  // The fault texts on a line of their own, so that none is cut in two.
  for (size_t i = 0; i < c.perText.size(); ++i) {
    const FaultCount& f = c.perText[i];
    counts += QStringLiteral("%1%2 : %3")
                  .arg(i == 0 ? QStringLiteral("\n") : QStringLiteral("   "))
                  .arg(f.text.empty() ? QStringLiteral("(ohne Text)") : host::FromWin1252(f.text))
                  .arg(f.count);
  }
  w_.lblZaehler->setText(counts);
  showRows();
}

OverviewView OverviewWindow::view() const {
  // Gathers the on-screen filter and sort into one value shared by the table, CSV and PDF. The
  // search text goes to Windows-1252 to compare with the core's texts.
  return OverviewView{w_.chkNurFehler->isChecked(), sortColumn_, descending_,
                      host::ToWin1252(w_.txtSuchen->text()), w_.chkWiederholt->isChecked()};
}

void OverviewWindow::showRows() {
  if (!overview_) return;
  model_->show(&*overview_, ViewRows(*overview_, view()));
  // The row that says nothing matched reads across the table.
  w_.tblUebersicht->clearSpans();
  if (model_->showsNoRows()) w_.tblUebersicht->setSpan(0, 0, 1, kColumnCount);
}

void OverviewWindow::followTool() {
  // A new entry file or result revision means a new file, and reload shows the first entry. A
  // hidden window only updates its counters, since open() refills the list anyway.
  const uint64_t entries = tool_.g.testBook.entryFilesWritten;
  const uint64_t resultFiles = tool_.form3.rtfVU1Revision;
  if (entries != entryFiles_ || resultFiles != resultFiles_) {
    entryFiles_ = entries;
    resultFiles_ = resultFiles;
    if (isVisible()) reload();  // a new file of results: the newest is shown
    return;
  }
  // Otherwise, only a change in the grid's location texts rejoins the same file.
  if (overview_ && tool_.form1.MSFlexGrid1.revision != gridRevision_) rejoin();
}

void OverviewWindow::saveCsv() {
  // The save runs now or not at all: it holds references into this call.
  if (!overview_ || shell_.busy()) return;
  // The CSV holds the rows as filtered and sorted on screen.
  saveExport("CSV speichern", "csv", CsvReport(*overview_, view()));
}

void OverviewWindow::savePdf() {
  if (!overview_ || shell_.busy()) return;
  // The PDF gets the same rows, the installation name, the only-faults choice and the logbook of
  // the period of the shown test.
  const QByteArray pdf = ReportPdf(
      *overview_, ViewRows(*overview_, view()),
      ReportInfo{w_.txtAnlage->text(), w_.chkNurFehler->isChecked(),
                 InstallationLogbook(tool_.files, tool_.log, history_, overview_->results.date)});
  saveExport("PDF speichern", "pdf", std::string_view(pdf.constData(), size_t(pdf.size())));
}

void OverviewWindow::saveExport(const std::string& title, const std::string& extension,
                                std::string_view content) {
  // The dialog offers only the given extension, adds it by default, and starts in the root of
  // drive C.
  FileDialogSpec spec;
  spec.title = title;
  spec.filter = "*." + extension;
  spec.defaultExt = extension;
  spec.initialDir = "c:\\";
  spec.fileName = "*." + extension;
  std::optional<ExportOutcome> outcome;
  // outcome is set only if deliver runs the lambda, and only then is the outcome reported.
  shell_.deliver([&](Tool& t) { outcome = SaveExport(t, spec, content); });
  if (outcome) reportSave(*outcome);
}

void OverviewWindow::reportSave(const ExportOutcome& outcome) {
  // A save that neither succeeded nor reported a failure leaves the status line as it was.
  if (outcome.saved) {
    w_.lblStatus->setText(
        QStringLiteral(" Datei %1 gespeichert ").arg(host::FromOperatorPath(outcome.path)));
  } else if (!outcome.failure.empty()) {
    w_.lblStatus->setText(
        QStringLiteral(" Datei %1 nicht gespeichert ").arg(host::FromOperatorPath(outcome.path)));
  }
}

}  // namespace vu1::gui
