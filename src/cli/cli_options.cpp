/*
 * Turns vu1ctl's arguments into CliOptions or a refusal. Raw bytes are decoded and must
 * round-trip, then Qt's parser reads the options, and each value is checked in turn: seconds,
 * empty values, network addresses, the command's name and argument forms, options of another
 * command, and whether two outputs would share standard output. Every refusal is a
 * ParsedCommandLine with kExitUsage and a usage line. Help and version end with kExitDone and
 * their text.
 */
#include "cli/cli_options.h"

#include <QCommandLineParser>
#include <cmath>

#include "cli/command_table.h"
#include "host/common_options.h"
#include "host/network_address.h"

namespace vu1::cli {

namespace {

constexpr const char* kIntroduction =
    "vu1ctl: the jobs of the VU1 Tool from the command line, on the same serial link.\n"
    "\n";

// Of the exit codes listed here, this file itself returns only kExitDone and kExitUsage; the rest
// come from running the command.
constexpr const char* kClosing =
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
    "  130  interrupted (Ctrl+C, SIGTERM) while waiting for the unit or reading the password;\n"
    "       the port is closed first (a capture ended so is done: 0)\n"
    "\n"
    "A FILE that is written (--trace, --csv, texts download) may be - for standard output; the\n"
    "lines that say what was done then go to standard error.";

// Every refusal in this file goes through here: no options, kExitUsage, and the reason wrapped by
// host::UsageLine under the name vu1ctl.
ParsedCommandLine Fail(const QString& why) {
  return {std::nullopt, kExitUsage, host::UsageLine(QStringLiteral("vu1ctl"), why)};
}

// Seconds as given ("5", "0.5") in milliseconds; nothing when not a positive number.
std::optional<int> Seconds(const QString& text) {
  bool ok = false;
  const double s = text.toDouble(&ok);
  // Accepts finite values above 0 up to one day: "5" gives 5000 and "0.5" gives 500, while "0",
  // "-1", "abc" and "90000" fail.
  if (!ok || !std::isfinite(s) || s <= 0 || s > 86400) return std::nullopt;
  return int(std::lround(s * 1000));
}

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // The help text puts the command table's own help between kIntroduction and kClosing.
  parser.setApplicationDescription(QString::fromLatin1(kIntroduction) + CommandsHelp() +
                                   QString::fromLatin1(kClosing));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help."));
  const host::CommonOptions common;
  const QCommandLineOption device(
      QStringLiteral("device"),
      QStringLiteral("The unit's serial device, or a serial device server's line "
                     "(tcp://HOST:PORT raw, rfc2217://HOST:PORT with COM-port control); it "
                     "becomes COM1 and no port search runs."),
      QStringLiteral("DEVICE"));
  // The default "5" means parser.value(timeout) is never empty, so Seconds below always gets text;
  // an explicit "--timeout 0" still fails there.
  const QCommandLineOption timeout(
      QStringLiteral("timeout"),
      QStringLiteral("Seconds without a byte from the unit before a command gives up (default "
                     "5)."),
      QStringLiteral("S"), QStringLiteral("5"));
  const QCommandLineOption faults(
      QStringLiteral("faults"), QStringLiteral("testbook: list only the addresses with a fault."));
  const QCommandLineOption csv(
      QStringLiteral("csv"),
      QStringLiteral("testbook: also write the entry as CSV to FILE (- is standard output)."),
      QStringLiteral("FILE"));
  const QCommandLineOption texts(
      QStringLiteral("texts"),
      QStringLiteral("testbook: the location texts of the CSV and of --json's records from the "
                     "location text file FILE; without it from VU1_Orte.txt in the data folder "
                     "when there is one."),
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
  const QCommandLineOption anlage(
      QStringLiteral("anlage"),
      QStringLiteral("Works in the folder of installation NAME inside the data folder (made when "
                     "it does not exist yet) and records every job in its logbook."),
      QStringLiteral("NAME"));
  const QCommandLineOption add(QStringLiteral("add"),
                               QStringLiteral("log: add TEXT to the logbook as a note."),
                               QStringLiteral("TEXT"));
  const QCommandLineOption verbose(QStringLiteral("verbose"),
                                   QStringLiteral("Also writes the tool's log to standard error."));
  const QCommandLineOption json(
      QStringLiteral("json"),
      QStringLiteral("%1: one JSON object per result on standard output, a line each (see "
                     "vu1ctl(1)).")
          .arg(JsonCommandNames()));
  parser.addOption(help);
  common.addTo(parser);
  parser.addOptions(
      {device, timeout, faults, csv, texts, force, idle, yes, anlage, add, verbose, json});
  parser.addPositionalArgument(QStringLiteral("COMMAND"),
                               CommandNames() + QStringLiteral(" (see above)."));

  // QCommandLineParser takes the first element as the program name, so one is put in front. A
  // false return means an unknown option or a missing value.
  if (!parser.parse(QStringList{QStringLiteral("vu1ctl")} + arguments)) {
    return Fail(host::ParseError(parser));
  }
  // Help and version are answered before a command is required, so "vu1ctl --help" alone succeeds.
  if (parser.isSet(help)) {
    return {std::nullopt, kExitDone, parser.helpText()};
  }
  if (common.versionAsked(parser)) {
    return {std::nullopt, kExitDone, host::VersionLine(QStringLiteral("vu1ctl"))};
  }

  CliOptions o;
  o.command = parser.positionalArguments();
  if (o.command.isEmpty()) return Fail(QStringLiteral("no command given"));
  QString error;
  std::optional<host::PortMap> ports = common.ports(parser, &error);
  if (!ports) return Fail(error);
  o.ports = std::move(*ports);
  o.device = parser.value(device);
  // isSet tells "--device=" apart from no --device at all: only a device that is given but empty
  // fails.
  if (parser.isSet(device) && o.device.isEmpty()) return Fail(QStringLiteral("--device is empty"));
  // Only text that IsNetworkDevice recognises is parsed as an address; any other device text
  // passes unchecked here.
  if (QString why; host::IsNetworkDevice(o.device) && !host::ParseNetworkAddress(o.device, &why)) {
    return Fail(QStringLiteral("--device \"%1\": %2").arg(o.device, why));
  }
  o.dataDir = common.dataDir(parser);
  o.trace = common.trace(parser);
  const std::optional<int> t = Seconds(parser.value(timeout));
  if (!t)
    return Fail(
        QStringLiteral("--timeout \"%1\" is no number of seconds").arg(parser.value(timeout)));
  o.timeoutMs = *t;
  o.faults = parser.isSet(faults);
  o.csv = parser.value(csv);
  o.texts = parser.value(texts);
  o.json = parser.isSet(json);
  o.force = parser.isSet(force);
  o.yes = parser.isSet(yes);
  o.verbose = parser.isSet(verbose);
  o.anlage = parser.value(anlage);
  if (parser.isSet(anlage) && o.anlage.isEmpty()) return Fail(QStringLiteral("--anlage is empty"));
  o.add = parser.value(add);
  if (parser.isSet(add) && o.add.isEmpty()) return Fail(QStringLiteral("--add is empty"));
  // --idle has no default, so idleMs keeps its value from CliOptions unless the option is given,
  // and then it must be valid seconds too.
  if (parser.isSet(idle)) {
    const std::optional<int> s = Seconds(parser.value(idle));
    if (!s)
      return Fail(QStringLiteral("--idle \"%1\" is no number of seconds").arg(parser.value(idle)));
    o.idleMs = *s;
  }

  // The command and its arguments, then the options that belong to another command, in the
  // order of the table.
  const QString& name = o.command.front();
  const QStringList args = o.command.mid(1);
  const Command* command = FindCommand(name);
  if (!command) return Fail(QStringLiteral("unknown command \"%1\"").arg(name));
  // The count is checked first, with a short message; only a count in range reaches the fuller
  // message that lists every form.
  if (args.size() < MinArgs(*command) || args.size() > MaxArgs(*command)) {
    return Fail(QStringLiteral("wrong arguments for \"%1\"").arg(name));
  }
  if (!MatchForm(*command, args)) {
    QStringList forms;
    for (const CommandForm& form : command->forms) {
      forms << QLatin1Char('"') + FormUsage(*command, form) + QLatin1Char('"');
    }
    return Fail(QStringLiteral("expected %1").arg(forms.join(QStringLiteral(" or "))));
  }
  // The first other command in table order that has any of its options given causes the refusal,
  // and the message lists all of its options, not only the ones given. One option reads "--x
  // belongs to "name""; three read "--x, --y and --z belong to "name"".
  for (const Command& owner : Commands()) {
    if (&owner == command) continue;
    QStringList names;
    bool given = false;
    for (const char* option : owner.options) {
      names << QStringLiteral("--") + QLatin1String(option);
      given = given || parser.isSet(QLatin1String(option));
    }
    if (!given) continue;
    const QString last = names.takeLast();
    const QString list =
        names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return Fail(QStringLiteral("%1 %2 to \"%3\"")
                    .arg(list,
                         names.isEmpty() ? QStringLiteral("belongs") : QStringLiteral("belong"),
                         QLatin1String(owner.name)));
  }
  // A command may name one option it cannot run without, and then its own refusal text is the
  // message.
  if (command->required && !parser.isSet(QLatin1String(command->required))) {
    return Fail(QLatin1String(command->refusal));
  }
  // --texts is read only for --csv or --json output, so without either it is refused whatever the
  // command.
  if (!o.texts.isEmpty() && o.csv.isEmpty() && !o.json) {
    return Fail(QStringLiteral("--texts names the location texts of --csv or --json; give one"));
  }
  if (o.json && !command->json) {
    return Fail(QStringLiteral("--json is for %1").arg(JsonCommandNames()));
  }
  // Standard output carries one thing only, so that a script can take it as it is.
  QStringList toStdout;
  const QString dash = QLatin1String(kStandardOutput);
  if (o.trace == dash) toStdout << QStringLiteral("--trace -");
  if (o.csv == dash) toStdout << QStringLiteral("--csv -");
  // MatchForm succeeded above, so form is not null here.
  const CommandForm* form = MatchForm(*command, args);
  // A form that writes a file takes it among its arguments; when that argument is the dash, the
  // form's usage is listed with [FILE] replaced by it.
  if (form->writesFile && FileArgument(*form, args) == dash) {
    toStdout << FormUsage(*command, *form).replace(QStringLiteral("[FILE]"), dash);
  }
  // Set from the file outputs only; --json and capture, added next, write standard output anyway
  // and do not set it.
  o.fileToStandardOutput = !toStdout.isEmpty();
  // A capture writes the print jobs there, or with --json their records.
  if (o.json) {
    toStdout << QStringLiteral("--json");
  } else if (name == QLatin1String("capture")) {
    toStdout << name;
  }
  // Any two claimants fail together, e.g. "--trace -" with capture gives "--trace - and capture
  // cannot share standard output".
  if (toStdout.size() > 1) {
    return Fail(QStringLiteral("%1 cannot share standard output")
                    .arg(toStdout.join(QStringLiteral(" and "))));
  }
  return {std::move(o), kExitDone, {}};
}

// Each argument is decoded with the local 8-bit codec and encoded back. A difference means bytes
// the codec could not represent were replaced, so the decoded text no longer matches the bytes
// given.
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
