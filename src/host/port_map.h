#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/network_address.h"
#include "host/platform_shell.h"

namespace vu1::host {

// Orders serial device paths for numbering: USB adapters (ttyUSB*, ttyACM*) first, then the
// others, each group sorted by device name in natural order (ttyS2 before ttyS10). Pure, so the
// numbering can be checked without the devices.
std::vector<QString> OrderSerialPorts(std::vector<QString> devicePaths);

// True when a comes before b in natural order: runs of digits compare by value.
bool NaturalLess(const QString& a, const QString& b);

// The highest port number a map can have.
inline constexpr int kMaxPortNumber = 255;

// One "--port COMn=DEVICE" value, parsed.
struct PortOption {
  int number = 0;
  QString device;
};
// Parses "COMn=DEVICE" (COM in any case, n from 1 to 255, DEVICE not empty; a network line
// "tcp://HOST:PORT" or "rfc2217://HOST:PORT" must be well formed). On failure returns nothing
// and sets *error to a sentence that names the value and what is wrong with it.
std::optional<PortOption> ParsePortOption(const QString& value, QString* error);
// The same for a value from elsewhere (an installation's info file): *why says what is wrong
// without naming an option, and *problem (when given) its kind.
std::optional<PortOption> ParsePortValue(const QString& value, QString* why,
                                         PortProblem* problem = nullptr);

// COM n -> device path or network line. Either explicit (built from --port values: exactly the
// numbers given exist) or the system's: on Windows COMn is COMn; elsewhere COM1, COM2, ... are the
// serial ports the system lists, in OrderSerialPorts order, read afresh at every lookup so that an
// adapter plugged in after start is found.
class PortMap {
 public:
  // Lists the system's serial device paths, in any order.
  using Lister = std::function<std::vector<QString>()>;

  // The system's map, listing ports with QSerialPortInfo.
  PortMap();
  // The system's map over another lister, numbered as on the given system (tests).
  explicit PortMap(Lister lister, ShellSystem system = kThisSystem);

  // An explicit map from the values of --port; nothing and *error set when a value is malformed
  // or a number is given twice.
  static std::optional<PortMap> fromOptions(const QStringList& values, QString* error);

  // Maps COM n to device; from then on the map is explicit.
  void set(int n, const QString& device);
  // Maps COM n to device and leaves every other number as it is, the system's ports too.
  void replace(int n, const QString& device);
  bool isExplicit() const { return explicit_; }

  // The device behind COM n; empty when there is no port n.
  QString device(int n) const;
  // Every (n, device) of the map in ascending n (the system's ports as they are now).
  std::vector<std::pair<int, QString>> entries() const;

 private:
  std::vector<QString> systemPorts() const;

  Lister lister_;
  bool comNames_ = false;  // COM n is the port named "COMn" (Windows)
  bool explicit_ = false;
  std::map<int, QString> ports_;
  std::map<int, QString> replaced_;  // numbers of the system's map put elsewhere (replace)
};

}  // namespace vu1::host
