/*
 * Shows one installation's logbook in a table with a filter and lets the technician append notes
 * or save the shown lines as CSV. build() creates the widgets and wire() ties them to reload(),
 * showRows(), addNote() and saveCsv(). open() points the window at a file and calls reload(),
 * which reads the newest kShownLines entries on a QThread into a shared Reading. When that thread
 * finishes, take() runs on the window's thread, passes on the kept log lines, and then either
 * starts another read or moves the entries into entries_. showRows() turns entries_ into
 * newest-first row indexes for the model, and the CSV is built from those same rows.
 */
#include "gui/logbook_window.h"

#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "gui/controls.h"
#include "gui/logbook_text.h"
#include "gui/reason_text.h"
#include "host/logbook_file.h"
#include "host/qt_path.h"
#include "host/qt_text.h"
#include "report/csv_report.h"
#include "report/logbook_view.h"

namespace vu1::gui {

namespace {

// The log lines of one read that are passed on to the tool's log; a logbook damaged throughout
// must not flood it. How many lines were skipped is counted apart from them.
constexpr size_t kLoggedLines = 20;

// Keeps the reading thread's log lines for the window's thread, which alone writes the tool's
// log.
class KeptLog : public Log {
 public:
  // The vector lives in the shared Reading that the thread's lambda holds, so it outlives this
  // KeptLog.
  explicit KeptLog(std::vector<std::string>& lines) : lines_(lines) {}
  void line(std::string_view text) override {
    // Lines past kLoggedLines are dropped: a logbook with 500 damaged lines passes 20 of them on.
    if (lines_.size() < kLoggedLines) lines_.emplace_back(text);
  }

