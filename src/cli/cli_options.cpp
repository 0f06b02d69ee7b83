#include "cli/cli_options.h"

#include <QCommandLineParser>
#include <cmath>

#include "host/common_options.h"

namespace vu1::cli {

namespace {

constexpr const char* kDescription =
    "vu1ctl: the jobs of the VU1 Tool from the command line, on the same serial link.\n"
    "\n"
    "Commands:\n"
    "  find                    search the ports for a unit; prints COMn, the device and TQ-1 or "
    "TQ-2\n"
    "  texts download [FILE]   fetch the location texts into VU1_Orte.txt in the data folder "
    "and,\n"
    "                          with FILE, save them as a location text file to FILE\n"
    "  texts upload FILE       send the location text file FILE to the unit\n"
    "  testbook [--faults] [--csv FILE] [--force]\n"
    "                          fetch a test book entry; writes the entry file in the data "
    "folder\n"
    "                          (only the addresses with a fault with --faults) and prints its "
    "name;\n"
    "                          --csv FILE also writes the entry as CSV to FILE. An entry file "
    "of\n"
    "                          that name holding something else (the other view, another entry "
    "of\n"
    "                          the same minute) is kept (exit 3) unless --force replaces it\n"
    "  capture [--idle S]      capture print jobs to the capture file and standard output until\n"
    "                          interrupted, or until S seconds pass without a byte\n"
    "  light on|off            switch the emergency lighting on or off\n"
    "  clock                   set the unit's clock to this PC's date and time\n"
    "  factory-reset --yes     return the unit to its factory settings (refused without --yes)\n"
    "  result                  the external PC mode's Get Result: asks for the password (no "
    "echo\n"
    "                          on a terminal, one line of at most 1024 bytes from standard "
    "input\n"
    "                          otherwise) and writes\n"
    "                          VU1_Result.txt in the data folder\n"
    "\n"
    "Without --device the port search finds the unit first, as the window does at start.\n"
    "Every command that waits for the unit gives up after --timeout seconds without a byte.\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  the unit did not answer, or answered wrongly\n"
    "  2  usage error (wrong command or option, wrong password)\n"
    "  3  port or file error (a device that is missing or cannot be opened, a file that cannot "
    "be\n"
    "     read or written, a line lost; a settings file that cannot be read or holds a damaged\n"
    "     password hash)\n"
    "  130  interrupted (Ctrl+C, SIGTERM) while the password was read";

ParsedCommandLine Fail(const QString& why) {
  return {std::nullopt, kExitUsage, QStringLiteral("vu1ctl: %1 (see vu1ctl --help)\n").arg(why)};
}

// Seconds as given ("5", "0.5") in milliseconds; nothing when not a positive number.
std::optional<int> Seconds(const QString& text) {
  bool ok = false;
  const double s = text.toDouble(&ok);
  if (!ok || !std::isfinite(s) || s <= 0 || s > 86400) return std::nullopt;
  return int(std::lround(s * 1000));
}

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromLatin1(kDescription));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help."));
  const host::CommonOptions common;
  const QCommandLineOption device(
      QStringLiteral("device"),
      QStringLiteral("The unit's serial device; it becomes COM1 and no port search runs."),
      QStringLiteral("DEVICE"));
  const QCommandLineOption timeout(
      QStringLiteral("timeout"),
      QStringLiteral("Seconds without a byte from the unit before a command gives up (default "
                     "5)."),
      QStringLiteral("S"), QStringLiteral("5"));
  const QCommandLineOption faults(
      QStringLiteral("faults"), QStringLiteral("testbook: list only the addresses with a fault."));
  const QCommandLineOption csv(QStringLiteral("csv"),
                               QStringLiteral("testbook: also write the entry as CSV to FILE."),
                               QStringLiteral("FILE"));
  const QCommandLineOption force(
      QStringLiteral("force"),
      QStringLiteral("testbook: replace an entry file of the same name that holds something "
                     "else."));
  const QCommandLineOption idle(
      QStringLiteral("idle"),
      QStringLiteral("capture: end after S seconds without a byte from the unit."),
      QStringLiteral("S"));
  const QCommandLineOption yes(QStringLiteral("yes"),
                               QStringLiteral("factory-reset: yes, really reset the unit."));
  const QCommandLineOption verbose(QStringLiteral("verbose"),
                                   QStringLiteral("Also writes the tool's log to standard error."));
  parser.addOption(help);
  common.addTo(parser);
  parser.addOptions({device, timeout, faults, csv, force, idle, yes, verbose});
  parser.addPositionalArgument(QStringLiteral("COMMAND"),
                               QStringLiteral("find, texts, testbook, capture, light, clock, "
                                              "factory-reset or result (see above)."));

