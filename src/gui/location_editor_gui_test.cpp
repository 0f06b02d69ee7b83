#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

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
  const QString thirty = QStringLiteral("Notausgang Treppenhaus Ost 3.OG");
  ASSERT_EQ(thirty.size(), 31);
  retype(thirty);
  QTest::keyClick(w().txtOrt, Qt::Key_Enter);  // the key pad's Enter counts too
  EXPECT_EQ(cell(1), host::ToWin1252(thirty.left(30)));
  EXPECT_EQ(w().txtOrt->text(), thirty.left(30));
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
      {QString(31, QLatin1Char('x')), QStringLiteral("31/30"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    retype(c.typed);
    EXPECT_EQ(counter->text(), c.shown);
    EXPECT_EQ(warns(), c.warning);
  }
  // Text the tool puts into the box is counted as well.
  shell.deliver([](Tool& t) { t.form1.txtOrt = "Flur"; });
  EXPECT_EQ(counter->text(), QStringLiteral("4/30"));
  EXPECT_FALSE(warns());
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
