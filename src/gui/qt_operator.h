#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/operator.h"

namespace vu1::gui {

// A dialog's filter in the system's form ("*.txt", or "Text|*.txt|All|*.*") as Qt name filters
// ("*.txt", "Text (*.txt)", "All (*.*)").
QStringList QtNameFilters(const std::string& filter);

// The folder a dialog starts in: "c:\" means the data folder, "C:\NAME" the folder NAME inside
// it; any other text is a folder of the operator's own, used as it stands.
QString DialogFolder(const std::string& initialDir, const QString& dataDir);

// The narrowest a file dialog opens, in pixels, so that the tool's file names show whole.
inline constexpr int kFileDialogMinWidth = 800;

// Opens dialog (Qt's own, not the system's) in the detail view with the name column wide enough
// for the tool's file names, and the dialog at least kFileDialogMinWidth wide, within its screen.
void ShowWholeNames(QFileDialog& dialog);

// The operator through Qt: QMessageBox for the message boxes (Windows flags: buttons in the low
// bits, icon 16/32/48/64, default button 256/512; answers 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No), QFileDialog for open and save. The dialogs are modal over the window
// the operator works in (the active window, else the parent window) and run nested event loops;
// the shell holds back input meanwhile.
class QtOperator : public Operator {
 public:
  explicit QtOperator(QString dataDir) : dataDir_(std::move(dataDir)) {}

  // The folder "c:\" means in the dialogs from now on (the chosen installation's).
  void setDataDir(QString dataDir) { dataDir_ = std::move(dataDir); }
  // The window the dialogs belong to (the main window, once it exists).
  void setParentWidget(QWidget* parent) { parent_ = parent; }
  // Runs before every dialog, so the window shows the state the handler has reached.
  void setBeforeModal(std::function<void()> hook) { beforeModal_ = std::move(hook); }

  int msgBox(const std::string& text, int flags, const std::string& title,
             const std::string& detail) override;
  std::optional<OperatorPath> showSave(const FileDialogSpec& request) override;
  std::optional<OperatorPath> showOpen(const FileDialogSpec& request) override;

 private:
  std::optional<OperatorPath> showFileDialog(const FileDialogSpec& request, bool save);
  // The window the operator works in, else the main window.
  QWidget* dialogParent() const;

  QString dataDir_;
  QPointer<QWidget> parent_;
  std::function<void()> beforeModal_;
};

}  // namespace vu1::gui
