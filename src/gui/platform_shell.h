#pragma once

#include "host/platform_shell.h"

class QKeyEvent;

namespace vu1::gui {

// The Windows virtual-key code and the key handler's due for a key press: on Windows the key's
// own native code when it has one, else (and elsewhere) VirtualKeyCode() of its Qt key.
int KeyDownCode(const QKeyEvent& key, host::ShellSystem system = host::kThisSystem);

}  // namespace vu1::gui
