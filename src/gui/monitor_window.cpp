/*
 * Shows the shared traffic record in a live table window. A filter proxy sits between the table
 * model and the view, so the direction box and search field narrow the rows without changing the
 * model, and a pane below shows every byte of the current row. While the window is visible, a
 * timer pulls new entries from the record into the model on each tick unless Pause is checked.
 * Clearing empties both the record and the model. Saving writes the formatted history of the whole
 * record, not only the rows the filter shows.
 */
#include "gui/monitor_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <string>

#include "gui/controls.h"
#include "gui/fixed_font.h"
#include "monitor/traffic_format.h"
#include "platform/win1252.h"

namespace vu1::gui {

namespace {

// Timer period in milliseconds: at 200 the model catches up with the record five times a second.
constexpr int kTickMs = 200;

// The choices of the direction box, in its order.
constexpr const char* kBoth = "PC->VU1 und VU1->PC";

}  // namespace

// Builds the widgets and wires the signals only; the timer is started in showEvent, so a window
// that was never shown does no polling.
MonitorWindow::MonitorWindow(TrafficRecord& record, QWidget* parent)
    : QWidget(parent, Qt::Window),
      record_(record),
      view_(new QTableView),
      detail_(new QPlainTextEdit),
      pause_(new QPushButton(QStringLiteral("&Pause"))),
      clear_(new QPushButton(QStringLiteral("&L\u00f6schen"))),
      save_(new QPushButton(QStringLiteral("&Speichern"))),
      search_(new QLineEdit),
      direction_(new QComboBox) {
  setObjectName(QStringLiteral("frmMonitor"));
  setWindowTitle(QStringLiteral("Monitor"));
  filter_.setSourceModel(&model_);
  view_->setObjectName(QStringLiteral("grdMonitor"));
  // The view sees only the proxy, so any view row must be mapped through filter_ before model_ is
  // asked about it, as showDetail does.
  view_->setModel(&filter_);
  view_->setFont(FixedPitchFont());
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  // Fixed row heights and column widths: the view never measures its tens of thousands of rows.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 2);
  const int ch = view_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  QHeaderView* columns = view_->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->resizeSection(TrafficModel::kTime, 14 * ch);
  columns->resizeSection(TrafficModel::kDirection, 9 * ch);
  columns->resizeSection(TrafficModel::kSize, 7 * ch);
  columns->resizeSection(TrafficModel::kMeaning, 34 * ch);
  // Three characters per byte (two hex digits and a space) for kTrafficLineBytes bytes, plus one;
  // for 16 bytes that would be 49 digit widths.
  columns->resizeSection(TrafficModel::kHex, int(kTrafficLineBytes * 3 + 1) * ch);
  columns->setStretchLastSection(true);

  // Every byte of the selected row, selectable and copyable; lines never wrap, so the hex and
  // the text stay side by side.
  detail_->setObjectName(QStringLiteral("txtDetail"));
  detail_->setReadOnly(true);
  detail_->setFont(FixedPitchFont());
  detail_->setLineWrapMode(QPlainTextEdit::NoWrap);
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Four text lines high at least, and the splitter below cannot collapse it, so the pane never
  // disappears.
  detail_->setMinimumHeight(4 * detail_->fontMetrics().height());

  pause_->setObjectName(QStringLiteral("cmdPause"));
  pause_->setCheckable(true);
  clear_->setObjectName(QStringLiteral("cmdLoeschen"));
  save_->setObjectName(QStringLiteral("cmdSpeichern"));
  search_->setObjectName(QStringLiteral("txtSuchen"));
  search_->setClearButtonEnabled(true);
  search_->setPlaceholderText(QStringLiteral("Bedeutung, Text oder Hex"));
  auto* searchLabel = new QLabel(QStringLiteral("S&uchen:"));
  searchLabel->setBuddy(search_);
  direction_->setObjectName(QStringLiteral("cboRichtung"));
  // The items must stay in this order, because the index handler maps 1 to sent, 2 to received and
  // any other index to both directions.
  direction_->addItem(QString::fromLatin1(kBoth));
  direction_->addItem(QString::fromLatin1(DirectionText(Direction::kSent)));
  direction_->addItem(QString::fromLatin1(DirectionText(Direction::kReceived)));
  auto* directionLabel = new QLabel(QStringLiteral("&Richtung:"));
  directionLabel->setBuddy(direction_);

  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(view_);
  split->addWidget(detail_);
  // A 3:2 stretch gives the table three fifths of any extra height.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setChildrenCollapsible(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pause_);
  buttons->addWidget(clear_);
  buttons->addWidget(save_);
  buttons->addStretch();
  buttons->addWidget(searchLabel);
  buttons->addWidget(search_, 1);
  buttons->addWidget(directionLabel);
  buttons->addWidget(direction_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  resize(1000, 640);

  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, &MonitorWindow::catchUp);
  connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
    pause_->setText(paused ? QStringLiteral("&Weiter") : QStringLiteral("&Pause"));
    // Resuming catches up at once instead of waiting up to one tick.
    if (!paused) catchUp();
  });
  connect(clear_, &QPushButton::clicked, this, &MonitorWindow::clearAll);
  connect(save_, &QPushButton::clicked, this, &MonitorWindow::saveWithDialog);
  CloseOnEscape(*this);
  connect(direction_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (index == 1) {
      filter_.setDirection(Direction::kSent);
    } else if (index == 2) {
      filter_.setDirection(Direction::kReceived);
    } else {
      filter_.setDirection(std::nullopt);
    }
    // Filtering can hide or reveal the current row, so the pane is refreshed to match.
    showDetail();
  });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filter_.setSearch(text);
    showDetail();
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &MonitorWindow::showDetail);
  // The selected row may be a frame under way that has grown.
  connect(&filter_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top, const QModelIndex& bottom) {
            const int current = view_->currentIndex().row();
            // Only a change that covers the current row refreshes the pane; growth elsewhere
            // leaves it alone.
            if (current >= top.row() && current <= bottom.row()) showDetail();
          });
  // After a reset, for example from clearing, the current index may be gone, and the refresh then
  // empties the pane.
  connect(&filter_, &QAbstractItemModel::modelReset, this, &MonitorWindow::showDetail);
}

