/*
 * Turns COM numbers into device paths or network lines. ParsePortValue checks one COMn=DEVICE
 * value, and fromOptions builds an explicit map from such values. Without them, the map numbers
 * the ports its lister returns, sorted by OrderSerialPorts, at each lookup. Before the first set,
 * replace parks numbers in replaced_, which device and entries consult ahead of the system's list;
 * that first set moves them into ports_, and from then on only ports_ counts.
 */
#include "host/port_map.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

#include "host/network_address.h"
#include "host/platform_shell.h"

namespace vu1::host {

namespace {

// Judged by the file name alone, so the folder in the path does not matter.
bool IsUsbAdapter(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

std::vector<QString> ListSystemPorts() {
  std::vector<QString> paths;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    paths.push_back(SystemPortName(info));
  }
  return paths;
}

}  // namespace

bool NaturalLess(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a.at(i).isDigit() && b.at(j).isDigit()) {
      qsizetype ei = i;
      qsizetype ej = j;
      while (ei < a.size() && a.at(ei).isDigit()) ++ei;
      while (ej < b.size() && b.at(ej).isDigit()) ++ej;
      // Compare the values without converting, so that no run of digits can overflow.
      QStringView da = QStringView(a).mid(i, ei - i);
      QStringView db = QStringView(b).mid(j, ej - j);
      while (da.size() > 1 && da.front() == u'0') da = da.mid(1);
      while (db.size() > 1 && db.front() == u'0') db = db.mid(1);
      // With the zeros gone, the longer run is the larger value: "10" beats "9" without any
      // conversion.
      if (da.size() != db.size()) return da.size() < db.size();
      if (const int c = da.compare(db); c != 0) return c < 0;
      i = ei;
      j = ej;
    } else {
      if (a.at(i) != b.at(j)) return a.at(i) < b.at(j);
      ++i;
      ++j;
    }
  }
  // The loop stops when either side runs out, and the side with less left comes first, so "ttyS"
  // precedes "ttyS0". Each side has its own index, because i and j drift apart once zeros were
  // stripped.
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;  // equal by value ("ttyS01" and "ttyS1"): any fixed order
}

std::vector<QString> OrderSerialPorts(std::vector<QString> devicePaths) {
  std::sort(devicePaths.begin(), devicePaths.end(), [](const QString& a, const QString& b) {
    const bool usbA = IsUsbAdapter(a);
    const bool usbB = IsUsbAdapter(b);
    if (usbA != usbB) return usbA;
    const QString nameA = QFileInfo(a).fileName();
    const QString nameB = QFileInfo(b).fileName();
    if (nameA != nameB) return NaturalLess(nameA, nameB);
    // When two folders hold the same file name, the full path decides. This also keeps identical
    // paths next to each other for unique below.
    return a < b;
  });
  // Only exact duplicate paths are dropped; "ttyS01" and "ttyS1" both stay.
  devicePaths.erase(std::unique(devicePaths.begin(), devicePaths.end()), devicePaths.end());
  return devicePaths;
}

std::optional<PortOption> ParsePortValue(const QString& value, QString* why, PortProblem* problem) {
  static const QRegularExpression form(QStringLiteral("^[Cc][Oo][Mm]([0-9]{1,3})=(.+)$"));
  const QRegularExpressionMatch m = form.match(value);
  // At most three digits reach toInt, so "COM0001" fails the pattern, while "COM256" fails the
  // range check.
  const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
  if (!m.hasMatch() || n < 1 || n > kMaxPortNumber) {
    if (why) {
      *why = QStringLiteral(
                 "expected COMn=DEVICE with n from 1 to %1, e.g. COM1=/dev/ttyUSB0 or "
                 "COM5=tcp://192.168.1.20:4001")
                 .arg(kMaxPortNumber);
    }
    if (problem) *problem = PortProblem::kForm;
    return std::nullopt;
  }
  const QString device = m.captured(2);
  // Only a network line is parsed further, and ParseNetworkAddress fills why and problem when it
  // fails. Any other device is taken exactly as given.
  if (IsNetworkDevice(device) && !ParseNetworkAddress(device, why, problem)) return std::nullopt;
  if (problem) *problem = PortProblem::kNone;
  return PortOption{n, device};
}

std::optional<PortOption> ParsePortOption(const QString& value, QString* error) {
  QString why;
  std::optional<PortOption> option = ParsePortValue(value, &why);
  if (!option && error) *error = QStringLiteral("--port \"%1\": %2").arg(value, why);
  return option;
}

PortMap::PortMap() : PortMap(ListSystemPorts) {}

PortMap::PortMap(Lister lister, ShellSystem system)
    : lister_(std::move(lister)), comNames_(ComNumbersAreNames(system)) {}

std::optional<PortMap> PortMap::fromOptions(const QStringList& values, QString* error) {
  PortMap map;
  for (const QString& value : values) {
    const std::optional<PortOption> option = ParsePortOption(value, error);
    if (!option) return std::nullopt;
    // Numbers are compared, not spellings, so "COM2" and "com2" count as the same port.
    if (map.ports_.count(option->number)) {
      if (error) *error = QStringLiteral("--port: COM%1 is given twice").arg(option->number);
      return std::nullopt;
    }
    map.set(option->number, option->device);
  }
  return map;
}

void PortMap::set(int n, const QString& device) {
  if (!explicit_) {
    // The numbers put elsewhere stay where they were put; the system's ports go.
    ports_.insert(replaced_.begin(), replaced_.end());
    replaced_.clear();
  }
  explicit_ = true;
  ports_[n] = device;
}

void PortMap::replace(int n, const QString& device) {
  if (explicit_) {
    ports_[n] = device;
  } else {
    // Before any set, the number is parked in replaced_, and the system's list still supplies
    // every other number.
    replaced_[n] = device;
  }
}

std::vector<QString> PortMap::systemPorts() const {
  return lister_ ? OrderSerialPorts(lister_()) : std::vector<QString>();
}

QString PortMap::device(int n) const {
  // replaced_ is empty once the map is explicit, so this only ever shadows the system's list.
  if (const auto it = replaced_.find(n); it != replaced_.end()) return it->second;
  if (explicit_) {
    const auto it = ports_.find(n);
    return it == ports_.end() ? QString() : it->second;
  }
  if (n < 1) return {};
  // Any positive n gives "COMn", whether the lister shows that port or not.
  if (comNames_) return QStringLiteral("COM%1").arg(n);
  const std::vector<QString> ports = systemPorts();
  // COM1 is the first port in sorted order, so n is one-based.
  return size_t(n) <= ports.size() ? ports[size_t(n) - 1] : QString();
}

std::vector<std::pair<int, QString>> PortMap::entries() const {
  std::vector<std::pair<int, QString>> out;
  if (explicit_) {
    for (const auto& [n, device] : ports_) out.emplace_back(n, device);
    return out;
  }
  const std::vector<QString> ports = systemPorts();
  for (size_t i = 0; i < ports.size(); ++i) {
    // COMn is COMn on Windows: each port is listed under its own number.
    const int n = comNames_ ? QStringView(ports[i]).mid(3).toInt() : int(i) + 1;
    // A name that does not parse, such as "COMX", gives 0 and is left out. Numbers in replaced_
    // are skipped here and are added from replaced_ below.
    if (n > 0 && !replaced_.count(n)) out.emplace_back(n, ports[i]);
  }
  for (const auto& [n, device] : replaced_) out.emplace_back(n, device);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vu1::host
