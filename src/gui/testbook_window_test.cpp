// The test-book controls of the main window: the download button, the view options and the
// labels that select them.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "events/dispatcher.h"
#include "gui/main_window.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

using namespace std::string_literals;

class TestBookWindowTest : public vu1::test::ToolFixture {
 protected:
  QLabel* label(const char* name) { return window.findChild<QLabel*>(QString::fromLatin1(name)); }
  void expectView(bool standard) {
    EXPECT_EQ(tool.form1.Option1, standard);
    EXPECT_EQ(tool.form1.Option2, !standard);
    EXPECT_EQ(window.widgets().Option1->isChecked(), standard);
    EXPECT_EQ(window.widgets().Option2->isChecked(), !standard);
  }

  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
};

TEST_F(TestBookWindowTest, DownloadButtonRequestsTheEntryAndShowsAFailure) {
  skipPortSearch();
  openPort(1);
  QTest::mouseClick(window.widgets().cmdDownloadTestBook, Qt::LeftButton);
  EXPECT_EQ(port.takeWritten(), "\x12");
  EXPECT_EQ(tool.g.receiveMode, mode::kTestBookHeader);
  shell.deliver([](Tool& t) { ReceiveChunk(t, "\x01\x00\r"s); });  // 256: not one character
  EXPECT_EQ(window.widgets().lblStatus1->text(),
            QStringLiteral(" Pr\u00fcfbuch-Eintrag 256 kann nicht geladen werden "));
  QTest::mouseClick(window.widgets().cmdDownloadTestBook, Qt::LeftButton);
  EXPECT_EQ(window.widgets().lblStatus1->text(), QStringLiteral("- -"));
}

TEST_F(TestBookWindowTest, OptionsAndTheirLabelsSelectTheView) {
  // Laid out and on show: a radio button takes clicks on its indicator only.
  window.widgets().SSTab1->setCurrentIndex(1);
  window.show();
  expectView(true);
  const struct {
    QWidget* target;
    bool standard;
  } clicks[] = {{label("Label3"), false},
                {label("Label2"), true},
                {window.widgets().Option2, false},
                {window.widgets().Option2, false},
                {window.widgets().Option1, true}};
  for (const auto& c : clicks) {
    ASSERT_TRUE(c.target);
    SCOPED_TRACE(c.target->objectName().toStdString());
    QTest::mouseClick(c.target, Qt::LeftButton);
    expectView(c.standard);
  }
  // A click that ends beside the label selects nothing.
  QLabel* fehler = label("Label3");
  QTest::mousePress(fehler, Qt::LeftButton);
  QTest::mouseRelease(fehler, Qt::LeftButton, {}, QPoint(-5, -5));
  expectView(true);
}

}  // namespace
}  // namespace vu1::gui
