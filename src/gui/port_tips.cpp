#include "gui/port_tips.h"

#include <string>

#include "host/qt_text.h"

namespace vu1::gui {

void ShowPortDevices(const SerialPort& port, std::span<QAction* const> entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const int n = int(i) + 1;
    const std::string device = port.deviceName(n);
    const QString tip =
        device.empty() ? QStringLiteral("COM%1: no device").arg(n) : host::FromWin1252(device);
    entries[i]->setStatusTip(tip);
    entries[i]->setToolTip(tip);
  }
}

}  // namespace vu1::gui
