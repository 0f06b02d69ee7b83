#include "host/common_options.h"

#include <QDir>

#include "host/platform_shell.h"

namespace vu1::host {

CommonOptions::CommonOptions()
    : port_(QStringLiteral("port"),
            QStringLiteral("Maps COMn to a serial device, pseudo-terminals included (repeatable). "
                           "Given any, exactly the numbers given exist. Without it COM1, COM2, ... "
                           "are the system's serial ports, USB adapters first."),
            QStringLiteral("COMn=DEVICE")),
      dataDir_(QStringLiteral("data-dir"),
               QStringLiteral("The folder that stands for drive C:, created when missing "
                              "(default %1).")
                   .arg(DefaultDataDir()),
               QStringLiteral("DIR"), DefaultDataDir()),
      trace_(QStringLiteral("trace"),
             QStringLiteral("Writes every byte sent to and received from the unit to FILE (UTF-8 "
                            "text, replaced when it exists): one line of up to 16 bytes each, with "
                            "the time in milliseconds, the direction, hex and text, control codes "
                            "named as <ETX>."),
             QStringLiteral("FILE")) {}

void CommonOptions::addTo(QCommandLineParser& parser) const {
  parser.addOptions({port_, dataDir_, trace_});
}

std::optional<PortMap> CommonOptions::ports(const QCommandLineParser& parser,
                                            QString* error) const {
  if (!parser.isSet(port_)) return PortMap();
  return PortMap::fromOptions(parser.values(port_), error);
}

QString CommonOptions::DefaultDataDir() { return host::DefaultDataDir(); }

}  // namespace vu1::host