 private:
  std::vector<std::string>& lines_;
};

// The time of day is dropped; take() uses this to set the date edits from the first and last
// entry.
QDate DateOf(const DateTime& t) { return QDate(t.year, t.month, t.day); }

// An unticked box means no limit on that side; a ticked one gives midnight of the chosen day, and
// Qt's weekday 1 (Monday) to 7 becomes 0 to 6.
std::optional<DateTime> DayOf(const QCheckBox* on, const QDateEdit* date) {
  if (!on->isChecked()) return std::nullopt;
  const QDate d = date->date();
  return DateTime{d.year(), d.month(), d.day(), 0, 0, 0, d.dayOfWeek() - 1};
}

}  // namespace

// One read of the logbook: filled on the reading thread, taken on the window's thread.
struct LogbookWindow::Reading {
  // The path this read was started for; take() compares it with file_ to notice that open()
  // switched files meanwhile.
  std::filesystem::path file;
  LogbookTail tail;
  // Filled by KeptLog on the reading thread and written to the tool's log by take().
  std::vector<std::string> logLines;
};

// model_ has this window as parent, so Qt deletes it; build() must run before wire(), which
// connects the widgets build() creates.
LogbookWindow::LogbookWindow(host::Shell& shell, std::string technician, QWidget* parent)
    : QWidget(parent, Qt::Window),
      shell_(shell),
      tool_(shell.tool()),
      technician_(std::move(technician)),
      model_(new LogbookModel(this)) {
  // The main window keeps this window's place under this name, as the settings key
  // "windows/frmBetriebsbuch" in the tests shows.
  setObjectName(QStringLiteral("frmBetriebsbuch"));
  setWindowTitle(QStringLiteral("Betriebsbuch"));
  build();
  wire();
  resize(900, 600);
}

LogbookWindow::~LogbookWindow() {
  // The reading thread fills a Reading it shares; it must end before the window's members go.
  if (reader_) reader_->wait();
}

void LogbookWindow::build() {
  auto* layout = new QVBoxLayout(this);
  w_.lblQuelle = WrappingLabel("lblQuelle", QString());
  layout->addWidget(w_.lblQuelle);

  auto* filter = new QHBoxLayout;
  QLabel* kindLabel = Label("lblArt", QStringLiteral("Art :"));
  w_.cboArt = Captioned(new QComboBox, "cboArt", QStringLiteral("Art"));
  kindLabel->setBuddy(w_.cboArt);
  // Items are added in LogbookKind order, so showRows() can cast the combo's index straight to a
  // kind.
  for (int k = 0; k < kLogbookKindCount; ++k) {
    w_.cboArt->addItem(LogbookKindText(static_cast<LogbookKind>(k)));
  }
  const auto dateEdit = [](const char* name, const QString& caption) {
    auto* edit = Captioned(new QDateEdit, name, caption);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    // Both dates start at today and disabled; while unticked, take() moves them to the logbook's
    // first and last day.
    edit->setDate(QDate::currentDate());
    edit->setEnabled(false);
    return edit;
  };
  w_.chkVon = Captioned(new QCheckBox(QStringLiteral("&von")), "chkVon", QStringLiteral("von"));
  w_.datVon = dateEdit("datVon", QStringLiteral("von"));
  w_.chkBis = Captioned(new QCheckBox(QStringLiteral("&bis")), "chkBis", QStringLiteral("bis"));
  w_.datBis = dateEdit("datBis", QStringLiteral("bis"));
  w_.cmdAktualisieren = Button("cmdAktualisieren", QStringLiteral("&Aktualisieren"));
  filter->addWidget(kindLabel);
  filter->addWidget(w_.cboArt);
  filter->addSpacing(20);
  filter->addWidget(w_.chkVon);
  filter->addWidget(w_.datVon);
  filter->addWidget(w_.chkBis);
  filter->addWidget(w_.datBis);
  filter->addStretch(1);
  filter->addWidget(w_.cmdAktualisieren);
  layout->addLayout(filter);

  w_.lblZaehler = Label("lblZaehler", QString());
  layout->addWidget(w_.lblZaehler);

  w_.tblBetriebsbuch = Captioned(new QTableView, "tblBetriebsbuch", QStringLiteral("Betriebsbuch"));
  w_.tblBetriebsbuch->setModel(model_);
  w_.tblBetriebsbuch->verticalHeader()->hide();
  // The row height follows the font, with a few pixels of room around the text.
  w_.tblBetriebsbuch->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  w_.tblBetriebsbuch->setSelectionBehavior(QAbstractItemView::SelectRows);
  w_.tblBetriebsbuch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w_.tblBetriebsbuch->setWordWrap(false);
  // Details gets whatever width the four fixed columns leave.
  w_.tblBetriebsbuch->horizontalHeader()->setStretchLastSection(true);
  w_.tblBetriebsbuch->setColumnWidth(kLogTime, 150);
  w_.tblBetriebsbuch->setColumnWidth(kLogTechnician, 110);
  w_.tblBetriebsbuch->setColumnWidth(kLogKind, 110);
  w_.tblBetriebsbuch->setColumnWidth(kLogResult, 130);
  layout->addWidget(w_.tblBetriebsbuch, 1);

  QGroupBox* note = Frame("FrameNotiz", QStringLiteral("Notiz "));
  auto* noteLayout = new QHBoxLayout(note);
  w_.txtNotiz = Captioned(new QLineEdit, "txtNotiz", QStringLiteral("Notiz"));
  w_.txtNotiz->setPlaceholderText(QStringLiteral("z. B. Leuchtmittel Adresse 007 getauscht"));
  w_.cmdNotiz = Button("cmdNotiz", QStringLiteral("&Notiz hinzuf\u00fcgen"));
  w_.cmdCsv = Button("cmdCsv", QStringLiteral("&CSV speichern"));
  noteLayout->addWidget(w_.txtNotiz, 1);
  noteLayout->addWidget(w_.cmdNotiz);
  noteLayout->addSpacing(20);
  noteLayout->addWidget(w_.cmdCsv);
  layout->addWidget(note);

  w_.lblStatus = Label("lblStatus", QStringLiteral("- -"));
  layout->addWidget(w_.lblStatus);
}

void LogbookWindow::wire() {
  connect(w_.cmdAktualisieren, &QPushButton::clicked, this, &LogbookWindow::reload);
  // F5 beside the access key, which a button's own shortcut would replace.
  connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, w_.cmdAktualisieren,
          &QPushButton::click);
  CloseOnEscape(*this);
  connect(w_.cboArt, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &LogbookWindow::showRows);
  // For both "von" and "bis", ticking enables the date and filters again; a date changed while
  // unticked also calls showRows(), which then ignores it.
  for (const auto& day : {std::pair(w_.chkVon, w_.datVon), std::pair(w_.chkBis, w_.datBis)}) {
    QDateEdit* date = day.second;
    connect(day.first, &QCheckBox::toggled, this, [this, date](bool checked) {
      date->setEnabled(checked);
      showRows();
    });
    connect(date, &QDateEdit::dateChanged, this, &LogbookWindow::showRows);
  }
  connect(w_.cmdNotiz, &QPushButton::clicked, this, &LogbookWindow::addNote);
  connect(w_.txtNotiz, &QLineEdit::returnPressed, this, &LogbookWindow::addNote);
  connect(w_.cmdCsv, &QPushButton::clicked, this, &LogbookWindow::saveCsv);
}

