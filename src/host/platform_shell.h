#pragma once

#include <QSerialPort>
#include <QString>

class QSerialPortInfo;

namespace vu1::host {

// Everything the shell does differently on Windows, named in one place. Each function takes the
// system it answers for (the one it was built for by default), so both answers are tested on
// any machine. Reviewed against Qt 6.4's documentation:
// - QSerialPort::setPortName takes a port name ("COM1") or a full device path; on Windows
//   QSerialPortInfo::portName() is that name, elsewhere systemLocation() is the device path.
// - QKeyEvent::nativeVirtualKey() is the Windows virtual-key code on Windows (0 for synthetic
//   events); on X11 it is a keysym, so elsewhere the code is worked out from Qt::Key.
// - QSettings with IniFormat and UserScope keeps its file in %APPDATA% on Windows and in
//   $XDG_CONFIG_HOME (default ~/.config) on Unix; QSettings::fileName() gives the path.
// - QDir::homePath() is the user's home folder (%USERPROFILE% on Windows).
enum class ShellSystem { kWindows, kOther };

#ifdef Q_OS_WIN
inline constexpr ShellSystem kThisSystem = ShellSystem::kWindows;
#else
inline constexpr ShellSystem kThisSystem = ShellSystem::kOther;
#endif

// True where COM n is the system's own port name "COMn" (Windows): the port map then needs no
// list of devices. Elsewhere COM1, COM2, ... number the serial devices the system lists.
bool ComNumbersAreNames(ShellSystem system = kThisSystem);

// The name QSerialPort opens for a port the system lists (see above).
QString SystemPortName(const QSerialPortInfo& info, ShellSystem system = kThisSystem);

// The folder that stands for drive C: when --data-dir is not given: drive C: itself on Windows,
// ~/VU1 elsewhere.
QString DefaultDataDir(ShellSystem system = kThisSystem);

// Where the settings file lives, in words for --help and the README (the path itself comes from
// QSettings).
QString SettingsLocation(ShellSystem system);

// Drops what an open port has received and nobody has read yet: Qt's buffer and the system's
// queue. On Windows the queue is purged without aborting the port's pending operations
// (PURGE_RXCLEAR alone): Qt 5 keeps one WaitCommEvent pending on the port to learn of arriving
// bytes, and a purge that aborts it (as QSerialPort::clear() does with PURGE_RXABORT, which wine
// applies to that wait too) leaves Qt waiting for an event that never comes, so the port would
// never read again. Elsewhere QSerialPort::clear() is that purge.
void DiscardReceived(QSerialPort& port);

}  // namespace vu1::host
