#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "host/port_map.h"

namespace vu1::cli {

// Exit codes of vu1ctl.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUnit = 1;   // the unit did not answer, or answered wrongly
inline constexpr int kExitUsage = 2;  // the command line is wrong (or the password)
inline constexpr int kExitPort = 3;   // a port or file error

// What the command line asks for.
struct CliOptions {
  QStringList command;  // the command and its arguments, e.g. {"texts", "upload", "a.txt"}
  host::PortMap ports;
  QString device;  // --device: COM1 is this device, and no search runs
  QString dataDir;
  QString anlage;  // --anlage: the installation whose folder inside dataDir the run works in
  QString add;     // log --add: the note to add
  QString trace;
  int timeoutMs = 5000;  // no byte from the unit for this long ends a wait
  bool faults = false;   // testbook --faults
  QString csv;           // testbook --csv FILE ("-": standard output)
  QString texts;         // testbook --texts FILE: the location texts of the CSV and the records
  bool force = false;    // testbook --force: replace an entry file that holds something else
  int idleMs = 0;        // capture --idle S; 0: until interrupted
  bool yes = false;      // factory-reset --yes
  bool verbose = false;
  bool json = false;  // --json: records for scripts on standard output instead of English lines
  // A FILE written is "-" (standard output): the lines that say what was done go to stderr.
  bool fileToStandardOutput = false;
};

// The name that stands for standard output where a file is written.
inline constexpr const char* kStandardOutput = "-";

// The outcome of reading the command line: options to run, or an exit code with the text to
// print (help or version on stdout for 0, the one line of the reason on stderr otherwise).
struct ParsedCommandLine {
  std::optional<CliOptions> options;
  int exitCode = kExitDone;
  QString text;
};

// Reads the arguments (without the program name); "--opt=value" is "--opt value". Checks the
// command, its arguments, that each option belongs to the command given, and that at most one
// thing is written to standard output: one file given as "-" (--trace, --csv, the FILE of
// texts download), or --json's records.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);
// The same for the arguments as the system gave them, bytes (without the program name). An
// argument that is no valid text of the system's encoding (UTF-8) is refused as a usage error:
// decoded, its wrong bytes would become other characters, and as a file name it would name
// another file.
ParsedCommandLine ParseCommandLine(const QList<QByteArray>& arguments);

}  // namespace vu1::cli
