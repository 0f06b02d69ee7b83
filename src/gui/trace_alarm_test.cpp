#include "gui/trace_alarm.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QWidget>

#include "gui/gui_test_support.h"

namespace vu1::gui {
namespace {

TEST(TraceAlarmTest, TheWindowSaysWhichTraceFileFailedWithoutWaitingForTheOperator) {
  struct Case {
    TraceFailure what;
    QString says;
  };
  const Case cases[] = {
      {TraceFailure::kNotCreated,
       QStringLiteral("Die Mitschnitt-Datei /no/such/trace.txt kann nicht angelegt werden")},
      {TraceFailure::kNotWritten,
       QStringLiteral("Die Mitschnitt-Datei /no/such/trace.txt kann nicht geschrieben werden")},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.show();
    // Returns at once: a box that waited would stop the line and the timers.
    ShowTraceFailure(&window, QStringLiteral("/no/such/trace.txt"), c.what);
    auto* box = window.findChild<QMessageBox*>(QStringLiteral("traceFailure"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), c.says);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    box->accept();
    EXPECT_TRUE(test::WaitUntil([&] { return !window.findChild<QMessageBox*>(); }));
  }
}

}  // namespace
}  // namespace vu1::gui
