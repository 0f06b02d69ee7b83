// The windows work from the keyboard alone: Tab through the main window and back, the grid's
// arrow keys, Ctrl+Tab between the tabs, and an access key on every button.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "gui/controls.h"
#include "gui/ext_pc_window.h"
#include "gui/gui_test_support.h"
#include "gui/installation_dialogs.h"
#include "gui/logbook_window.h"
#include "gui/main_window.h"
#include "gui/monitor_window.h"
#include "gui/overview_window.h"
#include "gui/password_dialog.h"
#include "monitor/traffic_record.h"
#include "support/tool_fixture.h"
#include "texts/location_table.h"

namespace vu1::gui {
namespace {

class KeyboardTest : public vu1::test::ToolFixture {
 protected:
  void SetUp() override {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The control with the focus, by name ("tabs" for the tab bar).
  QString focused() const {
    const QWidget* w = QApplication::focusWidget();
    if (!w) return QStringLiteral("(none)");
    return w == window.widgets().SSTab1->tabBar() ? QStringLiteral("tabs") : w->objectName();
  }
  // Presses key as the keyboard does (through the window, its shortcuts first) and returns
  // where the focus went.
  QString press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
    return focused();
  }
  // Tab (or Shift+Tab) until the focus is back where it started; the controls it passed.
  QStringList walk(Qt::Key key) {
    const QString start = focused();
    QStringList passed;
    for (int i = 0; i < 40; ++i) {
      passed << press(key);
      if (passed.back() == start) break;
    }
    return passed;
  }

  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
};

TEST_F(KeyboardTest, TabRunsThroughTheWholeWindowAndComesBackTheGridKeepsItsArrows) {
  EXPECT_EQ(focused(), QStringLiteral("MSFlexGrid1")) << "the grid has the focus at start";
  // The arrow keys choose an address in the grid.
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(window.widgets().lblAdress->text(), QStringLiteral(" Adresse : 3"));
  EXPECT_EQ(focused(), QStringLiteral("MSFlexGrid1"));

  // From the grid through the editor, the service and the transfer buttons to the tabs and back
  // to the grid; Shift+Tab the other way round.
  const QStringList between = {
      "txtOrt",     "Command2",    "cmdConnect",  "cmdWerseinstellungen", "cmdUhrzeit",
      "cmdLichtOn", "cmdLichtOff", "cmdSendOrts", "cmdUploadOrtstexte"};
  EXPECT_EQ(walk(Qt::Key_Tab), between + QStringList({"tabs", "MSFlexGrid1"}));
  QStringList back = between;
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(walk(Qt::Key_Backtab), QStringList("tabs") + back + QStringList("MSFlexGrid1"));

  // On the tabs the arrow keys choose a tab; Tab then runs through that tab.
  EXPECT_EQ(press(Qt::Key_Backtab), QStringLiteral("tabs"));
  press(Qt::Key_Right);
  EXPECT_EQ(window.widgets().SSTab1->currentIndex(), 1);
  EXPECT_EQ(walk(Qt::Key_Tab), QStringList({"cmdDownloadTestBook", "cmdUebersicht", "Option1",
                                            "cmdPortOpen", "rtfDrucker", "tabs"}));

  // After a lost line "Neu verbinden" in the status bar is on the way too.
  press(Qt::Key_Left);
  shell.deliver([](Tool& t) { t.g.lostPort = 3; });
  EXPECT_EQ(walk(Qt::Key_Tab),
            QStringList("MSFlexGrid1") + between + QStringList({"btNeuVerbinden", "tabs"}));
}

TEST_F(KeyboardTest, TabLeavesTheEditorWithoutTouchingItsText) {
  QLineEdit* txtOrt = window.widgets().txtOrt;
  txtOrt->setFocus();
  const QString before = txtOrt->text();
  EXPECT_EQ(press(Qt::Key_Tab), QStringLiteral("Command2"));
  EXPECT_EQ(txtOrt->text(), before);
  EXPECT_EQ(tool.form1.txtOrt, "Keine Ortsangabe");
}

TEST_F(KeyboardTest, CtrlTabSwitchesTheTabsWhereverTheFocusIs) {
  QTabWidget* tabs = window.widgets().SSTab1;
  struct Case {
    QWidget* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int tab;  // after the key
  };
  const Case cases[] = {
      {window.widgets().MSFlexGrid1, Qt::Key_Tab, Qt::ControlModifier, 1},
      {window.widgets().rtfDrucker, Qt::Key_Tab, Qt::ControlModifier, 0},  // round at the end
      {window.widgets().txtOrt, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
      {window.widgets().cmdPortOpen, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},
      {tabs->tabBar(), Qt::Key_Tab, Qt::ControlModifier, 1},
  };
  const QString text = window.widgets().txtOrt->text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus->objectName().toStdString());
    ASSERT_TRUE(c.focus->isVisible());
    c.focus->setFocus();
    shell.deliver([](Tool& t) { t.form1.lblStatus = " other "; });
    press(c.key, c.modifiers);
    EXPECT_EQ(tabs->currentIndex(), c.tab);
    EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" Test "))
        << "the key handler saw the key";
  }
  EXPECT_EQ(window.widgets().txtOrt->text(), text) << "no tab typed into the editor";
}

