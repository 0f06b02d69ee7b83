/*
 * Tests PlainTextFromWin1252 on line breaks, markup, NUL and Windows-1252 letters. Also tests the
 * caption round trip through FromWin1252 and ToWin1252.
 */
#include "host/qt_text.h"

#include <gtest/gtest.h>

namespace vu1::gui {
namespace {

TEST(QtTextTest, PlainTextBreaksLinesOnceAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string bytes;
    QString shown;
  };
  // The third case shows that only an LF directly after a CR is absorbed: CR LF LF gives two
  // breaks.
  const Case cases[] = {
      {"CR LF is one break", "AB\r\nCD", QStringLiteral("AB\nCD")},
      {"lone CR and LF break too", "A\rB\nC", QStringLiteral("A\nB\nC")},
      {"a line that starts with LF after CR LF", "A\r\n\nB", QStringLiteral("A\n\nB")},
      {"markup stays text", "<b>x</b>&amp;", QStringLiteral("<b>x</b>&amp;")},
      {"Windows-1252 letters", "\xC4\xF6\xDF \x80 \xA7",
       QStringLiteral("\u00c4\u00f6\u00df \u20ac \u00a7")},
      {"NUL does not cut the text", std::string("A\0B", 3), QStringLiteral("A\ufffdB")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::PlainTextFromWin1252(c.bytes), c.shown) << c.name;
  }
}

TEST(QtTextTest, CaptionsRoundTripThroughWindows1252) {
  // The literal is split after \xF6 because a hex escape would otherwise swallow the "ff" that
  // follows as more hex digits.
  const std::string bytes =
      "COM 3 kann nicht ge\xF6"
      "ffnet werden ! ";
  const QString text = host::FromWin1252(bytes);
  EXPECT_EQ(text, QStringLiteral("COM 3 kann nicht ge\u00f6ffnet werden ! "));
  EXPECT_EQ(host::ToWin1252(text), bytes);
  // A character outside Windows-1252 becomes a single '?' byte.
  EXPECT_EQ(host::ToWin1252(QStringLiteral("\u4e2d")), "?");
}

}  // namespace
}  // namespace vu1::gui
