#pragma once

#include <string_view>

#include "app/tool.h"

namespace vu1 {

inline constexpr int kKeyF12 = 123;   // virtual-key code of F12
inline constexpr int kShiftOnly = 1;  // shift state: Shift, no Ctrl, no Alt

// A key went down in the main window (Form_KeyDown hands on every one): " Test " in the status
// line; exactly Shift+F12 shows the password dialog, not modal.
void MainKeyDown(Tool& t, int keyCode, int shift);
// The text in the password box changed to text (Windows-1252); the shell calls it as the
// operator types. The text it replaces is wiped.
void txtPasswort_Change(Tool& t, std::string_view text);
// "OK" in the password dialog (Enter in the box presses it too): the external PC window is shown
// when the typed text is the access password. In every case the dialog is hidden and the box
// wiped, and form2.verdict says what the check found. A wrong password gives no message; a
// password that cannot be checked (the password store is unreadable or damaged, or no check is
// set) is refused with a message box (flags 16) that says so.
void btPassword_Click(Tool& t);
// The operator closed the password dialog: hidden, and what was typed is wiped.
void Form2_Unload(Tool& t);

}  // namespace vu1
