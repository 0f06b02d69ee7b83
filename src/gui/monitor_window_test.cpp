// The traffic monitor window: captions, one row per frame with its time of day, a frame that
// arrives in pieces, the detail pane with every byte, the search, Pause and Weiter, the direction
// filter, emptying, and saving with the ".txt" the filter shows.

#include "gui/monitor_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/wire.h"
#include "gui/controls.h"
#include "gui/gui_test_support.h"
#include "monitor/monitored_port.h"
#include "monitor/traffic_format.h"
#include "platform/win1252.h"
#include "support/entry_bytes.h"
#include "support/tool_fixture.h"
#include "testbook/book_download.h"

namespace vu1::gui::test {
namespace {

using vu1::test::FakeClock;

// The cells of the view's row, column by column.
QStringList Row(const QTableView* view, int row) {
  // Reads one row through the model the view shows, which is the filtered one, so row counts rows
  // as they remain after Suchen and Richtung; each cell is its display text.
  QStringList cells;
  for (int col = 0; col < view->model()->columnCount(); ++col) {
    cells << view->model()->index(row, col).data().toString();
  }
  return cells;
}

// Collects one column from top to bottom. The tests compare the meaning column after each filter
// change, which shows both which rows are left and their order.
QStringList Column(const QTableView* view, int col) {
  QStringList cells;
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    cells << view->model()->index(row, col).data().toString();
  }
  return cells;
}

// Makes the row the view's current one on its first column; the window shows the current row in
// the detail pane, so this is how a test fills that pane.
void Select(MonitorWindow& window, int row) {
  window.view()->setCurrentIndex(window.view()->model()->index(row, 0));
}

// The bytes the detail pane shows in hex: the hex columns of its dump lines, read back.
std::string HexOfPane(const QString& pane) {
  // A dump line is two spaces, a four-digit uppercase hex offset, two spaces, then hex pairs with
  // at most one space after each. The padding and the text column that follow fail the pair
  // pattern, so the capture holds only the hex bytes. The heading line starts with a digit, so it
  // never matches.
  static const QRegularExpression line(QStringLiteral("^  [0-9A-F]{4}  ((?:[0-9A-F]{2} ?)+)"));
  std::string bytes;
  for (const QString& l : pane.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = line.match(l);
    if (!m.hasMatch()) continue;
    for (const QString& hex : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // Each pair is read in base 16 and narrowed to char, matching how the record's std::string
      // holds bytes, so the result compares directly with the bytes that were sent.
      bytes += char(hex.toInt(nullptr, 16));
    }
  }
  return bytes;
}

TEST(MonitorWindowTest, ShowsAFrameARowWithItsTimeOfDayPausesAndFilters) {
  FakeClock clock;
  // Row times are this local time plus the monotonic milliseconds added below: after +120 the
  // first row reads 14:05:09.120, and after +80 more the received byte reads 14:05:09.200.
  clock.setLocal(2026, 12, 12, 14, 5, 9);
  TrafficRecord record(clock);
  MonitorWindow window(record);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Monitor"));
  EXPECT_EQ(WithoutMnemonic(window.clearButton()->text()), QStringLiteral("L\u00f6schen"));
  QStringList captions;
  for (int col = 0; col < window.view()->model()->columnCount(); ++col) {
    captions << window.view()->model()->headerData(col, Qt::Horizontal).toString();
  }
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Zeit"), QStringLiteral("Richtung"),
                                   QStringLiteral("Bytes"), QStringLiteral("Bedeutung"),
                                   QStringLiteral("Hex"), QStringLiteral("Text")}));

  // "Licht Ein" goes out as three writes: one row.
  clock.setMs(clock.monotonicMs() + 120);
  // The three bytes land in one row with the time of the first write, and the Bytes column counts
  // 3.
  for (char c : {kFrameStart, kCmdLightOn, kFrameEnd}) {
    record.record(Direction::kSent, std::string(1, c));
  }
  clock.setMs(clock.monotonicMs() + 80);
  record.record(Direction::kReceived, "\xFC");
  // The window is not shown yet, so its timer has not taken anything from the record.
  EXPECT_EQ(window.view()->model()->rowCount(), 0) << "nothing is drawn per byte";
  window.show();
  // No catchUp here: the rows must come from the timer's tick once the window is shown.
  ASSERT_TRUE(Eventually([&] { return window.view()->model()->rowCount(); }, 2));
  EXPECT_EQ(Row(window.view(), 0),
            (QStringList{QStringLiteral("14:05:09.120"), QStringLiteral("PC->VU1"),
                         QStringLiteral("3"), QStringLiteral("Licht Ein"),
                         QStringLiteral("03 21 04"), QStringLiteral("<ETX>!<EOT>")}));
  // A lone received FC has not ended, so the row is marked unfinished. The Text column shows the
  // byte as the Windows-1252 character ü.
  EXPECT_EQ(Row(window.view(), 1),
            (QStringList{QStringLiteral("14:05:09.200"), QStringLiteral("VU1->PC"),
                         QStringLiteral("1"), QStringLiteral("Druckzeile (unvollst\u00e4ndig)"),
                         QStringLiteral("FC"), QStringLiteral("\u00fc")}));
  // The print line grows in its row until its end.
  clock.setMs(clock.monotonicMs() + 3000);
  // The carriage return ends the print line. After catchUp there are still 2 rows, because row 1
  // grows to 3 bytes and drops the "(unvollständig)" mark.
  record.record(Direction::kReceived, "r\r");
  window.catchUp();
  EXPECT_EQ(window.view()->model()->rowCount(), 2);
  EXPECT_EQ(
      Row(window.view(), 1).mid(2, 3),
      (QStringList{QStringLiteral("3"), QStringLiteral("Druckzeile"), QStringLiteral("FC 72 0D")}));

  // Paused: the button reads "Weiter", the record goes on, the view waits; resumed, it catches
  // up.
  QTest::mouseClick(window.pauseButton(), Qt::LeftButton);
  EXPECT_EQ(WithoutMnemonic(window.pauseButton()->text()), QStringLiteral("Weiter"));
  // These two frames reach the record while the view is paused, and catchUp does not add them.
  record.record(Direction::kSent, std::string(1, kSearchProbe));
  record.record(Direction::kReceived, std::string(1, kUnitProbeAnswer));
  window.catchUp();
  EXPECT_EQ(window.view()->model()->rowCount(), 2);
  // No catchUp follows this click, yet the next check sees all 4 rows, so resuming catches up by
  // itself.
  QTest::mouseClick(window.pauseButton(), Qt::LeftButton);
  EXPECT_EQ(WithoutMnemonic(window.pauseButton()->text()), QStringLiteral("Pause"));
  EXPECT_EQ(Column(window.view(), TrafficModel::kMeaning),
            (QStringList{QStringLiteral("Licht Ein"), QStringLiteral("Druckzeile"),
                         QStringLiteral("Portsuche"), QStringLiteral("COM Port gefunden")}));

  // One direction or both.
  window.directionBox()->setCurrentIndex(1);
  // Index 1 leaves only the PC->VU1 rows.
  EXPECT_EQ(Column(window.view(), TrafficModel::kMeaning),
            (QStringList{QStringLiteral("Licht Ein"), QStringLiteral("Portsuche")}));
  // Index 2 leaves only the received rows.
  window.directionBox()->setCurrentIndex(2);
  EXPECT_EQ(Column(window.view(), TrafficModel::kMeaning),
            (QStringList{QStringLiteral("Druckzeile"), QStringLiteral("COM Port gefunden")}));
  // Index 0 shows both directions again, and all 4 rows are back, so filtering removed none of
  // them.
  window.directionBox()->setCurrentIndex(0);
  EXPECT_EQ(window.view()->model()->rowCount(), 4);

  // Löschen empties the view and the record at once.
  QTest::mouseClick(window.clearButton(), Qt::LeftButton);
  EXPECT_EQ(window.view()->model()->rowCount(), 0);
  EXPECT_TRUE(record.rows().empty());
  // New traffic after emptying starts again at row 0. The cleared rows had already been shown, so
  // no note row comes before it.
  record.record(Direction::kSent, std::string(1, kSearchProbe));
  window.catchUp();
  EXPECT_EQ(Row(window.view(), 0)[TrafficModel::kMeaning], QStringLiteral("Portsuche"));
}

