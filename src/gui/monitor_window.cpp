#include "gui/monitor_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSaveFile>
#include <QVBoxLayout>
#include <string>

#include "gui/controls.h"
#include "gui/fixed_font.h"
#include "monitor/traffic_format.h"
#include "platform/win1252.h"

namespace vu1::gui {

namespace {

constexpr int kTickMs = 200;

}  // namespace

MonitorWindow::MonitorWindow(TrafficRecord& record, QWidget* parent)
    : QWidget(parent, Qt::Window),
      record_(record),
      view_(new QPlainTextEdit),
      pause_(new QPushButton(QStringLiteral("Pause"))),
      clear_(new QPushButton(QStringLiteral("L\u00f6schen"))),
      save_(new QPushButton(QStringLiteral("Speichern"))) {
  setObjectName(QStringLiteral("frmMonitor"));
  setWindowTitle(QStringLiteral("Monitor"));
  view_->setObjectName(QStringLiteral("txtMonitor"));
  view_->setReadOnly(true);
  view_->setUndoRedoEnabled(false);
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  view_->setMaximumBlockCount(int(kTrafficHistoryLines) + 1);
  view_->setFont(FixedPitchFont());
  pause_->setObjectName(QStringLiteral("cmdPause"));
  pause_->setCheckable(true);
  clear_->setObjectName(QStringLiteral("cmdLoeschen"));
  save_->setObjectName(QStringLiteral("cmdSpeichern"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pause_);
  buttons->addWidget(clear_);
  buttons->addWidget(save_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  resize(900, 480);

  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, &MonitorWindow::catchUp);
  connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
    if (!paused) catchUp();
  });
  connect(clear_, &QPushButton::clicked, this, &MonitorWindow::clearAll);
  connect(save_, &QPushButton::clicked, this, &MonitorWindow::saveWithDialog);
  CloseOnEscape(*this);
}

void MonitorWindow::showAndRaise() {
  show();
  raise();
  activateWindow();
}

void MonitorWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  catchUp();
  tick_.start();
}

void MonitorWindow::hideEvent(QHideEvent* event) {
  tick_.stop();
  QWidget::hideEvent(event);
}

void MonitorWindow::catchUp() {
  if (pause_->isChecked()) return;
  uint64_t missed = 0;
  const std::vector<const TrafficEntry*> fresh = record_.since(shownUpTo_, &missed);
  if (fresh.empty() && missed == 0) return;
  std::string batch;
  if (missed > 0) {
    batch += "--- " + std::to_string(missed) + " lines of older traffic dropped ---\n";
  }
  for (const TrafficEntry* e : fresh) batch += FormatEntry(*e, record_.originMs()) + "\n";
  batch.pop_back();  // appendPlainText adds the line break itself
  view_->appendPlainText(QString::fromUtf8(Win1252ToUtf8(batch)));
  shownUpTo_ = record_.nextSeq();
}

void MonitorWindow::clearAll() {
  record_.clear();
  view_->clear();
  shownUpTo_ = record_.nextSeq();
}

bool MonitorWindow::saveTo(const QString& path, QString* error) const {
  const std::string text = Win1252ToUtf8(FormatHistory(record_));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

void MonitorWindow::saveWithDialog() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Monitor speichern"),
                                                    QString(), QStringLiteral("*.txt"));
  if (path.isEmpty()) return;
  QString error;
  if (!saveTo(path, &error)) {
    QMessageBox::critical(this, QStringLiteral("VU1 Tool"),
                          QStringLiteral("%1 kann nicht gespeichert werden !").arg(path),
                          QMessageBox::Ok);
  }
}

}  // namespace vu1::gui
