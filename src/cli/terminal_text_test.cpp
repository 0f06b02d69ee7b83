/*
 * Checks TerminalText against a table of inputs and expected outputs. The cases cover kept line
 * breaks, named C0 controls, C1 controls both as UTF-8 and as raw bytes, invalid UTF-8, and valid
 * multibyte text that passes through untouched.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vu1::cli {
namespace {

TEST(TerminalTextTest, ControlCharactersAreShownNotObeyed) {
  const struct {
    const char* name;
    // A std::string so that nul_backspace_del can carry its embedded NUL through the length-5
    // constructor.
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "Kopf T\xC3\xBCr 1", "Kopf T\xC3\xBCr 1"},
      {"lines_and_tabs", "a\tb\nc\r\nd\n", "a\tb\nc\r\nd\n"},
      {"clear_screen", "\x1B[2J\x1B[H", "<ESC>[2J<ESC>[H"},
      {"retitle", "\x1B]0;owned\x07", "<ESC>]0;owned<BEL>"},
      {"lone_cr_overwrites", "ok\rXX", "ok<CR>XX"},
      {"cr_at_the_end", "ok\r", "ok<CR>"},
      {"nul_backspace_del", std::string("a\0b\x08\x7F", 5), "a<NUL>b<BS><DEL>"},
      {"c1_csi_as_utf8",
       "\xC2\x9B"
       "2J",
       "<9B>2J"},
      {"c1_first_and_last", "\xC2\x80\xC2\x9F\xC2\xA0", "<80><9F>\xC2\xA0"},
      {"c1_as_a_raw_byte",
       "\x9B"
       "2J",
       "<9B>2J"},
      {"cut_sequence", "\xC3", "<C3>"},
      {"overlong_escape", "\xC0\x9B", "<C0><9B>"},
      {"surrogate", "\xED\xA0\x80", "<ED><A0><80>"},
      {"euro_and_emoji_stay", "\xE2\x82\xAC \xF0\x9F\x92\xA1", "\xE2\x82\xAC \xF0\x9F\x92\xA1"},
  };
  // The name is streamed into each failure, so a failing case reports which row it was.
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace vu1::cli
