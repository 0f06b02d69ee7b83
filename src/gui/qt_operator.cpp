#include "gui/qt_operator.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "gui/reason_text.h"
#include "host/qt_path.h"
#include "host/qt_text.h"
#include "platform/file_store.h"

namespace vu1::gui {

namespace {

using Button = QMessageBox::StandardButton;

// The buttons of each button set (flags & 7), in the order the default-button bits count them.
std::vector<Button> ButtonsOf(int flags) {
  switch (flags & 0x7) {
    case 1:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case 2:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case 3:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case 4:
      return {QMessageBox::Yes, QMessageBox::No};
    case 5:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

QMessageBox::Icon IconOf(int flags) {
  switch (flags & 0x70) {
    case 0x10:
      return QMessageBox::Critical;
    case 0x20:
      return QMessageBox::Question;
    case 0x30:
      return QMessageBox::Warning;
    case 0x40:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return kAnswerOk;
    case QMessageBox::Cancel:
      return kAnswerCancel;
    case QMessageBox::Abort:
      return 3;
    case QMessageBox::Retry:
      return 4;
    case QMessageBox::Ignore:
      return 5;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    default:
      return kAnswerCancel;
  }
}

bool IsPattern(const QString& name) {
  return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace

void ShowWholeNames(QFileDialog& dialog) {
  // The tool's longest names ("VU1_Emulator_2013.01.14_06.31.02.txt") in the dialog's font, with
  // room for the icon; the dialog as wide as that needs beside the list of places and the size,
  // type and date columns (about 420 pixels), within the screen.
  const int nameWidth = dialog.fontMetrics().horizontalAdvance(
                            QStringLiteral("VU1_Emulator_2013.01.14_06.31.02.txt")) +
                        48;
  dialog.setViewMode(QFileDialog::Detail);
  if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    files->setColumnWidth(0, nameWidth);
  }
  int width = std::max(dialog.width(), std::max(kFileDialogMinWidth, nameWidth + 420));
  if (const QScreen* screen = dialog.screen()) {
    width = std::min(width, screen->availableGeometry().width());
  }
  dialog.resize(width, dialog.height());
}

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = host::FromWin1252(filter).split(QLatin1Char('|'));
  if (parts.size() < 2) return {parts.value(0).trimmed()};
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns);
  }
  return out;
}

QString DialogFolder(const std::string& initialDir, const QString& dataDir) {
  if (!IsDriveC(initialDir)) return host::FromWin1252(initialDir);
  QString rest = host::FromWin1252(initialDir.substr(3));
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return rest.isEmpty() ? dataDir : QDir(dataDir).filePath(rest);
}

QWidget* QtOperator::dialogParent() const {
  // Over the window the operator works in ("Übersicht", the external PC window), else the main
  // window.
  QWidget* active = QApplication::activeWindow();
  return active ? active : parent_.data();
}

int QtOperator::msgBox(const std::string& text, int flags, const std::string& title,
                       const std::string& detail) {
  if (beforeModal_) beforeModal_();
  QMessageBox box(dialogParent());
  box.setWindowTitle(host::FromWin1252(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(host::PlainTextFromWin1252(text));
  // The detail is why something failed: in the window's words.
  if (!detail.empty()) box.setInformativeText(GermanReason(host::PlainTextFromWin1252(detail)));
  box.setIcon(IconOf(flags));
  const std::vector<Button> buttons = ButtonsOf(flags);
  for (Button b : buttons) box.addButton(b);
  const size_t preset = size_t((flags >> 8) & 0x3);
  box.setDefaultButton(buttons[preset < buttons.size() ? preset : 0]);
  // Escape answers Cancel where there is one, OK in a box with OK alone.
  for (Button b : buttons) {
    if (b == QMessageBox::Cancel || buttons.size() == 1) box.setEscapeButton(b);
  }
  return AnswerOf(box.exec());
}

std::optional<OperatorPath> QtOperator::showSave(const FileDialogSpec& request) {
  return showFileDialog(request, true);
}

std::optional<OperatorPath> QtOperator::showOpen(const FileDialogSpec& request) {
  return showFileDialog(request, false);
}

std::optional<OperatorPath> QtOperator::showFileDialog(const FileDialogSpec& request, bool save) {
  if (beforeModal_) beforeModal_();
  QFileDialog dialog(dialogParent(), host::FromWin1252(request.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The tool asks about an existing file itself, with its own words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.filter.empty()) dialog.setNameFilters(QtNameFilters(request.filter));
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(host::FromWin1252(request.defaultExt));
  const QString folder = DialogFolder(request.initialDir, dataDir_);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  // A preset such as "*.txt" is a pattern, not a name: Qt would save a file by that very name.
  const QString preset = host::FromWin1252(request.fileName);
  if (!preset.isEmpty() && !IsPattern(preset)) dialog.selectFile(preset);
  ShowWholeNames(dialog);
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty()) return std::nullopt;
    const QString name = QFileInfo(chosen).fileName();
    if (IsPattern(name)) {
      // The operator typed a pattern: show the files it matches and ask again.
      dialog.setNameFilter(name);
      continue;
    }
    // The path as the operator chose it, never through Windows-1252.
    if (std::optional<OperatorPath> path = host::ToOperatorPath(QDir::toNativeSeparators(chosen))) {
      return path;
    }
    // A name no file system holds: said so, and the dialog asks again.
    QMessageBox::warning(&dialog, dialog.windowTitle(),
                         QStringLiteral("Die Datei %1 kann nicht angelegt werden").arg(name));
  }
}

}  // namespace vu1::gui
