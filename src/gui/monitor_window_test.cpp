// The traffic monitor window: captions, lines that grow and carry the frames' names, Pause and
// Weiter, the direction filter, emptying, and saving with the ".txt" the filter shows.

#include "gui/monitor_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/wire.h"
#include "gui/controls.h"
#include "gui/gui_test_support.h"
#include "monitor/traffic_format.h"
#include "platform/win1252.h"

namespace vu1::gui::test {
namespace {

// The cells of the view's row, column by column.
QStringList Row(const QTableView* view, int row) {
  QStringList cells;
  for (int col = 0; col < view->model()->columnCount(); ++col) {
    cells << view->model()->index(row, col).data().toString();
  }
  return cells;
}

QStringList Rows(const QTableView* view, int col) {
  QStringList cells;
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    cells << view->model()->index(row, col).data().toString();
  }
  return cells;
}

TEST(MonitorWindowTest, ShowsCaptionedLinesWithTheirMeaningPausesAndFilters) {
  TrafficRecord record(1000, /*limitBytes=*/64, /*limitLines=*/100);
  MonitorWindow window(record);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Monitor"));
  EXPECT_EQ(WithoutMnemonic(window.clearButton()->text()), QStringLiteral("L\u00f6schen"));
  QStringList captions;
  for (int col = 0; col < window.view()->model()->columnCount(); ++col) {
    captions << window.view()->model()->headerData(col, Qt::Horizontal).toString();
  }
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("Zeit"), QStringLiteral("Richtung"), QStringLiteral("Hex"),
                         QStringLiteral("Text"), QStringLiteral("Bedeutung")}));

  // "Licht Ein" goes out as three writes: one line.
  for (char c : {kFrameStart, kCmdLightOn, kFrameEnd}) {
    record.record(Direction::kSent, std::string(1, c), 1120);
  }
  record.record(Direction::kReceived, "\xFC", 1200);
  EXPECT_EQ(window.view()->model()->rowCount(), 0) << "nothing is drawn per byte";
  window.show();
  ASSERT_TRUE(Eventually([&] { return window.view()->model()->rowCount(); }, 2));
  EXPECT_EQ(
      Row(window.view(), 0),
      (QStringList{QStringLiteral("120 ms"), QStringLiteral("PC->VU1"), QStringLiteral("03 21 04"),
                   QStringLiteral("<ETX>!<EOT>"), QStringLiteral("Licht Ein")}));
  EXPECT_EQ(Row(window.view(), 1),
            (QStringList{QStringLiteral("200 ms"), QStringLiteral("VU1->PC"), QStringLiteral("FC"),
                         QStringLiteral("\u00fc"), QString()}));
  // The newest line grows while its bytes follow without a pause.
  record.record(Direction::kReceived, "\r", 1201);
  window.catchUp();
  EXPECT_EQ(window.view()->model()->rowCount(), 2);
  EXPECT_EQ(Row(window.view(), 1)[2], QStringLiteral("FC 0D"));

  // Paused: the button reads "Weiter", the record goes on, the view waits; resumed, it catches
  // up, with a note for what the history dropped meanwhile.
  QTest::mouseClick(window.pauseButton(), Qt::LeftButton);
  EXPECT_EQ(WithoutMnemonic(window.pauseButton()->text()), QStringLiteral("Weiter"));
  for (int i = 0; i < 6; ++i) {
    record.record(i % 2 ? Direction::kSent : Direction::kReceived, std::string(16, 'a'), 2000);
  }
  window.catchUp();
  EXPECT_EQ(window.view()->model()->rowCount(), 2);
  QTest::mouseClick(window.pauseButton(), Qt::LeftButton);
  EXPECT_EQ(WithoutMnemonic(window.pauseButton()->text()), QStringLiteral("Pause"));
  ASSERT_EQ(window.view()->model()->rowCount(), 2 + 1 + 4);
  EXPECT_EQ(Row(window.view(), 2)[TrafficModel::kText],
            QStringLiteral("--- 2 \u00e4ltere Zeilen verworfen ---"));

  // One direction or both; the note stays.
  window.directionBox()->setCurrentIndex(1);
  EXPECT_EQ(Rows(window.view(), TrafficModel::kDirection),
            (QStringList{QStringLiteral("PC->VU1"), QString(), QStringLiteral("PC->VU1"),
                         QStringLiteral("PC->VU1")}));
  window.directionBox()->setCurrentIndex(2);
  EXPECT_EQ(Rows(window.view(), TrafficModel::kDirection),
            (QStringList{QStringLiteral("VU1->PC"), QString(), QStringLiteral("VU1->PC"),
                         QStringLiteral("VU1->PC")}));
  window.directionBox()->setCurrentIndex(0);
  EXPECT_EQ(window.view()->model()->rowCount(), 7);

  QTest::mouseClick(window.clearButton(), Qt::LeftButton);
  EXPECT_EQ(window.view()->model()->rowCount(), 0);
  EXPECT_TRUE(record.entries().empty());
  record.record(Direction::kSent, "\x06", 3000);
  window.catchUp();
  EXPECT_EQ(Row(window.view(), 0)[TrafficModel::kMeaning], QStringLiteral("Portsuche"));
}

TEST(MonitorWindowTest, SpeichernWritesTheHistoryAndAddsTxtWhenTheNameHasNoExtension) {
  ModalGuard guard;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TrafficRecord record(1000);
  record.record(Direction::kSent, std::string{kFrameStart, kCmdConnect, kFrameEnd}, 1000);
  record.record(Direction::kReceived, std::string(1, kUnitConnected), 1100);
  MonitorWindow window(record);
  window.show();

  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"monitor", "monitor.txt"}, {"trace.log", "trace.log"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(dir.filePath(QString::fromLatin1(c.typed)));
      static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    QFile saved(dir.filePath(QString::fromLatin1(c.written)));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_EQ(text, Win1252ToUtf8(FormatHistory(record)));
    EXPECT_NE(text.find("Verbindungsanfrage\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VU1 verbunden\n"), std::string::npos) << text;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
}  // namespace vu1::gui::test
