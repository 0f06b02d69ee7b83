/*
 * Runs QtOperator's message boxes and file dialogs for real and answers them from inside their
 * nested event loops. WhenModal takes a callback that receives the modal widget once it shows; the
 * callback copies out what the operator set up and then clicks, types into or closes the widget.
 * The checks run on those copies after the call that showed the dialog has returned. Each test
 * holds a test::ModalGuard for its whole run.
 */
#include "gui/qt_operator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "gui/gui_test_support.h"
#include "host/qt_path.h"
#include "host/qt_text.h"

namespace vu1::gui {
namespace {

using test::WhenModal;

class QtOperatorTest : public ::testing::Test {
 protected:
  test::ModalGuard guard;
};

// Types a name into the dialog's file name box, as the operator does. (selectFile() leaves the
// box alone while it has the focus.)
void TypeFileName(QFileDialog* dialog, const QString& name) {
  // This object name belongs to the name box of Qt's own dialog. If the box is missing, ASSERT_NE
  // returns from this helper only, and the caller goes on.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

TEST_F(QtOperatorTest, MessageBoxFlagsGiveButtonsIconDefaultAndAnswers) {
  struct Case {
    int flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton preset;
    QMessageBox::Icon icon;
    int presetAnswer;  // what taking the preset button returns
    int escapeAnswer;  // what Escape returns
  };
  // Each flag set is tried twice: once with its preset button and once with Escape. For OK/Cancel
  // and Yes/No/Cancel the preset is the second button. Escape answers Cancel wherever the box has
  // one, and OK in a box that holds OK alone.
  const Case cases[] = {
      {kMsgCritical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, kAnswerOk, kAnswerOk},
      {kMsgOkCancelQuestion, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
       QMessageBox::Question, kAnswerCancel, kAnswerCancel},
      {kMsgYesNoCancelQuestion, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::No, QMessageBox::Question, kAnswerNo, kAnswerCancel},
  };
  QtOperator op(QDir::tempPath());
  for (const Case& c : cases) {
    for (const bool escape : {false, true}) {
      SCOPED_TRACE(testing::Message() << "flags " << c.flags << (escape ? " Escape" : " preset"));
      QMessageBox::StandardButtons shownButtons;
      QMessageBox::StandardButton shownPreset = QMessageBox::NoButton;
      QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
      WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shownButtons = box->standardButtons();
        shownPreset = box->standardButton(box->defaultButton());
        shownIcon = box->icon();
        if (escape) {
          QTest::keyClick(box, Qt::Key_Escape);
        } else {
          // defaultButton() is the button msgBox picked from bits 8 and 9 of flags, falling back
          // to the first button when those bits count past the set.
          box->defaultButton()->click();
        }
      });
      // msgBox returns only after the callback has answered the box inside its exec().
      const int answer = op.msgBox("x", c.flags, "VU1 Tool", "");
      EXPECT_EQ(shownButtons, c.buttons);
      EXPECT_EQ(shownPreset, c.preset);
      EXPECT_EQ(shownIcon, c.icon);
      EXPECT_EQ(answer, escape ? c.escapeAnswer : c.presetAnswer);
    }
  }
}

TEST_F(QtOperatorTest, MessageBoxShowsTitleTextAndDetailAsPlainText) {
  QtOperator op(QDir::tempPath());
  QString title, text, detail;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    detail = box->informativeText();
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    box->button(QMessageBox::Ok)->click();
  });
  const int answer = op.msgBox(
      "Die Datei ist bereits vorhanden\r\nWollen Sie die Datei wirklich \xFC"
      "berschreiben ?",
      kMsgOkCancelQuestion & ~0x100, "VU1 Tool",
      "COM 3 (<i>/dev/ttyUSB0</i>): in use by another program");
  EXPECT_EQ(answer, kAnswerOk);
  EXPECT_EQ(title, QStringLiteral("VU1 Tool"));
  EXPECT_EQ(text, QStringLiteral("Die Datei ist bereits vorhanden\nWollen Sie die Datei wirklich "
                                 "\u00fcberschreiben ?"));
  // The detail says why in the window's words.
  EXPECT_EQ(detail,
            QStringLiteral("COM 3 (<i>/dev/ttyUSB0</i>): von einem anderen Programm belegt"));
}

TEST_F(QtOperatorTest, DialogFiltersAndFolders) {
  EXPECT_EQ(QtNameFilters("*.txt"), QStringList{QStringLiteral("*.txt")});
  // Each name|patterns pair becomes "name (patterns)" with semicolons turned into spaces, even
  // when the name already shows its patterns.
  EXPECT_EQ(QtNameFilters("Text (*.txt)|*.txt|Alle|*.*;*"),
            (QStringList{QStringLiteral("Text (*.txt) (*.txt)"), QStringLiteral("Alle (*.* *)")}));
  const QString data = QStringLiteral("/home/op/VU1");
  EXPECT_EQ(DialogFolder("c:\\", data), data);
  EXPECT_EQ(DialogFolder("C:\\Berichte\\M\xE4rz", data),
            data + QStringLiteral("/Berichte/M\u00e4rz"));
  EXPECT_EQ(DialogFolder("/tmp/x", data), QStringLiteral("/tmp/x"));
  EXPECT_EQ(DialogFolder("", data), QString());
}

