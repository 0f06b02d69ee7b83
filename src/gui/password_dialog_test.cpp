/*
 * Drives the password dialog through the real shell and main window with keys and clicks, then
 * checks both the widgets and the core's Form2 state. The fixture builds the shell over the tool,
 * the main window over the shell, the dialog as a child of that window, and the external PC
 * window. It points the tool's password check at a fake that accepts "HV5" and records every
 * password it is asked about. Each test opens the dialog with Shift+F12 on the main window, types
 * into the box, and ends with OK, Enter or Escape.
 */
#include "gui/password_dialog.h"

#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "gui/controls.h"
#include "gui/ext_pc_window.h"
#include "gui/gui_test_support.h"
#include "gui/main_window.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

using vu1::test::FakePasswordCheck;
using vu1::test::ToolFixture;

class PasswordDialogTest : public ToolFixture {
 protected:
  // The fake is a member that already exists when this body runs, so the tool's pointer to it is
  // set before SetUp shows anything.
  PasswordDialogTest() { tool.passwordCheck = &password; }
  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go to the main window's QWindow, so they pass through the main window's key handling
    // the way a real key press would.
    QTest::keyClick(window.windowHandle(), key, modifiers);
  }
  void openDialog() {
    // Asserts inside a helper only return from the helper, so a test that calls openDialog stops
    // at its own next failed check, not here.
    press(Qt::Key_F12, Qt::ShiftModifier);
    ASSERT_TRUE(form2.isVisible());
  }

  FakePasswordCheck password{"HV5"};
  // Declared in this order so that each member is built after what it uses and destroyed before
  // it: the shell over the tool, the window over the shell, then the dialogs.
  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
  PasswordDialog form2{shell, &window};
  ExtPcWindow form3{shell};
};

TEST_F(PasswordDialogTest, ShiftF12OpensTheDialogNotModal) {
  EXPECT_FALSE(form2.isVisible());
  // Only Shift+F12 opens the dialog. F12 alone, Ctrl+Shift+F12 and Shift+F11 leave it shut, and
  // the status label keeps its text.
  press(Qt::Key_F12);
  press(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
  press(Qt::Key_F11, Qt::ShiftModifier);
  EXPECT_FALSE(form2.isVisible());
  EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" Test "));

  press(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_TRUE(form2.isVisible());
  EXPECT_FALSE(form2.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(form2.windowTitle(), QStringLiteral("VU1 Tool"));
  const auto* label = form2.findChild<QLabel*>(QStringLiteral("Label2"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Passwort"));
  EXPECT_EQ(WithoutMnemonic(form2.btPassword()->text()), QStringLiteral("OK"));
  EXPECT_EQ(form2.txtPasswort()->text(), QString());
}

TEST_F(PasswordDialogTest, EveryTypedCharacterShowsAsAStar) {
  openDialog();
  QLineEdit* box = form2.txtPasswort();
  QTest::keyClicks(box, QStringLiteral("H"));
  for (QTest::KeyAction action : {QTest::Press, QTest::Release}) {
    // The umlaut is sent as a press and a release carrying Qt::Key_Adiaeresis and its text, as a
    // German keyboard would send it; the core then holds it as a single Windows-1252 byte.
    QTest::sendKeyEvent(action, box, Qt::Key_Adiaeresis, QStringLiteral("\u00e4"), Qt::NoModifier);
  }
  QTest::keyClicks(box, QStringLiteral("5"));
  EXPECT_EQ(form2.txtPasswort()->displayText(), QStringLiteral("***"));
  EXPECT_EQ(tool.form2.txtPasswort,
            "H\xE4"
            "5");
}

TEST_F(PasswordDialogTest, EnterInTheBoxWithThePasswordOpensTheExternalPcWindow) {
  openDialog();
  QTest::keyClicks(form2.txtPasswort(), QStringLiteral("HV5"));
  // Return goes to the box, not the button; it presses OK only because btPassword is the dialog's
  // default button.
  QTest::keyClick(form2.txtPasswort(), Qt::Key_Return);
  EXPECT_FALSE(form2.isVisible());
  EXPECT_TRUE(form3.isVisible());
  // The fake was asked exactly once, with the text as typed.
  EXPECT_EQ(password.asked, std::vector<std::string>{"HV5"});

  // Opened again, the box is empty.
  openDialog();
  // The box is empty again because the core emptied txtPasswort and draw() then cleared the box.
  EXPECT_EQ(form2.txtPasswort()->text(), QString());
}

TEST_F(PasswordDialogTest, AWrongPasswordClosesTheDialogAndNothingElse) {
  openDialog();
  QTest::keyClicks(form2.txtPasswort(), QStringLiteral("hv5"));
  QTest::mouseClick(form2.btPassword(), Qt::LeftButton);
  EXPECT_FALSE(form2.isVisible());
  EXPECT_FALSE(form3.isVisible());
  EXPECT_TRUE(op.boxes.empty());
  EXPECT_EQ(form2.txtPasswort()->text(), QString());
}

TEST_F(PasswordDialogTest, AStoreThatCannotBeReadIsToldAndTheTypedTextIsNotKept) {
  password.broken = "/cfg/vu1tool.ini: not a regular file";
  openDialog();
  QTest::keyClicks(form2.txtPasswort(), QStringLiteral("HV5"));
#ifdef __linux__  // Linux's dumpable flag (prctl); the other systems have none
  // A result of 0 means not dumpable: the dialog holds a NotDumpable while its box has text, and
  // only Linux has this flag.
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0) << "dumpable while the box holds a password";
#endif
  QTest::mouseClick(form2.btPassword(), Qt::LeftButton);
  EXPECT_FALSE(form2.isVisible());
  EXPECT_FALSE(form3.isVisible());
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text,
            " Passwort kann nicht gepr\xFC"
            "ft werden ! ");
  EXPECT_EQ(op.boxes[0].flags, 16);
  EXPECT_EQ(op.boxes[0].detail, password.broken);
  EXPECT_EQ(form2.txtPasswort()->text(), QString());
#ifdef __linux__
  // Once the core has emptied the box, draw() releases the NotDumpable and the process is dumpable
  // again.
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
#endif
}

TEST_F(PasswordDialogTest, EscapeClosesTheDialogAndForgetsTheText) {
  openDialog();
  QTest::keyClicks(form2.txtPasswort(), QStringLiteral("HV"));
  // Escape rejects the dialog, and rejecting runs Form2_Unload: the core hides the window and
  // forgets the typed text.
  QTest::keyClick(form2.txtPasswort(), Qt::Key_Escape);
  EXPECT_FALSE(form2.isVisible());
  EXPECT_FALSE(tool.form2.window.visible);
  EXPECT_EQ(tool.form2.txtPasswort, "");
  openDialog();  // Shift+F12 still opens it
  EXPECT_EQ(form2.txtPasswort()->text(), QString());
}

}  // namespace
}  // namespace vu1::gui
