#pragma once

#include <QAction>
#include <span>

#include "app/tool.h"
#include "platform/serial_port.h"

namespace vu1::gui {

// Shows beside each port menu entry's caption "COMn", in the menu's second column, the device
// that stands behind its number ("/dev/ttyUSB0", "tcp://HOST:PORT", "kein Gerät" when none
// does), as the port map has it now, and says the same in its tooltip and status tip; the entry
// of port inUse (0: none) is bold and adds " – in Verwendung". The check marks stay the menu's
// own. entries[i] is the entry of COM i+1. The windows call it whenever their port menu is about
// to open, so an adapter plugged in meanwhile shows up.
void ShowPortDevices(const SerialPort& port, std::span<QAction* const> entries, int inUse);

// The port the tool works on: the open port, once no port search is trying ports; 0 when none.
int PortInUse(const Tool& tool);

}  // namespace vu1::gui
