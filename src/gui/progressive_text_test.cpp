#include "gui/progressive_text.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "gui/gui_test_support.h"

namespace vu1::gui::test {
namespace {

QString Lines(int count, QChar fill) {
  QString text;
  for (int i = 0; i < count; ++i) text += QString(70, fill) + QString::number(i) + '\n';
  return text;
}

TEST(ProgressiveTextTest, LongTextArrivesWholeOverSeveralTurns) {
  QPlainTextEdit view;
  ProgressiveText loader(&view);
  const QString text = Lines(20000, 'a');  // about 1.5 MB
  loader.load(text);
  EXPECT_TRUE(loader.loading());
  EXPECT_FALSE(view.document()->isEmpty());  // the top shows at once
  EXPECT_LT(view.toPlainText().size(), text.size());
  ASSERT_TRUE(WaitUntil([&] { return !loader.loading(); }));
  EXPECT_EQ(view.toPlainText(), text);
  EXPECT_EQ(view.textCursor().position(), 0);
}

TEST(ProgressiveTextTest, NewLoadReplacesOneUnderWay) {
  QPlainTextEdit view;
  ProgressiveText loader(&view);
  loader.load(Lines(20000, 'a'));
  const QString second = Lines(3, 'b');
  loader.load(second);
  EXPECT_FALSE(loader.loading());
  RunEventsFor(50);
  EXPECT_EQ(view.toPlainText(), second);
}

}  // namespace
}  // namespace vu1::gui::test
