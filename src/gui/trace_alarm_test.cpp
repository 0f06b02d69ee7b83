#include "gui/trace_alarm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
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
  // The path as the system writes it (backslashes on Windows).
  const QString shown = QDir::toNativeSeparators(QStringLiteral("/no/such/trace.txt"));
  const Case cases[] = {
      {TraceFailure::kNotCreated,
       QStringLiteral("Die Mitschnitt-Datei %1 kann nicht angelegt werden").arg(shown)},
      {TraceFailure::kNotWritten,
       QStringLiteral("Die Mitschnitt-Datei %1 kann nicht geschrieben werden").arg(shown)},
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
    // The box deletes itself later; Qt 5 does that only from a running event loop, which a test
    // has not, so its deletions are handed out here.
    EXPECT_TRUE(test::WaitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !window.findChild<QMessageBox*>();
    }));
  }
}

}  // namespace
}  // namespace vu1::gui
