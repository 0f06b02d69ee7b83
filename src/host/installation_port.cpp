#include "host/installation_port.h"

#include <optional>

namespace vu1::host {

bool UseInstallationPort(const InstallationInfo& info, PortMap* map, QString* error) {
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
  map->replace(port->number, port->device);
  return true;
}

}  // namespace vu1::host
