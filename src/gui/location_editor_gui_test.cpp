#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <string>

#include "events/dispatcher.h"
#include "gui/gui_test_support.h"
#include "gui/main_window.h"
#include "host/qt_text.h"
#include "support/tool_fixture.h"
#include "texts/location_table.h"

namespace vu1::gui {
namespace {

using vu1::gui::test::Eventually;

// Types text into w key by key, as a keyboard with every character on it would (QTest's own
// typing knows only ASCII keys).
void Type(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

class LocationEditorGuiTest : public vu1::test::ToolFixture {
 protected:
  LocationEditorGuiTest() {
    skipPortSearch();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  const Form1Widgets& w() { return window.widgets(); }
  void clickRow(int address) {
    QTableView* grid = w().MSFlexGrid1;
    const QModelIndex index = grid->model()->index(address - 1, 1);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  }
  void retype(const QString& text) {
    w().txtOrt->setFocus();
    w().txtOrt->selectAll();
    QTest::keyClick(w().txtOrt, Qt::Key_Backspace);
    Type(w().txtOrt, text);
  }
  const std::string& cell(int row) { return tool.form1.MSFlexGrid1.cell(row, 1); }
  QAbstractItemModel* model() { return w().MSFlexGrid1->model(); }
  // Line n (from 1) of a file's bytes, without its CR LF.
  static std::string Line(const std::string& bytes, int n) {
    size_t start = 0;
    for (int i = 1; i < n && start != std::string::npos; ++i) {
      start = bytes.find("\r\n", start);
      if (start != std::string::npos) start += 2;
    }
    if (start == std::string::npos) return {};
    return bytes.substr(start, bytes.find("\r\n", start) - start);
  }
  // Uploads with "Upload (PC -> VU1)", answering its question (into *question) with OK, and
  // lets the unit take records until that of address went out: the 30 characters it holds.
  std::string uploaded(int address, std::string* question) {
    port.takeWritten();
    tool.g.receiveMode = mode::kIdle;  // the unit's 08 asks for the next record
    op.answers = {kAnswerOk};
    const size_t asked = op.boxes.size();
    QTest::mouseClick(w().cmdSendOrts, Qt::LeftButton);
    if (op.boxes.size() == asked + 1) *question = op.boxes.back().text;
    shell.deliver(
        [address](Tool& t) { ReceiveChunk(t, std::string(size_t(address - 1), '\x08')); });
    const std::string sent = port.takeWritten();
    const size_t at = 1 + size_t(address - 1) * 31;  // 01, then 30 characters and 02 per record
    if (sent.size() < at + 31 || sent[at + 30] != '\x02') return "record not sent: " + sent;
    return sent.substr(at, 30);
  }

  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
};

TEST_F(LocationEditorGuiTest, ClickTypeAndStoreWithEnterKeyAndButton) {
  clickRow(3);
  EXPECT_EQ(w().lblAdress->text(), QStringLiteral(" Adresse : 3"));
  EXPECT_EQ(w().txtOrt->text(), QStringLiteral("Keine Ortsangabe"));
  EXPECT_EQ(cell(3), " Keine Ortsangabe");

  retype(QStringLiteral("K\u00fcche 2"));
  QTest::keyClick(w().txtOrt, Qt::Key_Return);
  EXPECT_EQ(cell(3),
            "K\xFC"
            "che 2");
  EXPECT_EQ(w().txtOrt->text(), QStringLiteral("K\u00fcche 2"));  // Enter inserts nothing
  EXPECT_TRUE(tool.g.textsChanged);

  Type(w().txtOrt, QStringLiteral("b"));
  QTest::mouseClick(w().Command2, Qt::LeftButton);
  EXPECT_EQ(cell(3),
            " K\xFC"
            "che 2b");
  const QModelIndex shown = w().MSFlexGrid1->model()->index(2, 1);
  EXPECT_EQ(shown.data().toString(), QStringLiteral(" K\u00fcche 2b"));
}

TEST_F(LocationEditorGuiTest, EnterKeyStoresThirtyOfThirtyOneCharacters) {
  clickRow(1);
  const QString thirtyOne = QStringLiteral("Notausgang Treppenhaus Ost 3.OG");
  ASSERT_EQ(thirtyOne.size(), 31);
  retype(thirtyOne);
  EXPECT_EQ(w().txtOrt->text(), thirtyOne.left(30));  // the 31st key did not go in
  QTest::keyClick(w().txtOrt, Qt::Key_Enter);         // the key pad's Enter counts too
  EXPECT_EQ(cell(1), host::ToWin1252(thirtyOne.left(30)));
  EXPECT_EQ(w().txtOrt->text(), thirtyOne.left(30));
}

// Whichever way a text comes in, the table, a saved file and what an upload sends agree: the
// editor takes 30 characters and says how many it left out; a longer text from a file or the
// unit is kept whole, marked and named before an upload, which sends its first 30 characters.
TEST_F(LocationEditorGuiTest, EveryWayIntoALocationTextKeepsTableFileAndUnitInStep) {
  openPort();
  const std::string long35 = "Notausgang Treppenhaus Ost 3.OG Tor";
  const std::string long32 = "Treppenhaus Nord, Tuer 4 (Keller";
  const std::string paste41 = "Schaltschrank UV-3 im Flur vor Raum 1.214";
  ASSERT_EQ(long35.size(), 35u);
  ASSERT_EQ(long32.size(), 32u);
  ASSERT_EQ(paste41.size(), 41u);
  std::string file9;  // a location text file whose ninth text has 35 characters
  for (int a = 1; a <= 8; ++a) file9 += "Flur " + std::to_string(a) + "\r\n";
  file9 += long35 + "\r\n";
  files.write("neun.txt", file9);

  const struct {
    const char* name;
    int address;
    std::function<void()> act;
    std::string table;  // the address's text afterwards, trimmed
    QString counter;    // the count above the box afterwards; empty: not looked at
    int longAddress;    // the one address of the table with a long text then
  } cases[] = {
      {"download of a 32-character record (the longest the unit sends)",
       3,
       [&] {
         QTest::mouseClick(w().cmdUploadOrtstexte, Qt::LeftButton);
         shell.deliver([&](Tool& t) {
           ReceiveChunk(t,
                        "\x05"
                        "Dach\r\x05"
                        "Keller\r\x05" +
                            long32 + "\r\x06");
         });
       },
       long32,
       {},
       3},
      {"load of a file with a 35-character text",
       9,
       [&] {
         op.openAnswer = OperatorPath(files.dataDir() / "neun.txt");
         w().mnuOpen->trigger();
       },
       long35,
       {},
       9},
      {"a long text in the editor: a key is left out, the Enter key keeps it whole", 9,
       [&] {
         clickRow(9);
         w().txtOrt->setFocus();
         w().txtOrt->end(false);
         Type(w().txtOrt, QStringLiteral("!"));
         QTest::keyClick(w().txtOrt, Qt::Key_Return);
       },
       long35, QStringLiteral("35/30 (1 nicht eingef\u00fcgt)"), 9},
      {"typing 31 characters, then the Enter key", 5,
       [&] {
         clickRow(5);
         retype(host::FromWin1252(long35.substr(0, 31)));
         QTest::keyClick(w().txtOrt, Qt::Key_Return);
       },
       long35.substr(0, 30), QStringLiteral("30/30 (1 nicht eingef\u00fcgt)"), 9},
      {"a paste of 41 characters, then \"ENTER\"", 6,
       [&] {
         clickRow(6);
         retype({});
         QGuiApplication::clipboard()->setText(host::FromWin1252(paste41));
         w().txtOrt->paste();
         QTest::mouseClick(w().Command2, Qt::LeftButton);
       },
       paste41.substr(0, 30), QStringLiteral("30/30 (11 nicht eingef\u00fcgt)"), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    const std::string text = LocationText(tool, c.address);
    EXPECT_EQ(text, c.table);
    if (!c.counter.isEmpty()) {
      EXPECT_EQ(w().lblZeichen->text(), c.counter);
    }
    const bool isLong = text.size() > 30;
    EXPECT_EQ(model()->index(c.address - 1, 1).data(Qt::ForegroundRole).isValid(), isLong);

    // A saved file holds the text whole, padded to its 30 characters.
    const std::string name = "gespeichert" + std::to_string(c.address) + ".txt";
    op.saveAnswer = OperatorPath(files.dataDir() / name);
    w().mnuSave->trigger();
    std::string line = text;
    if (line.size() < 30) line.resize(30, ' ');
    EXPECT_EQ(Line(files.read(name), c.address), line);

    // The upload names the long text first, then sends the first 30 characters of the line.
    std::string question;
    EXPECT_EQ(uploaded(c.address, &question), line.substr(0, 30));
    EXPECT_NE(question.find("(Adresse " + std::to_string(c.longAddress) +
                            "): zum VU1 gehen davon nur die ersten 30 Zeichen."),
              std::string::npos)
        << question;
    EXPECT_EQ(job(Job::kTextsUpload).longTexts, 1);
  }
  EXPECT_EQ(job(Job::kTextsDownload).longTexts, 1);
  EXPECT_EQ(job(Job::kTextsLoad).longTexts, 1);
}

TEST_F(LocationEditorGuiTest, TheCounterShowsTheCharactersUsedAndWarnsBeyondThirty) {
  const QLabel* counter = w().lblZeichen;
  const QColor normal = counter->palette().color(QPalette::WindowText);
  const auto warns = [&] {
    return counter->font().bold() && counter->palette().color(QPalette::WindowText) != normal;
  };
  clickRow(4);
  EXPECT_EQ(counter->text(), QStringLiteral("16/30"));  // "Keine Ortsangabe"
  struct Case {
    QString typed;
    QString shown;
    bool warning;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("0/30"), false},
      {QStringLiteral("Halle €"), QStringLiteral("7/30"), false},  // the euro sign: one byte
      {QString(30, QLatin1Char('x')), QStringLiteral("30/30"), false},
      // The 31st key is left out, and the count says so.
      {QString(31, QLatin1Char('x')), QStringLiteral("30/30 (1 nicht eingef\u00fcgt)"), true},
      {QStringLiteral("Flur"), QStringLiteral("4/30"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    retype(c.typed);
    EXPECT_EQ(counter->text(), c.shown);
    EXPECT_EQ(warns(), c.warning);
  }
  // Text the tool puts into the box is counted as well, a long text of the table whole.
  shell.deliver([](Tool& t) { t.form1.txtOrt = "Flur"; });
  EXPECT_EQ(counter->text(), QStringLiteral("4/30"));
  EXPECT_FALSE(warns());
  shell.deliver([](Tool& t) { t.form1.txtOrt = std::string(32, 'L'); });
  EXPECT_EQ(counter->text(), QStringLiteral("32/30"));
  EXPECT_TRUE(warns());
}

TEST_F(LocationEditorGuiTest, CharactersOutsideWindows1252AreRefused) {
  clickRow(2);
  retype(QStringLiteral("Halle \u4e2d\u20ac"));  // a CJK character, then the euro sign
  EXPECT_EQ(w().txtOrt->text(), QStringLiteral("Halle \u20ac"));
  w().txtOrt->insert(QStringLiteral("\u4e2d"));  // pasting is refused as well
  EXPECT_EQ(w().txtOrt->text(), QStringLiteral("Halle \u20ac"));
  QTest::keyClick(w().txtOrt, Qt::Key_Return);
  EXPECT_EQ(cell(2), "Halle \x80");
}

TEST_F(LocationEditorGuiTest, InitialisingKeepsTheSelectedAddress) {
  clickRow(50);
  w().mnuNeu->trigger();
  const QModelIndex current = w().MSFlexGrid1->currentIndex();
  EXPECT_EQ(current.row(), 49);  // the view still shows address 50 as the current cell
  EXPECT_EQ(current.column(), 1);
  w().MSFlexGrid1->setFocus();  // focusing the grid selects nothing new
  EXPECT_EQ(tool.form1.MSFlexGrid1.row, 50);
  EXPECT_EQ(w().lblAdress->text(), QStringLiteral(" Adresse : 50"));
  EXPECT_EQ(cell(50), "Keine Ortsangabe");
}

TEST_F(LocationEditorGuiTest, AStaleEditorTextCannotOverwriteALoadedRow) {
  clickRow(6);
  retype(QStringLiteral("Alt"));
  files.write("orte.txt", "Eins\r\nZwei\r\nDrei\r\nVier\r\nF\xFCnf\r\nSechs Nord\r\n");
  op.openAnswer = OperatorPath(files.dataDir() / "orte.txt");
  w().mnuOpen->trigger();
  EXPECT_EQ(w().txtOrt->text(), QStringLiteral("Sechs Nord"));

  QTest::keyClick(w().txtOrt, Qt::Key_Return);
  EXPECT_EQ(LocationText(tool, 6), "Sechs Nord");
  QTest::mouseClick(w().Command2, Qt::LeftButton);
  EXPECT_EQ(LocationText(tool, 6), "Sechs Nord");
  EXPECT_EQ(w().MSFlexGrid1->model()->index(5, 1).data().toString().trimmed(),
            QStringLiteral("Sechs Nord"));
}

TEST_F(LocationEditorGuiTest, ClosingWithUnsavedTextsAsksFirst) {
  clickRow(4);
  retype(QStringLiteral("Lager"));
  QTest::mouseClick(w().Command2, Qt::LeftButton);
  QSignalSpy unloaded(&window, &MainWindow::unloaded);

  op.answers = {kAnswerCancel};
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].title, "Ortstexte");
  EXPECT_EQ(unloaded.count(), 0);

  op.answers = {kAnswerNo};
  EXPECT_TRUE(window.close());
  EXPECT_EQ(unloaded.count(), 1);
}

TEST_F(LocationEditorGuiTest, BeendenClosesTheWindowWithoutAskingTwice) {
  QSignalSpy unloaded(&window, &MainWindow::unloaded);
  w().mnuEnd->trigger();
  EXPECT_TRUE(Eventually([&] { return unloaded.count(); }, 1));
  EXPECT_TRUE(op.boxes.empty());
}

}  // namespace
}  // namespace vu1::gui
