/*
 * The command-line options vu1tool and vu1ctl share, and the texts both print: the version line,
 * why parsing failed, and the one-line usage error. CommonOptions holds one QCommandLineOption for
 * each option. It adds them to a parser, and reads their values back after the parser has run.
 */
#include "host/common_options.h"

#include <QDir>

#include "host/platform_shell.h"
#include "vu1_version.h"

namespace vu1::host {

// Each option gets its name, help text and value name; dataDir_ also has a default, which its help
// text names through %1. version_ has no value name, so it takes no value.
CommonOptions::CommonOptions()
    : port_(QStringLiteral("port"),
            QStringLiteral("Maps COMn to a serial device, pseudo-terminals included, or to a "
                           "serial device server's line: tcp://HOST:PORT (raw) or "
                           "rfc2217://HOST:PORT (Telnet COM-port control; IPv6 in brackets) "
                           "(repeatable). Given any, exactly the numbers given exist. Without it "
                           "COM1, COM2, ... are the system's serial ports, USB adapters first."),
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
                            "named as <ETX>; - is standard output."),
             QStringLiteral("FILE")),
      version_(QStringLiteral("version"), QStringLiteral("Prints the program's version.")) {}

void CommonOptions::addTo(QCommandLineParser& parser) const {
  parser.addOptions({port_, dataDir_, trace_, version_});
}

// Without --port a default-constructed PortMap is returned. With it, all values given are parsed
// together, and fromOptions decides whether the result is empty and what *error says.
std::optional<PortMap> CommonOptions::ports(const QCommandLineParser& parser,
                                            QString* error) const {
  if (!parser.isSet(port_)) return PortMap();
  return PortMap::fromOptions(parser.values(port_), error);
}

QString CommonOptions::DefaultDataDir() { return host::DefaultDataDir(); }

QString VersionLine(const QString& program) {
  // VU1_VERSION and VU1_LICENCE_LINES must be string literals, since they are joined to "\n" at
  // compile time.
  return program + QLatin1Char(' ') + QStringLiteral(VU1_VERSION "\n" VU1_LICENCE_LINES);
}

QString ParseError(const QCommandLineParser& parser) {
  // Only the first unknown option is named.
  const QStringList unknown = parser.unknownOptionNames();
  if (unknown.isEmpty()) return parser.errorText();
  const QString& name = unknown.front();
  // A one-letter name is shown with one dash ("x" becomes "-x"), any longer one with two ("bogus"
  // becomes "--bogus").
  return QStringLiteral("unknown option %1%2")
      .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
}

QString UsageLine(const QString& program, const QString& why) {
  QString text;
  for (const QChar c : why) {
    // Control characters and DEL become two upper-case hex digits in angle brackets: a line feed,
    // 0x0A, becomes "<0A>", so the message stays on one line.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      text += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    } else {
      text += c;
    }
  }
  // Only one trailing full stop is removed.
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // Qt's own texts start a sentence; ours never start with a capital that matters
  // ("COM2 is given twice" keeps its capitals: only a capital followed by a small letter is one).
  if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
  return QStringLiteral("%1: %2 (see %1 --help)\n").arg(program, text);
}

}  // namespace vu1::host
