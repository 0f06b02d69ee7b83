/*
 * Handles what vu1ctl's commands write and read besides the unit's exchanges. Report lines and
 * --json records go through Session::write, and a file named "-" is written whole to standard
 * output or read whole from standard input. Paths from the command line become absolute
 * OperatorPaths. Reading standard input differs by platform: on POSIX it polls stdin beside the
 * session's interrupt descriptor so that a signal can end a wait on a pipe, while on Windows it
 * reads directly. LoadLocationsForRecords and ReadBack fill the tool's table and a TestResults
 * from files; every failure becomes an exit code through Session::fail, and callers return that
 * code as it is.
 */
#include "cli/command_io.h"

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "cli/terminal_text.h"
#include "host/qt_path.h"
#include "host/qt_text.h"
#include "host/set_password.h"
#include "platform/win1252.h"
#include "report/result_reader.h"
#include "texts/location_files.h"
#include "texts/location_transfer.h"

namespace vu1::cli {

namespace {

#ifdef _WIN32
constexpr int kStandardInput = 0;

bool IsTerminal(int fd) { return ::_isatty(fd) != 0; }

// Windows blocks in the read itself: Ctrl+C ends the program there (Session says why).
bool WaitForInput(int /*interruptFd*/, bool* interrupted) {
  *interrupted = false;
  return true;
}

long ReadSome(char* buffer, unsigned size) { return ::_read(kStandardInput, buffer, size); }
#else
constexpr int kStandardInput = STDIN_FILENO;

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

// Waits for standard input beside the signal pipe, so that Ctrl+C ends a read from a pipe that
// never ends. False when waiting failed (errno says why).
bool WaitForInput(int interruptFd, bool* interrupted) {
  // The interrupt descriptor comes second so that the count passed to poll can leave it out: with
  // a negative interruptFd only stdin is watched.
  pollfd fds[2] = {{kStandardInput, POLLIN, 0}, {interruptFd, POLLIN, 0}};
  for (;;) {
    // A timeout of -1 waits without limit; a signal that breaks poll with EINTR leads to another
    // wait, not a failure.
    if (::poll(fds, interruptFd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    *interrupted = interruptFd >= 0 && fds[1].revents != 0;
    return true;
  }
}

long ReadSome(char* buffer, unsigned size) { return ::read(kStandardInput, buffer, size); }
#endif

}  // namespace

std::string Utf8(const std::string& win1252) { return Win1252ToUtf8(win1252); }

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

void Print(Session& s, const std::string& line) {
  s.write(s.report(), ForStream(s.report(), line) + "\n");
}

void Emit(Session& s, const JsonLine& record) { s.write(s.out(), record.line()); }

int WriteToStandardOutput(Session& s, std::string_view bytes, const std::string& what) {
  // The report line is printed only after a complete write; a failed write returns kExitPort
  // without it.
  if (!s.write(s.out(), bytes)) {
    s.outErrorSaid();
    return s.fail(kExitPort, "cannot write " + what + " to standard output: " + s.outError());
  }
  Print(s, what + " written to standard output");
  return kExitDone;
}

bool IsStandardStream(const QString& file) { return file == QLatin1String(kStandardOutput); }

void EmitAddresses(Session& s, const TestResults& results, const OverviewView& view) {
  // The location texts come from the tool's grid, so LoadLocationsForRecords must have run first
  // for the texts of --texts or of the download file to appear.
  const Overview overview = JoinOverview(results, LocationTexts(s.tool().form1.MSFlexGrid1));
  // ViewRows gives indices into overview.rows in the view's order; untested rows are skipped, so
  // records appear only for addresses the file tested.
  for (const int i : ViewRows(overview, view)) {
    const OverviewRow& row = overview.rows[size_t(i)];
    if (!row.result.tested) continue;
    Emit(s, JsonLine("address")
                .add("address", row.address)
                .add("location", host::FromWin1252(row.location))
                .add("code",
                     row.result.code < 0 ? std::nullopt : std::optional<int64_t>(row.result.code))
                .add("result", host::FromWin1252(CellText(row, kColResult)))
                .add("fault", row.fault));
  }
}

int ReadStandardInput(Session& s, std::size_t limit, const std::string& what,
                      std::string* content) {
  content->clear();
  // Refused before any read, so an operator who forgot the pipe is not left waiting at a terminal.
  if (IsTerminal(kStandardInput)) {
    return s.fail(kExitUsage,
                  "standard input is a terminal: pipe the " + what + " into it, or name the file");
  }
  const std::string interruptedWhy = "interrupted while reading the " + what;
  // Built before the loop and destroyed at every return, so it spans exactly the blocking waits
  // and reads.
  const BlockingRead reading(s.err(), interruptedWhy);
  char buffer[65536];
  for (;;) {
    bool interrupted = false;
    if (!WaitForInput(s.interruptFd(), &interrupted)) {
      return s.fail(kExitPort, "cannot read standard input: " + std::string(std::strerror(errno)));
    }
    if (interrupted) return s.fail(host::kExitInterrupted, interruptedWhy);
    const long n = ReadSome(buffer, sizeof buffer);
    // A read of 0 bytes is end of input: content then holds everything read.
    if (n == 0) return kExitDone;
    if (n < 0) {
      // EINTR and EAGAIN lead to another wait and read instead of ending the run.
      if (errno == EINTR || errno == EAGAIN) continue;
      return s.fail(kExitPort, "cannot read standard input: " + std::string(std::strerror(errno)));
    }
    // Checked before appending, so content never exceeds limit and exactly limit bytes are
    // accepted. For example, with limit 100000, chunks of 65536 and then 40000 give 105536 >
    // 100000, and everything read is dropped.
    if (content->size() + size_t(n) > limit) {
      content->clear();
      return s.fail(kExitPort, "standard input holds more than " + std::to_string(limit) +
                                   " bytes: no " + what + "; nothing sent");
    }
    content->append(buffer, size_t(n));
  }
}

std::optional<OperatorPath> ChosenPath(const QString& path) {
  // An empty path gives nothing, which callers report through NoFileName.
  if (path.isEmpty()) return std::nullopt;
  // A relative path is resolved against the current directory.
  return host::ToOperatorPath(QFileInfo(path).absoluteFilePath());
}

int NoFileName(Session& s, const QString& path) {
  return s.fail(kExitUsage, "\"" + path.toStdString() + "\" cannot be a file name");
}

int LoadLocationsForRecords(Session& s) {
  Tool& t = s.tool();
  const QString& texts = s.options().texts;
  // An explicit --texts wins over the download file; if that file cannot be read, the run fails
  // instead of falling back.
  if (!texts.isEmpty()) {
    const std::optional<OperatorPath> path = ChosenPath(texts);
    if (!path) return NoFileName(s, texts);
    const Status st = LoadLocationTextFile(t, *path);
    if (!st.ok()) {
      return s.fail(kExitPort, "cannot read " + path->utf8() + ": " + Utf8(st.message()));
    }
    return kExitDone;
  }
  const Status st = LoadDownloadFile(t);
  // A missing download file is no error: the table keeps its own texts.
  if (st.ok() || st.kind() == Status::Kind::kNotFound) return kExitDone;
  return s.fail(kExitPort, "cannot take the location texts of " + s.whereIs(kDownloadFile) + ": " +
                               Utf8(st.message()) + " (--texts FILE names others)");
}

int ReadBack(Session& s, const std::string& file, const DateTime* written, TestResults* results) {
  std::string content;
  const Status st = ReadWholeFile(s.tool().files, file, &content);
  if (!st.ok()) {
    return s.fail(kExitPort, "cannot read " + s.whereIs(file) + ": " + Utf8(st.message()));
  }
  std::string why;
  // written chooses the format: with a time, the content is parsed as a result file against that
  // time; without one, as an entry file.
  std::optional<TestResults> read =
      written ? ParseResultFile(content, *written, &why) : ParseEntryFile(content, &why);
  // A file that can be read but holds no results ends with kExitUnit, while a read failure above
  // ends with kExitPort.
  if (!read) return s.fail(kExitUnit, s.whereIs(file) + " holds no test results: " + Utf8(why));
  *results = std::move(*read);
  return kExitDone;
}

}  // namespace vu1::cli
