/*
 * Connects the ports that installations remember with the port map. It applies a remembered
 * "COMn=DEVICE" value to the map, checks a typed network port as --port would, and picks a free
 * COM number for a new one.
 */
#include "host/installation_port.h"

#include <optional>

namespace vu1::host {

bool UseInstallationPort(const InstallationInfo& info, PortMap* map, QString* error) {
  // Nothing to do, and success, when no port is remembered or the operator gave --port.
  if (info.port.empty() || map->isExplicit()) return true;
  const QString value = QString::fromStdString(info.port);
  QString why;
  const std::optional<PortOption> port = ParsePortValue(value, &why);
  if (!port) {
    if (error) {
      *error = QStringLiteral("the port \"%1\" that installation \"%2\" remembers is malformed: %3")
                   .arg(value, QString::fromStdString(info.name), why);
    }
    return false;
  }
  // Only COM n changes; a malformed value returned above, before the map was touched.
  map->replace(port->number, port->device);
  return true;
}

std::optional<std::string> InstallationNetworkPort(int n, const QString& device,
                                                   PortProblem* problem) {
  PortProblem found = PortProblem::kNone;
  const std::optional<PortOption> port =
      ParsePortValue(QStringLiteral("COM%1=%2").arg(QString::number(n), device), nullptr, &found);
  // A value --port accepts but whose device is no network line is refused as kScheme.
  if (port && !IsNetworkDevice(port->device)) found = PortProblem::kScheme;
  if (problem) *problem = found;
  if (found != PortProblem::kNone) return std::nullopt;
  // Rebuilt from the parsed parts.
  return QStringLiteral("COM%1=%2").arg(QString::number(port->number), port->device).toStdString();
}

// The first gap is found only when entries come in ascending order of number. For 1, 2, 4 the
// result is 3.
int FreePortNumber(const PortMap& map) {
  int n = 1;
  for (const auto& [taken, device] : map.entries()) {
    if (taken > n) break;
    if (taken == n) ++n;
  }
  // Past the highest allowed number, 1 is returned.
  return n <= kMaxPortNumber ? n : 1;
}

}  // namespace vu1::host
