// The traffic monitor window: it adds what is new in batches, holds the view while paused, empties
// record and view, and saves the record as text.

#include "gui/monitor_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "gui/gui_test_support.h"
#include "monitor/traffic_format.h"
#include "platform/win1252.h"

namespace vu1::gui::test {
namespace {

TEST(MonitorWindowTest, ShowsNewTrafficInBatchesPausesClearsAndSaves) {
  TrafficRecord record(1000, /*limitBytes=*/64, /*limitLines=*/100);
  MonitorWindow window(record);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Monitor"));
  EXPECT_EQ(window.clearButton()->text(), QStringLiteral("L\u00f6schen"));

  record.record(Direction::kSent, std::string("\x03@\x04", 3), 1000);
  record.record(Direction::kReceived, "\xFC\r", 1005);
  EXPECT_TRUE(window.view()->toPlainText().isEmpty()) << "nothing is drawn per byte";
  window.show();
  ASSERT_TRUE(Eventually([&] { return window.view()->document()->blockCount(); }, 2));
  const QString expected = QString::fromUtf8(Win1252ToUtf8(
      FormatEntry(record.entries()[0], 1000) + "\n" + FormatEntry(record.entries()[1], 1000)));
  EXPECT_EQ(window.view()->toPlainText(), expected);
  EXPECT_TRUE(window.view()->toPlainText().endsWith(QStringLiteral("\u00fc<CR>")));

  // Paused: the record goes on, the view waits; resumed, it catches up, with a note for what
  // the history dropped meanwhile.
  QTest::mouseClick(window.pauseButton(), Qt::LeftButton);
  for (int i = 0; i < 6; ++i) record.record(Direction::kReceived, std::string(16, 'a'), 2000);
  window.catchUp();
  EXPECT_EQ(window.view()->document()->blockCount(), 2);
  QTest::mouseClick(window.pauseButton(), Qt::LeftButton);
  const QStringList lines = window.view()->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 2 + 1 + 4);
  EXPECT_EQ(lines[2], QStringLiteral("--- 2 lines of older traffic dropped ---"));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("monitor.txt"));
  QString error;
  ASSERT_TRUE(window.saveTo(path, &error)) << error.toStdString();
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), Win1252ToUtf8(FormatHistory(record)));
  EXPECT_TRUE(FormatHistory(record).starts_with("--- 37 bytes of older traffic dropped ---\n"));

  QTest::mouseClick(window.clearButton(), Qt::LeftButton);
  EXPECT_TRUE(window.view()->toPlainText().isEmpty());
  EXPECT_TRUE(record.entries().empty());
  record.record(Direction::kSent, "\x06", 3000);
  window.catchUp();
  EXPECT_EQ(window.view()->toPlainText(),
            QString::fromUtf8(Win1252ToUtf8(FormatEntry(record.entries()[0], 1000))));
}

}  // namespace
}  // namespace vu1::gui::test