TEST_F(QtOperatorTest, SaveDialogIsPreparedAsAskedAndReturnsTheChosenPath) {
  QTemporaryDir dataDir;
  ASSERT_TRUE(dataDir.isValid());
  QtOperator op(dataDir.path());
  // The preset file name "*.txt" is a pattern, so the dialog must not select a file by that name.
  const FileDialogSpec request{"Adressen speichern", "*.txt", "txt", "c:\\", "*.txt"};

  QString title, folder, suffix, presetName;
  QStringList filters;
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  // A name with characters Windows-1252 cannot hold comes back as it stands.
  const QString target =
      QDir(dataDir.path())
          .filePath(QStringLiteral("Bericht M\u00e4rz \u043e\u0442\u0447\u0451\u0442"));
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    folder = dialog->directory().absolutePath();
    suffix = dialog->defaultSuffix();
    filters = dialog->nameFilters();
    mode = dialog->acceptMode();
    presetName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    // The operator saves with a pattern as the name: it filters, the dialog stays.
    TypeFileName(dialog, QStringLiteral("*.txt"));
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    // The nested WhenModal answers the second exec(). showFileDialog loops round after turning the
    // typed pattern into the dialog's name filter.
    WhenModal([&](QWidget* again) {
      auto* dialog = qobject_cast<QFileDialog*>(again);
      ASSERT_NE(dialog, nullptr);
      // target has no suffix, so the dialog adds its default suffix txt; that is why ".txt" is
      // expected below.
      TypeFileName(dialog, target);
      static_cast<QDialog*>(dialog)->accept();
    });
  });
  const std::optional<OperatorPath> chosen = op.showSave(request);

  EXPECT_EQ(title, QStringLiteral("Adressen speichern"));
  EXPECT_EQ(folder, QDir(dataDir.path()).absolutePath());
  EXPECT_EQ(suffix, QStringLiteral("txt"));
  EXPECT_EQ(filters, QStringList{QStringLiteral("*.txt")});
  EXPECT_EQ(mode, QFileDialog::AcceptSave);
  // The preset name is read from the dialog's selection, which must hold no "*".
  EXPECT_FALSE(presetName.contains(QLatin1Char('*'))) << presetName.toStdString();
  ASSERT_TRUE(chosen);
  // The path as the system writes it (backslashes on Windows).
  const QString saved = QDir::toNativeSeparators(target + QStringLiteral(".txt"));
  EXPECT_EQ(host::FromOperatorPath(*chosen), saved);
  // utf8() carries the whole name, including the characters Windows-1252 lacks, because the path
  // never goes through Windows-1252.
  EXPECT_EQ(chosen->utf8(), saved.toStdString());

  // Rejecting the dialog gives no path.
  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(op.showSave(request));
}

TEST_F(QtOperatorTest, DialogsOpenOverTheWindowInUseWideEnoughForTheToolsNames) {
  QWidget mainWindow;
  QWidget overview;
  for (QWidget* w : {&mainWindow, &overview}) {
    w->resize(300, 200);
    w->show();
  }
  overview.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&overview));
  QtOperator op(QDir::tempPath());
  op.setParentWidget(&mainWindow);

  QWidget* boxParent = nullptr;
  // overview is the active window, so dialogParent() takes it over the main window set with
  // setParentWidget.
  WhenModal([&](QWidget* modal) {
    boxParent = modal->parentWidget();
    qobject_cast<QDialog*>(modal)->reject();
  });
  op.msgBox("x", kMsgCritical, "VU1 Tool", "");
  EXPECT_EQ(boxParent, &overview);

  // Answering the box may have left another window active, so overview is activated again before
  // the file dialog opens.
  overview.activateWindow();  // where the box was answered
  ASSERT_TRUE(QTest::qWaitForWindowActive(&overview));
  QWidget* dialogParent = nullptr;
  int width = 0, nameColumn = 0, nameWidth = 0;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialogParent = dialog->parentWidget();
    width = dialog->width();
    const auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    nameColumn = files->columnWidth(0);
    nameWidth = files->fontMetrics().horizontalAdvance(
        QStringLiteral("VU1_Emulator_2013.01.14_06.31.02.txt"));
    dialog->reject();
  });
  op.showSave(FileDialogSpec{"CSV speichern", "*.csv", "csv", "c:\\", "*.csv"});
  EXPECT_EQ(dialogParent, &overview);
  // The minimum is capped at the screen's width, because ShowWholeNames never makes the dialog
  // wider than its screen.
  EXPECT_GE(width, std::min(kFileDialogMinWidth, overview.screen()->availableGeometry().width()));
  // ShowWholeNames adds 48 pixels for the icon to the name's measured width, so the column is
  // wider than the name alone.
  EXPECT_GT(nameColumn, nameWidth);

  // With no window active the main window is the parent.
  overview.hide();
  mainWindow.hide();
  // With no active window, activeWindow() is null and dialogParent() falls back to the widget
  // given to setParentWidget.
  QApplication::setActiveWindow(nullptr);
  WhenModal([&](QWidget* modal) {
    boxParent = modal->parentWidget();
    qobject_cast<QDialog*>(modal)->reject();
  });
  op.msgBox("x", kMsgCritical, "VU1 Tool", "");
  EXPECT_EQ(boxParent, &mainWindow);
}

TEST_F(QtOperatorTest, TheWindowIsBroughtUpToDateBeforeEveryDialog) {
  QtOperator op(QDir::tempPath());
  int updates = 0;
  // The hook has to run once per dialog and before it shows: the count is already 1 when the
  // callback first sees the box.
  bool updatedBeforeShown = false;
  op.setBeforeModal([&] { ++updates; });
  WhenModal([&](QWidget* modal) {
    updatedBeforeShown = updates == 1;
    qobject_cast<QDialog*>(modal)->reject();
  });
  op.msgBox("x", kMsgCritical, "VU1 Tool", "");
  EXPECT_TRUE(updatedBeforeShown);
}

}  // namespace
}  // namespace vu1::gui