  if (!parser.parse(QStringList{QStringLiteral("vu1ctl")} + arguments)) {
    return Fail(parser.errorText());
  }
  if (parser.isSet(help)) {
    return {std::nullopt, kExitDone, parser.helpText()};
  }

  CliOptions o;
  o.command = parser.positionalArguments();
  if (o.command.isEmpty()) return Fail(QStringLiteral("no command given"));
  QString error;
  std::optional<host::PortMap> ports = common.ports(parser, &error);
  if (!ports) return Fail(error);
  o.ports = std::move(*ports);
  o.device = parser.value(device);
  if (parser.isSet(device) && o.device.isEmpty()) return Fail(QStringLiteral("--device is empty"));
  o.dataDir = common.dataDir(parser);
  o.trace = common.trace(parser);
  const std::optional<int> t = Seconds(parser.value(timeout));
  if (!t)
    return Fail(
        QStringLiteral("--timeout \"%1\" is no number of seconds").arg(parser.value(timeout)));
  o.timeoutMs = *t;
  o.faults = parser.isSet(faults);
  o.csv = parser.value(csv);
  o.force = parser.isSet(force);
  o.yes = parser.isSet(yes);
  o.verbose = parser.isSet(verbose);
  if (parser.isSet(idle)) {
    const std::optional<int> s = Seconds(parser.value(idle));
    if (!s)
      return Fail(QStringLiteral("--idle \"%1\" is no number of seconds").arg(parser.value(idle)));
    o.idleMs = *s;
  }

  // The command, its arguments, and options that belong to another command.
  const QString& name = o.command.front();
  const qsizetype args = o.command.size() - 1;
  struct Rule {
    const char* name;
    qsizetype minArgs, maxArgs;
  };
  static constexpr Rule kRules[] = {{"find", 0, 0},          {"texts", 1, 2}, {"testbook", 0, 0},
                                    {"capture", 0, 0},       {"light", 1, 1}, {"clock", 0, 0},
                                    {"factory-reset", 0, 0}, {"result", 0, 0}};
  const Rule* rule = nullptr;
  for (const Rule& r : kRules) {
    if (name == QLatin1String(r.name)) rule = &r;
  }
  if (!rule) return Fail(QStringLiteral("unknown command \"%1\"").arg(name));
  if (args < rule->minArgs || args > rule->maxArgs) {
    return Fail(QStringLiteral("wrong arguments for \"%1\"").arg(name));
  }
  if (name == QLatin1String("texts")) {
    const QString& what = o.command[1];
    if (what == QLatin1String("upload") ? args != 2 : what != QLatin1String("download")) {
      return Fail(QStringLiteral("expected \"texts download [FILE]\" or \"texts upload FILE\""));
    }
  }
  if (name == QLatin1String("light") && o.command[1] != QLatin1String("on") &&
      o.command[1] != QLatin1String("off")) {
    return Fail(QStringLiteral("expected \"light on\" or \"light off\""));
  }
  const auto only = [&](const QCommandLineOption& option, const char* command) {
    return !parser.isSet(option) || name == QLatin1String(command);
  };
  if (!only(faults, "testbook") || !only(csv, "testbook") || !only(force, "testbook")) {
    return Fail(QStringLiteral("--faults, --csv and --force belong to \"testbook\""));
  }
  if (!only(idle, "capture")) return Fail(QStringLiteral("--idle belongs to \"capture\""));
  if (!only(yes, "factory-reset"))
    return Fail(QStringLiteral("--yes belongs to \"factory-reset\""));
  if (name == QLatin1String("factory-reset") && !o.yes) {
    return Fail(QStringLiteral(
        "factory-reset refused: it returns the unit to its factory settings; add --yes to do it"));
  }
  return {std::move(o), kExitDone, {}};
}

ParsedCommandLine ParseCommandLine(const QList<QByteArray>& arguments) {
  QStringList decoded;
  for (const QByteArray& raw : arguments) {
    QString text = QString::fromLocal8Bit(raw);
    if (text.toLocal8Bit() != raw) {
      return Fail(QStringLiteral("the argument \"%1\" is not valid UTF-8 text; as a file name it "
                                 "would name another file (rename the file)")
                      .arg(text));
    }
    decoded << std::move(text);
  }
  return ParseCommandLine(decoded);
}

}  // namespace vu1::cli
