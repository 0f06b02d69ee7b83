#pragma once

#include <Qt>

namespace vu1::gui {

// The Windows virtual-key code the core's key handler expects for a Qt key (F12 is 123, A is
// 65, Enter 13, keypad 5 is 101 when keypad is set); 0 for a key that has none.
int VirtualKeyCode(int qtKey, bool keypad);

// The shift state the core's key handler expects: 1 Shift, 2 Ctrl, 4 Alt, added up.
int ShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace vu1::gui
