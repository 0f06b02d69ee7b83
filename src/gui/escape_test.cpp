// Escape closes every window of its own, as its close button does.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "gui/ext_pc_window.h"
#include "gui/logbook_window.h"
#include "gui/monitor_window.h"
#include "gui/overview_window.h"
#include "monitor/traffic_record.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

class EscapeTest : public vu1::test::ToolFixture {
 protected:
  host::Shell shell{tool, nullptr};
};

TEST_F(EscapeTest, EscapeClosesTheWindowsOfTheirOwn) {
  TrafficRecord record(clock);
  ExtPcWindow form3(shell);
  MonitorWindow monitor(record);
  OverviewWindow overview(shell, QString());
  LogbookWindow logbook(shell, "Anna");
  struct Case {
    const char* name;
    QWidget* window;
    std::function<void()> show;
  };
  const Case cases[] = {
      {"external PC window", &form3,
       [&] { shell.deliver([](Tool& t) { t.form3.window.show(); }); }},
      {"monitor", &monitor, [&] { monitor.showAndRaise(); }},
      {"Uebersicht", &overview, [&] { overview.open(); }},
      {"Betriebsbuch", &logbook,
       [&] { logbook.open(files.dataDir() / kLogbookFileName, QStringLiteral("Anlage")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
    QTest::keyClick(c.window->focusWidget() ? c.window->focusWidget() : c.window, Qt::Key_Escape);
    EXPECT_FALSE(c.window->isVisible());
  }
  EXPECT_FALSE(tool.form3.window.visible) << "closing the external PC window unloads it";
}

}  // namespace
}  // namespace vu1::gui