// Every button of every window, Qt's own parts aside.
std::vector<QAbstractButton*> ButtonsOf(QWidget& window) {
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
    if (!b->text().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_"))) {
      buttons.push_back(b);
    }
  }
  return buttons;
}

TEST_F(KeyboardTest, EveryButtonHasAnAccessKeyOfItsOwnAndReadsAsItsCaption) {
  ExtPcWindow extPc(shell);
  PasswordDialog password(shell);
  OverviewWindow overview(shell, QString());
  LogbookWindow logbook(shell, "Anna");
  TrafficRecord record(clock);
  MonitorWindow monitor(record);
  InstallationDialog newInstallation(nullptr, 5);
  InstallationListDialog list({}, std::nullopt, nullptr);
  for (QWidget* w : std::initializer_list<QWidget*>{&window, &extPc, &password, &overview, &logbook,
                                                    &monitor, &newInstallation, &list}) {
    SCOPED_TRACE(w->objectName().toStdString() + " " + w->windowTitle().toStdString());
    // The keys Alt opens menus and reaches controls with; none twice in a window.
    QStringList keys;
    if (auto* main = qobject_cast<QMainWindow*>(w)) {
      for (QAction* menu : main->menuBar()->actions()) {
        keys << QKeySequence::mnemonic(menu->text()).toString();
      }
    }
    for (QLabel* label : w->findChildren<QLabel*>()) {
      if (label->buddy()) keys << QKeySequence::mnemonic(label->text()).toString();
    }
    const std::vector<QAbstractButton*> buttons = ButtonsOf(*w);
    ASSERT_FALSE(buttons.empty());
    for (QAbstractButton* b : buttons) {
      SCOPED_TRACE(b->text().toStdString());
      const QKeySequence key = QKeySequence::mnemonic(b->text());
      ASSERT_FALSE(key.isEmpty());
      EXPECT_FALSE(keys.contains(key.toString())) << "taken twice";
      keys << key.toString();
      // What the operator reads and hears is the caption, the "&" only underlines its key.
      if (!b->accessibleName().isEmpty()) {
        EXPECT_EQ(b->accessibleName(), WithoutMnemonic(b->text()));
      }
      EXPECT_FALSE(WithoutMnemonic(b->text()).contains(QLatin1Char('&')));
    }
  }
}

TEST_F(KeyboardTest, AltAndTheLetterPressTheButtonAndTheKeyHandlerSeesIt) {
  openPort(1);
  QTest::keyClick(window.windowHandle(), Qt::Key_I, Qt::AltModifier);  // "Licht Ein"
  EXPECT_TRUE(test::Eventually([&] { return port.written; }, std::string("\x03!\x04")));

  // "ENTER" stores the editor's text; the key handler sees the key as every other.
  window.widgets().txtOrt->setFocus();
  QTest::keyClicks(window.widgets().txtOrt, QStringLiteral(" Flur"));
  shell.deliver([](Tool& t) { t.form1.lblStatus = " other "; });
  QTest::keyClick(window.windowHandle(), Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(test::Eventually([&] { return LocationText(tool, 1); },
                               std::string("Keine Ortsangabe Flur")));
  EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" Test "));

  // A button on the tab not shown is not reached (the test book's download).
  QTest::keyClick(window.windowHandle(), Qt::Key_L, Qt::AltModifier);
  test::RunEventsFor(300);
  EXPECT_EQ(port.written, "\x03!\x04");
}

}  // namespace
}  // namespace vu1::gui