// Runs the real tool over a port wrapped by MonitoredPort, so each byte the tool sends or reads is
// also recorded. The window then sees exactly the traffic the tool handled.
class MonitorToolTest : public vu1::test::ToolFixture {
 protected:
  // The members are built in declaration order, which is why record is declared first: monitored
  // needs it, and t needs monitored. Setting t.traffic links the tool to the same record before
  // Form_Load runs, and Timer6 is switched off after it.
  MonitorToolTest() : monitored(port, record), t(monitored, files, clock, op, log) {
    t.traffic = &record;
    Form_Load(t);
    t.timers.setEnabled(TimerId::Timer6, false);
  }

  TrafficRecord record{clock};
  MonitoredPort monitored;
  Tool t;
};

// A test-book entry of 999 addresses that the line hands over in pieces of 1 to 13 bytes is one
// row, growing while it comes, and the detail pane shows every byte of it.
TEST_F(MonitorToolTest, ATestBookEntryInPiecesIsOneRowWithEveryByteInTheDetailPane) {
  // The window is shown before the download starts, so its timer is already running while the
  // bytes arrive.
  openPort();
  MonitorWindow window(record);
  window.show();
  cmdDownloadTestBook_Click(t);
  // This reply is read as the test-book header; it is the row named "Prüfbuch Kopf: Eintrag 5",
  // after which the tool asks for entry 5.
  ReceiveChunk(t, std::string("\x00\x05\r", 3));
  std::string codes;
  // One code per address, address % 4, so the codes run 1, 2, 3, 0 and repeat. With the heading
  // and end bytes, the entry is 1012 bytes.
  for (int address = 1; address <= kAddressCount; ++address) codes += char(address % 4);
  const std::string entry =
      vu1::test::EntryHeadingBytes(142, 5, 3, 12, 2012, 1, kAddressCount) + codes + kBookEntryEnd;
  size_t at = 0;
  // Piece sizes cycle 1 to 13, since 13 % 13 + 1 is 1. The loop stops once at reaches half of the
  // entry, which is 506. Five full cycles give 455 bytes, then pieces 1 to 9 bring it to 500, and
  // the piece of 10 ends it at 510, so at overshoots.
  for (size_t piece = 1; at < entry.size() / 2; piece = piece % 13 + 1) {
    ReceiveChunk(t, std::string_view(entry).substr(at, piece));
    at += piece;
    clock.setMs(clock.monotonicMs() + 20);
  }
  // Caught up mid-frame, there are 4 rows, and the entry's row holds the 510 bytes received so
  // far.
  window.catchUp();
  ASSERT_EQ(window.view()->model()->rowCount(), 4);
  Select(window, 3);
  EXPECT_EQ(Row(window.view(), 3).mid(2, 2),
            (QStringList{QString::number(at),
                         QStringLiteral("Pr\u00fcfbuch Eintrag (unvollst\u00e4ndig)")}));
  // The detail pane for the selected unfinished row holds exactly the bytes received so far, in
  // order.
  EXPECT_EQ(HexOfPane(window.detailPane()->toPlainText()), entry.substr(0, at));

  // The rest arrives in the same piece pattern, with no further clock steps.
  for (size_t piece = 1; at < entry.size(); piece = piece % 13 + 1) {
    ReceiveChunk(t, std::string_view(entry).substr(at, piece));
    at += piece;
  }
  // The entry's row keeps its place and grows to the whole entry. It stays selected, so the pane
  // read below reflects the bytes added by this catch-up.
  window.catchUp();
  EXPECT_EQ(Column(window.view(), TrafficModel::kMeaning),
            (QStringList{QStringLiteral("Pr\u00fcfbuch Download"),
                         QStringLiteral("Pr\u00fcfbuch Kopf: Eintrag 5"),
                         QStringLiteral("Pr\u00fcfbuch Eintrag 5 anfordern"),
                         QStringLiteral("Pr\u00fcfbuch Eintrag: 999 Adressen")}));
  EXPECT_EQ(Row(window.view(), 3)[TrafficModel::kSize], QStringLiteral("1012"));
  // The monitor only watched: the tool still finished the download from the same bytes.
  EXPECT_EQ(t.jobs.latest(Job::kTestBook).outcome, Outcome::kDone)
      << "the tool read the same bytes";
  // The selected row's bytes complete, hex and text side by side, nothing elided.
  const QString pane = window.detailPane()->toPlainText();
  EXPECT_EQ(HexOfPane(pane), entry);
  // The pane's heading gives the time of the first byte, the direction, the size and the meaning,
  // on one line.
  EXPECT_TRUE(pane.startsWith(
      QStringLiteral("10:00:00.000  VU1->PC  1012 Bytes  Pr\u00fcfbuch Eintrag: 999 Adressen\n")))
      << pane.left(80).toStdString();
  // The last dump line starts at offset 03F0, which is 1008, so it holds the final 4 of the 1012
  // bytes. The 12 missing hex cells of 3 characters each become 36 spaces, keeping the text column
  // aligned. The text shows control bytes by name and FF as ÿ.
  EXPECT_TRUE(pane.endsWith(QStringLiteral("  03F0  01 02 03 FF") + QString(36, QLatin1Char(' ')) +
                            QStringLiteral("  <SOH><STX><ETX>\u00ff\n")))
      << pane.right(120).toStdString();
  // No ellipsis anywhere: the pane shortens nothing, unlike the table's Text column.
  EXPECT_FALSE(pane.contains(QStringLiteral("\u2026")));
  EXPECT_TRUE(window.detailPane()->isReadOnly());
  // Selecting all covers the whole pane, so every byte can be copied.
  window.detailPane()->selectAll();
  EXPECT_EQ(window.detailPane()->textCursor().selectedText().size(), pane.size());
}

