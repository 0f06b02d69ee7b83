#pragma once

// What vu1ctl's commands write besides the unit's exchanges, and the files they read back: the
// English lines that say what was done, the records of --json, files given as "-", the paths
// named on the command line, and the location texts and results the records and the CSV show.

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/json_line.h"
#include "cli/session.h"
#include "platform/operator_path.h"
#include "report/overview.h"
#include "report/result_set.h"

namespace vu1::cli {

// The unit's or a file's Windows-1252 text as UTF-8.
std::string Utf8(const std::string& win1252);
// UTF-8 as a QString, for a record's field.
QString Text(const std::string& utf8);

// A line that says what was done, in English, on the session's report stream (standard output,
// or standard error while standard output carries a file). A failed write to standard output
// ends the run with kExitPort (Session::write).
void Print(Session& s, const std::string& line);
// One record of --json on standard output, the same.
void Emit(Session& s, const JsonLine& record);
// True when a FILE argument is "-": standard output for a file written, standard input for one
// read.
bool IsStandardStream(const QString& file);
// bytes, a file's content, written whole to standard output (a FILE given as "-") and said so;
// kExitDone, or kExitPort after saying why when standard output took them not (a full disk).
// what names the file ("CSV").
int WriteToStandardOutput(Session& s, std::string_view bytes, const std::string& what);

// A FILE argument "-" that is read: standard input, read to its end (at most limit bytes) into
// *content. kExitDone; or, after saying why, kExitUsage when standard input is a terminal (a
// file is piped in, not typed), kExitPort when it holds more than limit bytes or cannot be
// read, kExitInterrupted on SIGINT or SIGTERM. what names the file ("location text file").
int ReadStandardInput(Session& s, std::size_t limit, const std::string& what, std::string* content);

// A path named on the command line, made absolute and kept as it stands (never through
// Windows-1252); nothing when no file system could hold it as a name.
std::optional<OperatorPath> ChosenPath(const QString& path);
// The exit code and message for a path argument that names no file.
int NoFileName(Session& s, const QString& path);

// Puts into the table the location texts that --csv and --json give each address: those of
// testbook's --texts FILE, else those of the download file VU1_Orte.txt in the data folder when
// there is one, else the table keeps its own. kExitDone, or the exit code after saying why a
// file named or found could not be taken. Called before anything is sent to the unit.
int LoadLocationsForRecords(Session& s);
// The results of a file the tool has just written, read back as the window "\xDCbersicht" reads
// them: an entry file, or with written (its time) the result file. kExitDone, or the exit code
// after saying why.
int ReadBack(Session& s, const std::string& file, const DateTime* written, TestResults* results);
// The --json records of the addresses of results that the file tested and view shows, with the
// location texts of the table.
void EmitAddresses(Session& s, const TestResults& results, const OverviewView& view);

}  // namespace vu1::cli
