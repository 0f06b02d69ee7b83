#pragma once

#include <QString>
#include <optional>
#include <string>

#include "host/port_map.h"
#include "installation/installation.h"

namespace vu1::host {

// Puts the port an installation remembers (info.port, "COMn=DEVICE" as --port takes it) into
// map: COM n then reaches DEVICE, every other number stays as it was. A map the operator gave
// (--port, explicit) is left alone, since the operator's choice wins. True when the map is ready
// (an installation without a port changes nothing); false with *error (English, one sentence)
// when the remembered value is malformed. Called by vu1ctl with --anlage and by the window when
// an installation is chosen, before the port is opened.
bool UseInstallationPort(const InstallationInfo& info, PortMap* map, QString* error);

// The port value (InstallationInfo::port) for an installation whose unit is reached over the
// network on COM n: "COMn=DEVICE", checked as --port checks it (ParsePortValue), with DEVICE a
// network line ("tcp://HOST:PORT" or "rfc2217://HOST:PORT"). Nothing when it is no such value;
// *problem (when given) says why, kNone for a value that passed. The window's installation
// dialog calls it for what the operator typed.
std::optional<std::string> InstallationNetworkPort(int n, const QString& device,
                                                   PortProblem* problem);

// The COM number a network port goes on for an installation that has none yet: the lowest
// number map leaves without a port (the system's ports as they are now), so that the line hides
// none of them; 1 when every number has one.
int FreePortNumber(const PortMap& map);

}  // namespace vu1::host
