#pragma once

#include <QString>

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

}  // namespace vu1::host
