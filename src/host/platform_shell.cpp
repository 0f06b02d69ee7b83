/*
 * Answers each per-system question by comparing the given ShellSystem with kWindows, so tests can
 * ask for either answer on any machine; only DiscardReceived picks its code when it is built.
 */
#include "host/platform_shell.h"

#include <QDir>
#include <QSerialPortInfo>

#ifdef _WIN32
#include <windows.h>
#endif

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

void DiscardReceived(QSerialPort& port) {
#ifdef _WIN32
  ::PurgeComm(reinterpret_cast<HANDLE>(port.handle()), PURGE_RXCLEAR);
  // The system's queue is purged first; the bytes Qt already holds are then read and thrown away.
  port.readAll();
#else
  port.clear(QSerialPort::Input);
#endif
}

}  // namespace vu1::host
