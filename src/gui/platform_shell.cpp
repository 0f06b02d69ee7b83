#include "gui/platform_shell.h"

#include <QKeyEvent>

#include "gui/key_codes.h"

namespace vu1::gui {

int KeyDownCode(const QKeyEvent& key, ShellSystem system) {
  if (system == ShellSystem::kWindows && key.nativeVirtualKey() != 0) {
    return int(key.nativeVirtualKey());
  }
  return VirtualKeyCode(key.key(), key.modifiers() & Qt::KeypadModifier);
}

}  // namespace vu1::gui
