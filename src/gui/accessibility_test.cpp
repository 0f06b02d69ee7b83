/*
 * Checks that each window gives a screen reader a name for its controls. Announced reads the
 * accessible Name that Qt exposes, and Caption gives the text a frame or button shows, with the
 * access-key mark removed. ExpectNamedControls compares the two for every child widget of a
 * window, and also checks that every named action has text. The fixture tests build windows on one
 * Shell over the fixture's tool; they cover four windows, the menus of the two main windows, and
 * the caption helpers.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>

#include "gui/controls.h"
#include "gui/ext_pc_window.h"
#include "gui/logbook_window.h"
#include "gui/main_window.h"
#include "gui/password_dialog.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

// What a screen reader announces for w.
QString Announced(QObject* w) {
  // With no accessible interface this returns an empty string, so the non-empty checks fail
  // instead of crashing.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// Only frames and buttons have a visible caption to match. Every other widget returns empty, so
// the caller skips the equality check for it. For example, "&Get Status" becomes "Get Status".
QString Caption(QWidget* w) {
  if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return WithoutMnemonic(button->text());
  return {};
}

// Every frame and button is announced by its own caption; every option, text box, table and
// text view is announced by a name of its own.
void ExpectNamedControls(QWidget& window) {
  for (QWidget* w : window.findChildren<QWidget*>()) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QString caption = Caption(w);
    if (!caption.isEmpty()) {
      EXPECT_EQ(Announced(w), caption);
    }
    // Buttons pass through both checks: they must match their caption and they must not be
    // announced as blank.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QTableView*>(w) || qobject_cast<QAbstractButton*>(w)) {
      // Parts Qt builds inside its widgets (scroll and tab buttons) are not our controls.
      if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
      EXPECT_FALSE(Announced(w).trimmed().isEmpty());
    }
  }
  // Unnamed actions and separators have no caption of the program's own to check.
  for (QAction* a : window.findChildren<QAction*>()) {
    if (!a->isSeparator() && !a->objectName().isEmpty()) {
      EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
    }
  }
}

class AccessibilityTest : public vu1::test::ToolFixture {
 protected:
  host::Shell shell{tool, nullptr};
};

TEST_F(AccessibilityTest, FrameInsideAFrameIsAnnouncedByItsOwnCaption) {
  MainWindow window(shell);
  auto* frame9 = window.findChild<QGroupBox*>(QStringLiteral("Frame9"));
  ASSERT_NE(frame9, nullptr);
  // The frame's title keeps its trailing space, so the announced name must keep it too.
  EXPECT_EQ(Announced(frame9), QStringLiteral("Fortschritt "));
  EXPECT_EQ(Announced(window.findChild<QGroupBox*>(QStringLiteral("Frame7"))),
            QStringLiteral("Darstellung "));
  EXPECT_EQ(Announced(window.widgets().Option2), QStringLiteral("Fehler"));
  EXPECT_EQ(Announced(window.widgets().txtOrt),
            QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse"));
}

TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasAName) {
  MainWindow main(shell);
  ExtPcWindow extPc(shell);
  PasswordDialog password(shell);
  LogbookWindow logbook(shell, "Anna");
  for (QWidget* window : std::initializer_list<QWidget*>{&main, &extPc, &password, &logbook}) {
    SCOPED_TRACE(window->objectName().toStdString());
    ExpectNamedControls(*window);
  }
}

// Alt and a letter open every menu and choose every entry; a screen reader announces the entry
// by its caption without the mark of the access key.
TEST_F(AccessibilityTest, EveryMenuAndEntryHasAnAccessKey) {
  MainWindow main(shell);
  ExtPcWindow extPc(shell);
  for (QMainWindow* window : std::initializer_list<QMainWindow*>{&main, &extPc}) {
    SCOPED_TRACE(window->objectName().toStdString());
    QStringList menuKeys;
    for (QAction* top : window->menuBar()->actions()) {
      QMenu* menu = top->menu();
      ASSERT_NE(menu, nullptr);
      SCOPED_TRACE(menu->title().toStdString());
      // This is empty when the title has no "&" mark. Otherwise it is Alt plus the marked letter.
      const QKeySequence menuKey = QKeySequence::mnemonic(menu->title());
      EXPECT_FALSE(menuKey.isEmpty());
      // Two menus with the same key would make Alt plus that letter ambiguous.
      EXPECT_FALSE(menuKeys.contains(menuKey.toString())) << "a second menu with this key";
      menuKeys << menuKey.toString();

      QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(menu);
      ASSERT_NE(announced, nullptr);
      const QList<QAction*> entries = menu->actions();
      // Separators count as children too, so accessible child i is menu entry i.
      ASSERT_EQ(announced->childCount(), entries.size());
      for (int i = 0; i < entries.size(); ++i) {
        if (entries[i]->isSeparator()) continue;
        const QString text = entries[i]->text();
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(QKeySequence::mnemonic(text).isEmpty());
        // The entry is announced as it reads: "Ortstexte &laden" is announced as "Ortstexte
        // laden".
        EXPECT_EQ(announced->child(i)->text(QAccessible::Name), WithoutMnemonic(text));
      }
    }
  }
}

// "COM10" has five characters, so "&" goes in before index 4, giving "COM1&0". In "A && B" the
// first "&" is skipped and the second one is kept. A trailing "&" has no letter after it, so it
// stays.
TEST(MnemonicTest, PortEntriesTakeTheirLastDigitAndCaptionsReadWithoutTheMark) {
  EXPECT_EQ(PortCaption(1), QStringLiteral("COM&1"));
  EXPECT_EQ(PortCaption(10), QStringLiteral("COM1&0"));
  EXPECT_EQ(PortCaption(15), QStringLiteral("COM1&5"));
  EXPECT_EQ(WithoutMnemonic(QStringLiteral("Ortstexte &laden")), QStringLiteral("Ortstexte laden"));
  EXPECT_EQ(WithoutMnemonic(QStringLiteral("A && B")), QStringLiteral("A & B"));
  EXPECT_EQ(WithoutMnemonic(QStringLiteral("Ende&")), QStringLiteral("Ende&"));
}

}  // namespace
}  // namespace vu1::gui