TEST(MonitorWindowTest, SuchenShowsTheRowsWhoseMeaningTextOrHexHoldIt) {
  FakeClock clock;
  TrafficRecord record(clock);
  // The single received write holds two location text records and the end of texts. It becomes
  // three rows, giving 5 rows with the request and the Licht Ein frame.
  record.record(Direction::kSent, std::string(1, kTextsRequest));
  record.record(Direction::kReceived, kUnitRecordFollows + std::string("Flur Ost") + kRecordEnd +
                                          kUnitRecordFollows + "Keller" + kRecordEnd +
                                          kUnitTextsEnd);
  record.record(Direction::kSent, std::string{kFrameStart, kCmdLightOn, kFrameEnd});
  MonitorWindow window(record);
  window.show();
  window.catchUp();
  ASSERT_EQ(window.view()->model()->rowCount(), 5);
  // The cases show that matching ignores case ("ortstext", "KELLER"), that it also searches the
  // Hex column ("03 21") and the Text column as written with control-byte names ("<ENQ>Flur"), and
  // that a term with no match leaves the table empty, with no note row.
  const struct {
    const char* typed;
    QStringList meanings;
  } cases[] = {
      {"ortstext",
       {QStringLiteral("Ortstexte Download"), QStringLiteral("Ortstext 001"),
        QStringLiteral("Ortstext 002"), QStringLiteral("Ortstexte Download beendet")}},
      {"KELLER", {QStringLiteral("Ortstext 002")}},
      {"03 21", {QStringLiteral("Licht Ein")}},
      {"<ENQ>Flur", {QStringLiteral("Ortstext 001")}},
      {"Zuluft", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    window.searchField()->clear();
    // Typed key by key, so the filter follows each change of the text; the test checks only the
    // final state.
    QTest::keyClicks(window.searchField(), QString::fromLatin1(c.typed));
    EXPECT_EQ(Column(window.view(), TrafficModel::kMeaning), c.meanings);
  }
  // New rows that match come in; the field emptied, every row is back.
  window.searchField()->setText(QStringLiteral("Portsuche"));
  record.record(Direction::kSent, std::string(1, kSearchProbe));
  window.catchUp();
  EXPECT_EQ(Column(window.view(), TrafficModel::kMeaning),
            QStringList{QStringLiteral("Portsuche")});
  window.searchField()->clear();
  EXPECT_EQ(window.view()->model()->rowCount(), 6);
}

TEST(MonitorWindowTest, SpeichernWritesTheHistoryAndAddsTxtWhenTheNameHasNoExtension) {
  // ModalGuard with WhenModal answers the save dialog from the test while the click is waiting on
  // it.
  ModalGuard guard;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FakeClock clock;
  TrafficRecord record(clock);
  record.record(Direction::kSent, std::string{kFrameStart, kCmdConnect, kFrameEnd});
  record.record(Direction::kReceived, std::string(1, kUnitConnected));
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
    // The file is exactly the record's history text, converted from Windows-1252 to UTF-8.
    EXPECT_EQ(text, Win1252ToUtf8(FormatHistory(record)));
    EXPECT_NE(text.find("Verbindungsanfrage\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VU1 verbunden\n"), std::string::npos) << text;
  }
  // Exactly two files: nothing was written under the bare name "monitor".
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
}  // namespace vu1::gui::test
