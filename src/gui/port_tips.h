#pragma once

#include <QAction>
#include <span>

#include "platform/serial_port.h"

namespace vu1::gui {

// Tells in each port menu entry's tooltip and status tip which device stands behind its number
// ("COMn: no device" when none does), as the port map has it now. entries[i] is the entry of
// COM i+1. The windows call it whenever their port menu is about to open, so an adapter plugged
// in meanwhile shows up.
void ShowPortDevices(const SerialPort& port, std::span<QAction* const> entries);

}  // namespace vu1::gui