void LogbookWindow::open(const std::filesystem::path& logbook, const QString& installation) {
  // Only a different file resets entries_ and the counts, and showRows() empties the table at once
  // so another installation's lines are not shown during the read; reopening the same file keeps
  // the filter.
  if (logbook != file_) {
    file_ = logbook;
    installation_ = installation;
    entries_.clear();
    damaged_ = older_ = 0;
    showRows();
  }
  setWindowTitle(installation_.isEmpty()
                     ? QStringLiteral("Betriebsbuch")
                     : QStringLiteral("Betriebsbuch \u2013 %1").arg(installation_));
  w_.lblQuelle->setText(QStringLiteral("Anlage : %1   Datei : %2")
                            .arg(installation_, QDir::toNativeSeparators(
                                                    QString::fromStdU16String(file_.u16string()))));
  // open() always reads afresh, even for the file already shown.
  reload();
  show();
  raise();
  activateWindow();
}

// Only one reading thread runs at a time: a call during a read just sets readAgain_, and take()
// then starts the next read.
void LogbookWindow::reload() {
  if (file_.empty()) return;
  if (reader_) {
    readAgain_ = true;
    return;
  }
  // Shared so that both the thread's lambda and the finished handler keep the Reading alive,
  // whichever of them is done last.
  auto reading = std::make_shared<Reading>();
  reading->file = file_;
  reader_ = QThread::create([reading] {
    KeptLog log(reading->logLines);
    host::DiskLogbookFile book(reading->file);
    reading->tail = ReadLogbookTail(book, log, kShownLines);
  });
  reader_->setParent(this);
  // finished is emitted on the reading thread and the receiver is this window, so the connection
  // is queued and take() runs on the window's thread.
  connect(reader_, &QThread::finished, this, [this, reading] { take(*reading); });
  w_.lblZaehler->setText(QStringLiteral("Betriebsbuch wird gelesen \u2026"));
  reader_->start();
}

void LogbookWindow::take(Reading& reading) {
  // The thread has finished; clearing reader_ before any reload() below lets that reload start a
  // new thread.
  reader_->deleteLater();
  reader_ = nullptr;
  for (const std::string& line : reading.logLines) tool_.log.line(line);
  // A read begun before a note was added or before open() changed files is stale: its entries are
  // dropped and a fresh read starts, and loaded() waits for that one.
  if (readAgain_ || reading.file != file_) {
    readAgain_ = false;
    reload();
    return;
  }
  entries_ = std::move(reading.tail.entries);
  damaged_ = reading.tail.damaged;
  older_ = reading.tail.older;
  // Whatever part was read is still shown; the status bar names why the read stopped.
  if (!reading.tail.status.ok()) {
    w_.lblStatus->setText(QStringLiteral(" Betriebsbuch nicht vollst\u00e4ndig gelesen: %1 ")
                              .arg(GermanReason(reading.tail.status.message())));
  }
  // Days not chosen yet start at the first and the last day of the logbook.
  if (!entries_.empty()) {
    // A ticked date keeps the operator's choice; with entries from 12 and 13 December, the
    // unticked dates become 12.12. and 13.12.
    if (!w_.chkVon->isChecked()) w_.datVon->setDate(DateOf(entries_.front().time));
    if (!w_.chkBis->isChecked()) w_.datBis->setDate(DateOf(entries_.back().time));
  }
  showRows();
  emit loaded();
}