void MonitorWindow::showAndRaise() {
  show();
  raise();
  activateWindow();
}

void MonitorWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Catching up before the timer starts makes the first painted table current rather than up to
  // one tick old.
  catchUp();
  tick_.start();
}

void MonitorWindow::hideEvent(QHideEvent* event) {
  // Stopped on hide, so a hidden window no longer polls the record.
  tick_.stop();
  QWidget::hideEvent(event);
}

void MonitorWindow::catchUp() {
  if (pause_->isChecked()) return;
  // Follow the newest row only while the operator has not scrolled up to read.
  QScrollBar* bar = view_->verticalScrollBar();
  // Read before catching up, because new rows raise the maximum: at value 500 of maximum 500 the
  // view follows, at value 300 it stays put.
  const bool atEnd = bar->value() == bar->maximum();
  const int rows = filter_.rowCount();
  model_.catchUp(record_);
  // Rows are counted on the proxy, so new entries that the filter hides do not scroll the view.
  if (atEnd && filter_.rowCount() != rows) view_->scrollToBottom();
}

void MonitorWindow::showDetail() {
  const QModelIndex current = view_->currentIndex();
  const QString text =
      current.isValid() ? model_.detail(filter_.mapToSource(current).row()) : QString();
  // Set only when it changed, so that a selection in the pane survives the ticks.
  if (text != detail_->toPlainText()) detail_->setPlainText(text);
}

void MonitorWindow::clearAll() {
  // The record is cleared first, then the model is cleared against it, so both start again empty
  // and in step.
  record_.clear();
  model_.clear(record_);
}

bool MonitorWindow::saveTo(const QString& path, QString* error) const {
  // The whole record is formatted and passed through Win1252ToUtf8 before writing; error must not
  // be null.
  const std::string text = Win1252ToUtf8(FormatHistory(record_));
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open,
  // a short write or a failed commit leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

void MonitorWindow::saveWithDialog() {
  QFileDialog dialog(this, QStringLiteral("Monitor speichern"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("Textdateien (*.txt)"));
  // A name typed without an extension gets the one the filter shows.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // Cancelling, or accepting with no file chosen, returns without writing anything.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  QString error;
  // On failure the message names the path only; the error text from saveTo is not shown.
  if (!saveTo(path, &error)) {
    QMessageBox::critical(this, QStringLiteral("VU1 Tool"),
                          QStringLiteral("%1 kann nicht gespeichert werden !").arg(path),
                          QMessageBox::Ok);
  }
}

}  // namespace vu1::gui
