#pragma once

#include <string>

#include "app/tool.h"

namespace vu1 {

inline constexpr int kKeyF12 = 123;   // virtual-key code of F12
inline constexpr int kShiftOnly = 1;  // shift state: Shift, no Ctrl, no Alt

// A key went down in the main window (Form_KeyDown hands on every one): " Test " in the status
// line; exactly Shift+F12 shows the password dialog, not modal.
void MainKeyDown(Tool& t, int keyCode, int shift);
// The text in the password box changed to text (Windows-1252); the shell calls it as the
// operator types.
void txtPasswort_Change(Tool& t, std::string text);
// "OK" in the password dialog (Enter in the box presses it too): the external PC window is shown
// when the typed text is the access password. In every case the dialog is hidden and the box
// emptied; a wrong password gives no message.
void btPassword_Click(Tool& t);
// The operator closed the password dialog: hidden, and what was typed is gone.
void Form2_Unload(Tool& t);

}  // namespace vu1
