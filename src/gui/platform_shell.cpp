/*
 * Picks the Windows virtual-key code for a key press, preferring on Windows the native code the
 * event carries.
 */
#include "gui/platform_shell.h"

#include <QKeyEvent>

#include "gui/key_codes.h"

namespace vu1::gui {

int KeyDownCode(const QKeyEvent& key, host::ShellSystem system) {
  if (system == host::ShellSystem::kWindows && key.nativeVirtualKey() != 0) {
    return int(key.nativeVirtualKey());
  }
  return VirtualKeyCode(key.key(), key.modifiers() & Qt::KeypadModifier);
}

}  // namespace vu1::gui
