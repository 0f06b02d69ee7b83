#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <optional>

#include "host/port_map.h"

namespace vu1::host {

// The options vu1tool and vu1ctl share: --port COMn=DEVICE (repeatable), --data-dir DIR,
// --trace FILE ("-": standard output) and --version. Added to a parser with addTo(); read after
// the parser has parsed the line. The parser takes "--opt=value" as "--opt value".
class CommonOptions {
 public:
  CommonOptions();

  void addTo(QCommandLineParser& parser) const;

  // True when --version was given: the program prints VersionLine() and exits 0.
  bool versionAsked(const QCommandLineParser& parser) const { return parser.isSet(version_); }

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
  QCommandLineOption version_;
};

// What --version prints: "<program> <version of this build>", then the copyright and licence
// lines (VU1_LICENCE_LINES).
QString VersionLine(const QString& program);

// Why parser.parse() failed, for UsageLine: "unknown option --bogus" (as the user would type it),
// or Qt's own text for a missing or unexpected value.
QString ParseError(const QCommandLineParser& parser);

// The one line a usage error prints on standard error: "<program>: <why> (see <program> --help)"
// and a line end. why may be a text of QCommandLineParser ("Unknown option 'bogus'."), which is
// made to fit the sentence (small first letter, no full stop), or quote what the user typed:
// control characters in it are shown by their hex value ("<0A>"), so the message stays one line.
QString UsageLine(const QString& program, const QString& why);

}  // namespace vu1::host
