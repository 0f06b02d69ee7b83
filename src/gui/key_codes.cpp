/*
 * Translates Qt key codes and modifier flags into the Windows virtual-key codes and shift-state
 * bits that the core's key handler expects. VirtualKeyCode checks the keypad table first when the
 * keypad flag is set. It then tries ranges where Qt and Windows codes coincide or differ by a
 * fixed offset, and finally a table of the remaining keys. ShiftState adds one bit for each
 * modifier.
 */
#include "gui/key_codes.h"

namespace vu1::gui {

namespace {

// Pairs one Qt key with its Windows code; several Qt keys may share a code, such as Tab and
// Backtab (9) or Equal and Plus (187).
struct KeyPair {
  int qt;
  int vk;
};

// Keys whose code is not simply their letter, digit or function number.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // The punctuation keys of a US layout, and the German keys where they sit.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_Udiaeresis, 186},
    {Qt::Key_Odiaeresis, 192},
    {Qt::Key_Adiaeresis, 222},
    {Qt::Key_ssharp, 219},
    {Qt::Key_NumberSign, 191},
    {Qt::Key_Less, 226},
};

// Keypad keys when the keypad modifier is set.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

}  // namespace

int VirtualKeyCode(int qtKey, bool keypad) {
  // Keypad keys are matched first so they get codes apart from the main keys, e.g. Key_5 gives 96
  // + 5 = 101. A keypad key missing from kKeypad, such as Enter, falls through to kKeys and gives
  // 13.
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
    for (const KeyPair& k : kKeypad) {
      if (k.qt == qtKey) return k.vk;
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes as Windows
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  // F12 gives 112 + (F12 - F1) = 112 + 11 = 123.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  for (const KeyPair& k : kKeys) {
    if (k.qt == qtKey) return k.vk;
  }
  // Keys matched by no range or table, such as Qt::Key_unknown, give 0.
  return 0;
}

int ShiftState(Qt::KeyboardModifiers modifiers) {
  // Modifiers other than Shift, Ctrl and Alt, such as the keypad flag, add nothing.
  int state = 0;
  if (modifiers & Qt::ShiftModifier) state |= 1;
  if (modifiers & Qt::ControlModifier) state |= 2;
  if (modifiers & Qt::AltModifier) state |= 4;
  return state;
}

}  // namespace vu1::gui
