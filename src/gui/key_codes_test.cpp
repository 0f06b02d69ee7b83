/*
 * Checks both translations against tables of expected codes, with keypad and plain keys, a key
 * that has no code, and modifier combinations.
 */
#include "gui/key_codes.h"

#include <gtest/gtest.h>

namespace vu1::gui {
namespace {

TEST(KeyCodesTest, QtKeysBecomeTheCodesTheKeyHandlerExpects) {
  struct Case {
    int key;
    bool keypad;
    int code;
  };
  // Key_Plus gives 107 only with the keypad flag, and keypad Enter still gives 13 through the
  // general table.
  const Case cases[] = {
      {Qt::Key_F12, false, 123},   {Qt::Key_F1, false, 112},    {Qt::Key_A, false, 65},
      {Qt::Key_Z, false, 90},      {Qt::Key_0, false, 48},      {Qt::Key_5, true, 101},
      {Qt::Key_Return, false, 13}, {Qt::Key_Enter, true, 13},   {Qt::Key_Escape, false, 27},
      {Qt::Key_Delete, false, 46}, {Qt::Key_Down, false, 40},   {Qt::Key_Plus, true, 107},
      {Qt::Key_Shift, false, 16},  {Qt::Key_unknown, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyCode(c.key, c.keypad), c.code) << "Qt key 0x" << std::hex << c.key;
  }
}

TEST(KeyCodesTest, ShiftStateAddsShiftCtrlAlt) {
  EXPECT_EQ(ShiftState(Qt::NoModifier), 0);
  EXPECT_EQ(ShiftState(Qt::ShiftModifier), 1);
  EXPECT_EQ(ShiftState(Qt::ControlModifier | Qt::AltModifier), 6);
  // The keypad modifier adds nothing, so all four modifiers together give 1 + 2 + 4 = 7.
  EXPECT_EQ(
      ShiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier),
      7);
}

}  // namespace
}  // namespace vu1::gui
