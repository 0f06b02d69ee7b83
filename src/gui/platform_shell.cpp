#include "gui/platform_shell.h"

#include <QDir>
#include <QKeyEvent>
#include <QSerialPortInfo>

#include "gui/key_codes.h"

namespace vu1::gui {

bool ComNumbersAreNames(ShellSystem system) { return system == ShellSystem::kWindows; }

QString SystemPortName(const QSerialPortInfo& info, ShellSystem system) {
  return system == ShellSystem::kWindows ? info.portName() : info.systemLocation();
}

QString DefaultDataDir(ShellSystem system) {
  if (system == ShellSystem::kWindows) return QStringLiteral("C:\\");
  return QDir::home().filePath(QStringLiteral("VU1"));
}

QString SettingsLocation(ShellSystem system) {
  if (system == ShellSystem::kWindows) return QStringLiteral("%APPDATA%\\VU1\\vu1tool.ini");
  return QStringLiteral("$XDG_CONFIG_HOME/VU1/vu1tool.ini (default ~/.config/VU1/vu1tool.ini)");
}

int KeyDownCode(const QKeyEvent& key, ShellSystem system) {
  if (system == ShellSystem::kWindows && key.nativeVirtualKey() != 0) {
    return int(key.nativeVirtualKey());
  }
  return VirtualKeyCode(key.key(), key.modifiers() & Qt::KeypadModifier);
}

}  // namespace vu1::gui
