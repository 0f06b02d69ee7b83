// Escape closes an open list first (a drop-down, a menu, a calendar), and only the next Escape
// closes the window of its own, as its close button does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "gui/ext_pc_window.h"
#include "gui/gui_test_support.h"
#include "gui/logbook_window.h"
#include "gui/monitor_window.h"
#include "gui/overview_window.h"
#include "gui/password_dialog.h"
#include "monitor/traffic_record.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

class EscapeTest : public vu1::test::ToolFixture {
 protected:
  host::Shell shell{tool, nullptr};
};

// The open list of a drop-down, shown as a click on it shows it.
std::function<void()> DropDown(QComboBox* box) {
  return [box] { box->showPopup(); };
}

TEST_F(EscapeTest, EscapeClosesTheOpenListFirstAndThenTheWindow) {
  TrafficRecord record(clock);
  ExtPcWindow form3(shell);
  MonitorWindow monitor(record);
  OverviewWindow overview(shell, QString());
  LogbookWindow logbook(shell, "Anna");
  PasswordDialog form2(shell);
  struct Case {
    const char* name;
    QWidget* window;
    std::function<void()> show;
    std::function<void()> openList;  // empty: the window has none
  };
  const Case cases[] = {
      {"external PC window, its menu \"COM Port\"", &form3,
       [&] { shell.deliver([](Tool& t) { t.form3.window.show(); }); },
       [&] { form3.widgets().mnuComPort->popup(form3.mapToGlobal(QPoint(10, 10))); }},
      {"monitor, \"Richtung\"", &monitor, [&] { monitor.showAndRaise(); },
       DropDown(monitor.directionBox())},
      {"Uebersicht, \"Verlauf\"", &overview, [&] { overview.open(); },
       [&] {
         // "Verlauf" lists the results of the data folder; one is enough to open the list.
         overview.widgets().cboVerlauf->addItem(
             QStringLiteral("14.01.2013 06:30  Autopr\u00fcfung"));
         overview.widgets().cboVerlauf->showPopup();
       }},
      {"Betriebsbuch, \"Art\"", &logbook,
       [&] { logbook.open(files.dataDir() / kLogbookFileName, QStringLiteral("Anlage")); },
       DropDown(logbook.widgets().cboArt)},
      {"Betriebsbuch, the calendar of \"von\"", &logbook,
       [&] { logbook.open(files.dataDir() / kLogbookFileName, QStringLiteral("Anlage")); },
       [&] {
         logbook.widgets().chkVon->setChecked(true);
         QDateEdit* von = logbook.widgets().datVon;
         QTest::mousePress(von, Qt::LeftButton, {}, QPoint(von->width() - 6, von->height() / 2));
       }},
      {"password dialog",
       &form2,
       [&] { shell.deliver([](Tool& t) { t.form2.window.show(); }); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
    if (c.openList) {
      c.openList();
      ASSERT_TRUE(test::WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
      QWidget* list = QApplication::activePopupWidget();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
      QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
      EXPECT_TRUE(test::WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
      EXPECT_TRUE(c.window->isVisible()) << "Escape on the open list closed the window";
      c.window->activateWindow();  // as the window system does when the list has gone
      ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
    }
    QTest::keyClick(c.window->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(c.window->isVisible());
  }
  EXPECT_FALSE(tool.form3.window.visible) << "closing the external PC window unloads it";
  EXPECT_FALSE(tool.form2.window.visible);
}

}  // namespace
}  // namespace vu1::gui
