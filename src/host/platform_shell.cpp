#include "host/platform_shell.h"

#include <QDir>
#include <QSerialPortInfo>

namespace vu1::host {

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

}  // namespace vu1::host