void LogbookWindow::showRows() {
  LogbookFilter filter;
  // currentIndex() is -1 when the combo has no current item, and that reads as kind 0.
  filter.kind = static_cast<LogbookKind>(std::max(0, w_.cboArt->currentIndex()));
  filter.from = DayOf(w_.chkVon, w_.datVon);
  filter.to = DayOf(w_.chkBis, w_.datBis);
  std::vector<size_t> rows;
  // Counting down from the back gives newest-first rows; the i-- > 0 form stops after index 0 for
  // the unsigned size_t and does nothing for an empty deque.
  for (size_t i = entries_.size(); i-- > 0;) {
    if (Shows(filter, entries_[i])) rows.push_back(i);
  }
  // For example "5 von 5 Einträgen", then the damaged and older counts when they are not zero.
  QString counts = QStringLiteral("%1 von %2 Eintr\u00e4gen").arg(rows.size()).arg(entries_.size());
  if (damaged_ == 1) {
    counts += QStringLiteral("   1 besch\u00e4digte Zeile \u00fcbersprungen");
  } else if (damaged_ > 1) {
    counts += QStringLiteral("   %1 besch\u00e4digte Zeilen \u00fcbersprungen").arg(damaged_);
  }
  if (older_ > 0) {
    counts += QStringLiteral("   %1 \u00e4ltere Eintr\u00e4ge nicht angezeigt").arg(older_);
  }
  w_.lblZaehler->setText(counts);
  // The model keeps a pointer to entries_, so every change to entries_ (in open() and take()) is
  // followed by showRows().
  model_->show(&entries_, std::move(rows));
}

void LogbookWindow::addNote() {
  if (file_.empty()) return;
  // The length limit is in UTF-8 bytes, not characters: 1000 "ä" make 2000 bytes.
  const std::string note = w_.txtNotiz->text().trimmed().toStdString();
  // A refused note stays in the field so it can be corrected; the field is cleared only after the
  // append succeeded.
  if (note.empty()) {
    w_.lblStatus->setText(QStringLiteral(" Notiz ist leer: nichts eingetragen "));
    return;
  }
  if (note.size() > kLogbookMaxNote) {
    w_.lblStatus->setText(QStringLiteral(" Notiz zu lang: %1 Bytes, h\u00f6chstens %2 ")
                              .arg(note.size())
                              .arg(kLogbookMaxNote));
    return;
  }
  // The append runs on the window's thread; the reload() after it sets readAgain_ instead when a
  // read is running, so the new note still appears.
  host::DiskLogbookFile book(file_);
  const Status added = AddLogbookNote(book, tool_.clock, technician_, note);
  if (!added.ok()) {
    tool_.log.line("logbook: the note was not added: " + added.message());
    w_.lblStatus->setText(
        QStringLiteral(" Notiz nicht eingetragen: %1 ").arg(GermanReason(added.message())));
    return;
  }
  w_.txtNotiz->clear();
  w_.lblStatus->setText(QStringLiteral(" Notiz eingetragen "));
  reload();
}

void LogbookWindow::saveCsv() {
  // The save runs now or not at all: it holds references into this call.
  if (shell_.busy()) return;
  std::vector<std::string> header;
  // The header uses the table's captions, and the rows are the model's: only the lines the filter
  // shows, newest first.
  for (int c = 0; c < kLogColumnCount; ++c) header.push_back(LogbookCaption(c).toStdString());
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < model_->rowCount(); ++r) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (int c = 0; c < kLogColumnCount; ++c) {
      cells.push_back(LogbookCell(model_->entry(r), c).toStdString());
    }
  }
  const std::string csv = CsvTable(header, rows);
  FileDialogSpec spec;
  spec.title = "CSV speichern";
  spec.filter = "*.csv";
  spec.defaultExt = "csv";
  spec.initialDir = "c:\\";
  spec.fileName = "*.csv";
  std::optional<ExportOutcome> outcome;
  // If the lambda does not run, outcome stays empty and the status bar is left alone.
  shell_.deliver([&](Tool& t) { outcome = SaveExport(t, spec, csv); });
  if (!outcome) return;
  // A save that neither succeeded nor has a failure text also leaves the status bar as it was.
  if (outcome->saved) {
    w_.lblStatus->setText(
        QStringLiteral(" Datei %1 gespeichert ").arg(host::FromOperatorPath(outcome->path)));
  } else if (!outcome->failure.empty()) {
    w_.lblStatus->setText(
        QStringLiteral(" Datei %1 nicht gespeichert ").arg(host::FromOperatorPath(outcome->path)));
  }
}

}  // namespace vu1::gui
