#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <optional>

#include "host/port_map.h"

namespace vu1::host {

// The options vu1tool and vu1ctl share: --port COMn=DEVICE (repeatable), --data-dir DIR and
// --trace FILE. Added to a parser with addTo(); read after the parser has processed the line.
class CommonOptions {
 public:
  CommonOptions();

  void addTo(QCommandLineParser& parser) const;

  // The port map: exactly the --port values when any are given, else the system's ports. Empty
  // with *error set when a value is malformed or a number is given twice.
  std::optional<PortMap> ports(const QCommandLineParser& parser, QString* error) const;
  // The folder that stands for drive C:, as given or the default.
  QString dataDir(const QCommandLineParser& parser) const { return parser.value(dataDir_); }
  // The trace file; empty when none is asked for.
  QString trace(const QCommandLineParser& parser) const { return parser.value(trace_); }

  // The default data folder: C:\ on Windows, ~/VU1 elsewhere.
  static QString DefaultDataDir();

 private:
  QCommandLineOption port_;
  QCommandLineOption dataDir_;
  QCommandLineOption trace_;
};

}  // namespace vu1::host
