/*
 * Loads texts into a real QPlainTextEdit and lets the event loop run, to check that the slices
 * arrive whole, that a CR LF pair stays one line break across a slice boundary, and that a new
 * load drops the one under way.
 */
#include "gui/progressive_text.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "gui/gui_test_support.h"
#include "host/qt_text.h"

namespace vu1::gui::test {
namespace {

// Lines of Windows-1252 text ended by CR LF, with an umlaut in each.
std::string Lines(int count, char fill) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string(70, fill) + "\xFC" + std::to_string(i) + "\r\n";
  return text;
}

TEST(ProgressiveTextTest, LongTextArrivesWholeOverSeveralTurns) {
  QPlainTextEdit view;
  ProgressiveText loader(&view);
  // The lines are 74 to 78 bytes each, about 1.55 MB in all, which is some 24 slices of
  // kSliceBytes.
  const std::string text = Lines(20000, 'a');  // about 1.5 MB
  const QString shown = host::PlainTextFromWin1252(text);
  loader.load(text);
  EXPECT_TRUE(loader.loading());
  EXPECT_FALSE(view.document()->isEmpty());  // the top shows at once
  // After load() only the first slice is in, so the view holds less than the whole text.
  EXPECT_LT(view.toPlainText().size(), shown.size());
  ASSERT_TRUE(WaitUntil([&] { return !loader.loading(); }));
  EXPECT_EQ(view.toPlainText(), shown);
  // load() put the cursor at the start; the later slices are inserted through a cursor of their
  // own and leave it there.
  EXPECT_EQ(view.textCursor().position(), 0);
}

TEST(ProgressiveTextTest, LineBreakAcrossASliceBoundaryStaysOne) {
  QPlainTextEdit view;
  ProgressiveText loader(&view);
  std::string text(ProgressiveText::kSliceBytes - 1, 'x');
  // kSliceBytes - 1 bytes of x plus the CR fill the first slice exactly. appendSlice sees the CR
  // as the slice's last byte and takes the LF with it, so the view gets a single \n.
  text += "\r\nnext";  // CR is the last byte of the first slice
  loader.load(text);
  ASSERT_TRUE(WaitUntil([&] { return !loader.loading(); }));
  EXPECT_EQ(view.toPlainText(),
            QString(ProgressiveText::kSliceBytes - 1, QLatin1Char('x')) + QStringLiteral("\nnext"));
}

TEST(ProgressiveTextTest, NewLoadReplacesOneUnderWay) {
  QPlainTextEdit view;
  ProgressiveText loader(&view);
  const std::string first = Lines(20000, 'a');
  loader.load(first);
  const std::string second = Lines(3, 'b');
  loader.load(second);
  // Three lines fit in one slice, so the second load() finishes at once; it also stopped the first
  // text's timer.
  EXPECT_FALSE(loader.loading());
  // 50 ms gives any slice left over from the first text time to arrive, if one were still queued.
  RunEventsFor(50);
  EXPECT_EQ(view.toPlainText(), host::PlainTextFromWin1252(second));
}

}  // namespace
}  // namespace vu1::gui::test
