#pragma once

#include <string>

#include "app/window_shown.h"
#include "platform/password_check.h"

namespace vu1 {

// The state of the password dialog's controls that the handlers read and write; the shell draws
// it. The dialog is created hidden and shown by Shift+F12 in the main window.
struct Form2 {
  WindowShown window;
  // What the operator has typed (Windows-1252); the box shows one "*" per character.
  std::string txtPasswort;
  // What the last "OK" found: the programs read it (vu1ctl's exit code), never the dialog.
  PasswordCheck::Verdict verdict = PasswordCheck::Verdict::kWrong;
};

}  // namespace vu1
