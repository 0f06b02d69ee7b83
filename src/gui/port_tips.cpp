/*
 * Keeps the port menu entries describing the device behind each port number, and says which port
 * counts as in use.
 */
#include "gui/port_tips.h"

#include <QFont>
#include <string>

#include "gui/controls.h"
#include "host/qt_text.h"

namespace vu1::gui {

void ShowPortDevices(const SerialPort& port, std::span<QAction* const> entries, int inUse) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries are numbered from zero and ports from one: entries[0] is COM1, so n is i + 1.
    const int n = int(i) + 1;
    const std::string device = port.deviceName(n);
    QString shown = device.empty() ? QStringLiteral("kein Ger\u00e4t") : host::FromWin1252(device);
    if (n == inUse) shown += QStringLiteral(" \u2013 in Verwendung");
    // After a tab the menu shows the text in its second column, where shortcuts stand: the
    // caption stays "COMn".
    const QString text = PortCaption(n) + QLatin1Char('\t') + shown;
    if (entries[i]->text() != text) entries[i]->setText(text);
    QFont font = entries[i]->font();
    // Resetting bold on every call also un-bolds the entry of a port that was in use before and no
    // longer is.
    font.setBold(n == inUse);
    entries[i]->setFont(font);
    const QString tip = QStringLiteral("COM%1: %2").arg(n).arg(shown);
    entries[i]->setStatusTip(tip);
    entries[i]->setToolTip(tip);
  }
}

int PortInUse(const Tool& tool) {
  // During a port search the open port is only being tried, so no port is reported as in use.
  if (!tool.port.isOpen() || tool.jobs.running(Job::kPortSearch)) return 0;
  return tool.port.selectedPort();
}

}  // namespace vu1::gui
