/*
 * Implements each vu1ctl command by delivering the same handlers the tool window's controls fire
 * and then reading the JobReport that the handler leaves in the tool's job list. The usual path is
 * as follows. Check any file name, find and connect to the unit, deliver the handler, and wait
 * until the job stops running while a progress bar follows the report's count and total. Then turn
 * the report's outcome into an exit code and a printed line or JSON record. The report references
 * taken before a wait are read again after it. kCommands binds each command name to its forms,
 * options, required option, refusal text and help, and RunCommand runs the form a parsed command
 * line matches.
 */
#include "cli/commands.h"

#include <unistd.h>

#include <string>

#include "cli/command_io.h"
#include "cli/command_table.h"
#include "cli/installation_commands.h"
#include "cli/json_line.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "extpc/access.h"
#include "extpc/ext_pc_commands.h"
#include "extpc/result_file.h"
#include "host/password_store.h"
#include "host/qt_text.h"
#include "host/secret.h"
#include "host/set_password.h"
#include "monitor/traffic_format.h"
#include "monitor/traffic_record.h"
#include "platform/win1252.h"
#include "printer/printer_emulator.h"
#include "report/csv_report.h"
#include "report/overview.h"
#include "service/service_commands.h"
#include "testbook/book_download.h"
#include "testbook/view_options.h"
#include "texts/location_files.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::cli {

namespace {

using Wait = Session::Wait;

// Runs handler as its control does and returns the report of job that it made (its latest).
const JobReport& DeliverJob(Session& s, void (*handler)(Tool&), Job job) {
  // The report is looked up only after delivery, so latest(job) gives the report this handler made
  // rather than an earlier run of the same job.
  s.deliver(handler);
  return s.tool().jobs.latest(job);
}

// Waits until job has ended (the unit silent for --timeout ends the wait too); kExitDone, or
// the exit code after printing why the wait ended first. onChange runs after every input.
int WaitForJob(Session& s, Job job, const std::string& what,
               const std::function<void()>& onChange = {}) {
  // The predicate is checked after each input; as soon as the job no longer runs the wait ends
  // kDone, and any other ending (such as the timeout or a lost line) goes to waitFailed, which
  // prints it with what and yields the exit code.
  const Wait w = s.waitFor([&] { return !s.tool().jobs.running(job); },
                           s.answerWaitMs(s.options().timeoutMs), onChange);
  return w == Wait::kDone ? kExitDone : s.waitFailed(w, what);
}

// Returns findUnit's code unchanged, so a nonzero value stops the calling command before anything
// is delivered; the model it reports is dropped here.
int Connect(Session& s, int* port) {
  std::string model;
  return s.findUnit(true, port, &model);
}

// Prints the found unit as "COM" plus the port number (port 3 gives "COM3"), its device name and
// model, either as one text line or as a JSON "unit" record.
int Find(Session& s) {
  int port = 0;
  std::string model;
  if (const int rc = s.findUnit(true, &port, &model)) return rc;
  const std::string name = "COM" + std::to_string(port);
  const std::string device = Utf8(s.tool().port.deviceName(port));
  if (s.options().json) {
    Emit(s, JsonLine("unit")
                .add("port", Text(name))
                .add("device", Text(device))
                .add("model", Text(model)));
  } else {
    Print(s, name + " " + device + " " + model);
  }
  return kExitDone;
}

// "; 2 of them longer than 30 characters, how", or nothing when there is none.
std::string LongTextsNote(int64_t longTexts, const std::string& how) {
  if (longTexts <= 0) return {};
  return "; " + std::to_string(longTexts) + " of them longer than 30 characters, " + how;
}

// file may be empty (download only), "-" for standard output, or a file name; every case first
// writes the download file in the data folder.
int TextsDownload(Session& s, const QString& file) {
  Tool& t = s.tool();
  const bool toStdout = IsStandardStream(file);
  const std::optional<OperatorPath> target = toStdout ? std::nullopt : ChosenPath(file);
  // A name that ChosenPath refuses stops the command before the unit is searched; an empty name
  // skips this check because no save follows.
  if (!file.isEmpty() && !toStdout && !target) return NoFileName(s, file);
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  const JobReport& download = DeliverJob(s, cmdUploadOrtstexte_Click, Job::kTextsDownload);
  const std::string downloadFile = s.whereIs(kDownloadFile);
  Progress bar(s.err(), s.errIsTerminal(), "location texts");
  int rc = WaitForJob(s, Job::kTextsDownload, "the location text download",
                      [&] { bar.show(int(download.count), int(download.total)); });
  bar.done();
  // kFileError means the records arrived but could not all be written, which is a file failure
  // (kExitPort) with its own message rather than the generic job failure.
  if (rc == kExitDone && download.outcome == Outcome::kFileError) {
    rc = s.fail(kExitPort, "not every record reached its file, " + downloadFile +
                               " not replaced: " + Utf8(download.why));
  } else if (rc == kExitDone && download.outcome != Outcome::kDone) {
    rc = s.jobFailed(download, "the location text download");
  }
  // Reached after a failed wait as well as a failed job; the note about the part file is added
  // only when the tool named one, with the count of records that did arrive.
  if (rc != kExitDone) {
    // The download file is replaced only by a complete download.
    std::string kept = downloadFile + " unchanged";
    if (!t.g.downloadPartFile.empty()) {
      kept += "; the " + std::to_string(download.count) + " records received are in " +
              s.whereIs(t.g.downloadPartFile);
    }
    s.fail(rc, kept);
    return rc;
  }
  Print(s, std::to_string(download.count) + " location texts downloaded to " + downloadFile +
               LongTextsNote(download.longTexts, "kept whole"));
  // With "-" the location text file is built from the tool's table and written to standard output
  // instead of being saved through the window's save handler.
  if (toStdout) return WriteToStandardOutput(s, FileOfTable(t), "location text file");
  // No target here means no file was named, since a named file without a path has already returned
  // at the check above.
  if (!target) return kExitDone;

  // "Ortstexte speichern" with the file named on the command line.
  s.op().setSavePath(*target);
  // Replacing is allowed because the operator named the file explicitly; without it the save could
  // stop at the overwrite question.
  s.op().setAllowReplace(true);
  const JobReport& saved = DeliverJob(s, mnuSave_Click, Job::kTextsSave);
  if (saved.outcome != Outcome::kDone) {
    return s.fail(kExitPort, "cannot write " + target->utf8() + ": " + Utf8(saved.why));
  }
  Print(s, "location text file " + target->utf8());
  return kExitDone;
}

// Loads the texts first (from standard input or a named file) and connects only afterwards, so
// unreadable input never opens the port or sends anything.
int TextsUpload(Session& s, const QString& file) {
  std::string from;
  if (IsStandardStream(file)) {
    // "-": the file comes through standard input, read whole before anything is sent, as a
    // file is loaded.
    std::string content;
    const std::string what = "location text file";
    // Reads at most kMaxLocationFileBytes; a nonzero code from the read is the command's exit
    // code.
    if (const int rc = ReadStandardInput(s, kMaxLocationFileBytes, what, &content)) return rc;
    // An empty pipe (a command before it that failed) would send the table as it stands.
    if (content.empty()) {
      return s.fail(kExitPort, "standard input held nothing: no " + what + "; nothing sent");
    }
    s.deliver([&content](Tool& t) { LoadLocationTexts(t, content); });
    from = "standard input";
  } else {
    const std::optional<OperatorPath> source = ChosenPath(file);
    if (!source) return NoFileName(s, file);
    // "Ortstexte laden" with the file named on the command line, before anything is sent.
    s.op().setOpenPath(*source);
    // A load that does not end kDone returns kExitPort with the handler's reason, before the unit
    // is searched.
    const JobReport& loaded = DeliverJob(s, mnuOpen_Click, Job::kTextsLoad);
    if (loaded.outcome != Outcome::kDone) {
      return s.fail(kExitPort, "cannot read " + source->utf8() + ": " + Utf8(loaded.why));
    }
    from = source->utf8();
  }
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  // The upload sends whatever table the load above left in the tool.
  const JobReport& upload = DeliverJob(s, UploadLocationTexts, Job::kTextsUpload);
  Progress bar(s.err(), s.errIsTerminal(), "location texts");
  const int rc = WaitForJob(s, Job::kTextsUpload, "the location text upload",
                            [&] { bar.show(int(upload.count), int(upload.total)); });
  bar.done();
  if (rc != kExitDone) return rc;
  // kPortError is reported as "not sent" with kExitPort; other non-kDone outcomes go through
  // jobFailed.
  if (upload.outcome == Outcome::kPortError) {
    return s.fail(kExitPort, "not sent: " + Utf8(upload.why));
  }
  if (upload.outcome != Outcome::kDone) return s.jobFailed(upload, "the location text upload");
  Print(s, std::to_string(upload.count) + " location texts uploaded from " + from +
               LongTextsNote(upload.longTexts, "sent as their first 30 characters"));
  return kExitDone;
}

// testbook --csv FILE: the entry joined with the location texts as the window "\xDCbersicht"
// joins them, as the overview's CSV (only the faults with --faults); FILE "-" is standard output.
int WriteEntryCsv(Session& s, const TestResults& results, const QString& csv) {
  // The view's faultsOnly follows --faults, so the CSV lists only faulty addresses when that
  // option is given.
  OverviewView view;
  view.faultsOnly = s.options().faults;
  const std::string bytes =
      CsvReport(JoinOverview(results, LocationTexts(s.tool().form1.MSFlexGrid1)), view);
  if (IsStandardStream(csv)) return WriteToStandardOutput(s, bytes, "CSV");
  const std::optional<OperatorPath> path = ChosenPath(csv);
  // TestBook has refused any --csv name ChosenPath rejects before this is reached, so path holds a
  // value here; the existing file is replaced.
  const Status st = s.files().saveReplacing(*path, bytes);
  if (!st.ok()) {
    return s.fail(kExitPort, "cannot write " + path->utf8() + ": " + Utf8(st.message()));
  }
  // With --json the CSV path is reported in the entry record instead of a printed line.
  if (!s.options().json) Print(s, path->utf8());
  return kExitDone;
}

// Pads to two digits for the JSON date and time: 7 gives "07", 12 stays "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Order matters: check the --csv name, load location texts, connect, choose the view, allow or
// forbid replacing, request the entry, then read the written file back for CSV and JSON.
int TestBook(Session& s) {
  const CliOptions& o = s.options();
  if (!o.csv.isEmpty() && !IsStandardStream(o.csv) && !ChosenPath(o.csv)) {
    return NoFileName(s, o.csv);
  }
  // Before anything is sent: a location text file that cannot be taken stops the command.
  if (!o.csv.isEmpty() || o.json) {
    // Location texts are needed only to join names into CSV or JSON output, so a plain request
    // skips loading them.
    if (const int rc = LoadLocationsForRecords(s)) return rc;
  }
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  // The view is chosen before the request: Option2_Click with --faults, Option1_Click otherwise.
  s.deliver(s.options().faults ? Option2_Click : Option1_Click);
  // The overwrite question before an entry file of the same name is replaced: OK with --force.
  s.op().setAllowReplace(s.options().force);
  const JobReport& result = DeliverJob(s, cmdDownloadTestBook_Click, Job::kTestBook);
  if (const int rc = WaitForJob(s, Job::kTestBook, "the test book request")) return rc;
  // kCancelled is the overwrite question answered no (the existing file kept), kFileError a write
  // failure and kRefused an answer that is no entry (kExitUnit); other outcomes go through
  // jobFailed.
  switch (result.outcome) {
    case Outcome::kDone:
      break;
    case Outcome::kCancelled:
      return s.fail(kExitPort, s.whereIs(result.file) +
                                   " holds another entry or view; kept it, nothing written "
                                   "(--force replaces it)");
    case Outcome::kFileError:
      return s.fail(kExitPort, "the entry file was not written: " + Utf8(result.why));
    case Outcome::kRefused:
      return s.fail(kExitUnit, "the unit's answer is no test book entry: " + Utf8(result.why));
    default:
      return s.jobFailed(result, "the test book request");
  }
  const std::string entryFile = s.whereIs(result.file);
  if (!o.json) Print(s, entryFile);
  // Without --csv or --json the command ends once the entry file's name is printed.
  if (o.csv.isEmpty() && !o.json) return kExitDone;
  TestResults entry;
  // The entry is taken from the file just written rather than from the tool's memory; nullptr is
  // passed where Result passes its write time.
  if (const int rc = ReadBack(s, result.file, nullptr, &entry)) return rc;
  if (!o.csv.isEmpty()) {
    if (const int rc = WriteEntryCsv(s, entry, o.csv)) return rc;
  }
  if (!o.json) return kExitDone;
  const DateTime& d = entry.date;
  const std::optional<OperatorPath> csvPath =
      IsStandardStream(o.csv) ? std::nullopt : ChosenPath(o.csv);
  Emit(s, JsonLine("entry")
              .add("file", Text(entryFile))
              .add("test", host::FromWin1252(entry.typeText))
              .add("version",
                   Text(std::to_string(entry.versionHigh) + "." + std::to_string(entry.versionLow)))
              .add("date",
                   Text(std::to_string(d.year) + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day)))
              .add("time", Text(TwoDigits(d.hour) + ":" + TwoDigits(d.minute)))
              .add("first", entry.first)
              .add("last", entry.last)
              .add("faults_only", entry.faultsOnly)
              .add("csv", csvPath ? std::optional<QString>(Text(csvPath->utf8())) : std::nullopt));
  OverviewView view;
  view.faultsOnly = o.faults;
  // The addresses follow the entry record, filtered the same way as the CSV by --faults.
  EmitAddresses(s, entry, view);
  return kExitDone;
}

// Runs until the wait ends: each change of the printer text is written to standard output, and
// each finished print job is reported once on standard error, and with --json also as a record.
int Capture(Session& s) {
  Tool& t = s.tool();
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  // The port is opened through the window's own port-open handler, which starts receiving print
  // jobs.
  s.deliver(cmdPortOpen_Click);
  std::fprintf(s.err(), "vu1ctl: capturing print jobs on COM%d; Ctrl+C ends\n", port);
  std::fflush(s.err());
  // shown and told start from the current state so text and jobs from before this command are not
  // reported again.
  uint64_t shown = t.form1.rtfDruckerRevision;
  uint64_t told = t.jobs.latest(Job::kPrintJob).seq;
  const bool json = s.options().json;
  bool notSaved = false;  // a job did not reach its file whole
  const auto printJob = [&] {
    // With --json a job is its record; its text is in its capture file.
    if (!json && t.form1.rtfDruckerRevision != shown) {
      shown = t.form1.rtfDruckerRevision;
      // The unit's own bytes: raw into a pipe or file, made harmless for a terminal.
      const QByteArray utf8 = host::PlainTextFromWin1252(t.form1.rtfDrucker).toUtf8();
      std::string text = ForStream(s.out(), std::string_view(utf8.constData(), utf8.size()));
      if (!text.empty() && text.back() != '\n') text += '\n';
      s.write(s.out(), text);
    }
    const JobReport& job = t.jobs.latest(Job::kPrintJob);
    // seq marks a job already reported; a job still running is left until it ends, so each job is
    // reported exactly once after it finishes.
    if (job.seq == told || job.outcome == Outcome::kRunning) return;
    told = job.seq;
    const std::string file = s.whereIs(job.file);
    if (json) {
      const bool complete = job.outcome == Outcome::kDone;
      Emit(s, JsonLine("print_job")
                  .add("file", Text(file))
                  .add("bytes", int64_t(job.count))
                  .add("complete", complete)
                  .add("error",
                       complete ? std::nullopt : std::optional<QString>(Text(Utf8(job.why)))));
    }
    const std::string where = ForStream(s.err(), file);
    const std::string why = ForStream(s.err(), Utf8(job.why));
    const auto bytes = static_cast<long long>(job.count);
    if (job.outcome == Outcome::kDone) {
      std::fprintf(s.err(), "vu1ctl: print job saved to %s (%lld bytes)\n", where.c_str(), bytes);
    } else if (job.outcome == Outcome::kLineLost) {
      // Every byte that came is in the file; the unit may have had more to print.
      std::fprintf(s.err(),
                   "vu1ctl: print job cut off by the lost line, %s holds the %lld bytes "
                   "received: %s\n",
                   where.c_str(), bytes, why.c_str());
    } else {
      std::fprintf(s.err(), "vu1ctl: print job not saved completely to %s: %s\n", where.c_str(),
                   why.c_str());
      notSaved = true;
    }
    std::fflush(s.err());
  };
  // The predicate is never true, so the wait ends only through idleMs of silence, a lost line or
  // another ending that waitFor reports.
  const Wait w = s.waitFor([] { return false; }, s.options().idleMs, printJob);
  // A lost line has ended the job in hand with everything received.
  if (w == Wait::kLost) {
    printJob();
    return s.waitFailed(w, "print jobs");
  }
  // The job in hand ends now, as it would 2 s after its last byte, with what came without a CR.
  s.deliver(CaptureIdle);
  printJob();
  // A job whose bytes did not all reach the disk is no capture done; its reason is told above.
  return notSaved ? kExitPort : kExitDone;
}

// No wait follows delivery: the outcome is read straight from the report, and on success the bytes
// sent since the traffic mark are printed in hex.
int Service(Session& s, void (*handler)(Tool&), const std::string& what) {
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  // The mark is taken before delivery so bytesSince covers only this command's bytes.
  const TrafficMark from = s.traffic().mark();
  const JobReport& sent = DeliverJob(s, handler, Job::kServiceCommand);
  if (sent.outcome == Outcome::kPortError) return s.fail(kExitPort, "not sent: " + Utf8(sent.why));
  if (sent.outcome != Outcome::kDone) return s.jobFailed(sent, what);
  Print(s, what + ": sent " + HexText(s.traffic().bytesSince(from, Direction::kSent)));
  return kExitDone;
}

// Checks the password before the unit is searched, opens the port as the external PC window does,
// runs Get Result with a progress bar and prints the file name or JSON records.
int Result(Session& s) {
  Tool& t = s.tool();
  // The location texts of --json's records, before anything is asked or sent.
  if (s.options().json) {
    if (const int rc = LoadLocationsForRecords(s)) return rc;
  }
  {
    // The password lives only in this block: wiped, and the process dumpable again, before the
    // unit is asked for anything.
    host::Secret typed;
    host::PasswordRead how = host::PasswordRead::kInterrupted;
    {
      // Scoped to the read alone, so the Windows behaviour of ending on Ctrl+C applies only while
      // standard input blocks.
      const BlockingRead reading(s.err(), "interrupted while reading the password; nothing sent");
      how = host::ReadPassword(STDIN_FILENO, s.interruptFd(), s.err(),
                               "Password of the external PC window: ", &typed);
    }
    if (how == host::PasswordRead::kInterrupted) {
      return s.fail(host::kExitInterrupted, "interrupted while reading the password; nothing sent");
    }
    if (how != host::PasswordRead::kRead) {
      return s.fail(kExitUsage, std::string(host::PasswordReadText(how)) + "; nothing sent");
    }
    const host::StoredPassword password;
    // The stored password is reachable through passwordCheck only while the handlers run; the
    // pointer is cleared before password leaves scope.
    t.passwordCheck = &password;
    s.deliver([&typed](Tool& tool) {
      // The typed text goes into the password field and then the button is clicked, in the order
      // the window's controls would do it.
      txtPasswort_Change(tool, typed.view());
      btPassword_Click(tool);
    });
    t.passwordCheck = nullptr;
  }
  // A store that cannot be read is a file error, not a wrong password: the operator must repair
  // the settings file, and no password would do until then.
  if (t.form2.verdict == PasswordCheck::Verdict::kCannotCheck) {
    return s.fail(kExitPort, "the password cannot be checked: " + Utf8(s.op().lastDetail()) +
                                 "; nothing sent");
  }
  if (t.form2.verdict != PasswordCheck::Verdict::kRight) {
    return s.fail(kExitUsage, "wrong password; nothing sent");
  }

  int port = 0;
  std::string model;
  // Called with false, unlike Connect, before the port is opened through the external PC window's
  // menu handler.
  if (const int rc = s.findUnit(false, &port, &model)) return rc;
  s.deliver([port](Tool& tool) { Form3_mnuCom_Click(tool, port); });
  // The port open is not waited for; its outcome is read from the kPortOpen report straight after
  // delivery.
  const JobReport& opened = t.jobs.latest(Job::kPortOpen);
  if (opened.outcome != Outcome::kDone) {
    return s.fail(kExitPort, "cannot open COM" + std::to_string(port) + ": " + Utf8(opened.why));
  }
  const JobReport& result = DeliverJob(s, btGetResult_Click, Job::kGetResult);
  Progress bar(s.err(), s.errIsTerminal(), "results");
  const int rc = WaitForJob(s, Job::kGetResult, "Get Result",
                            [&] { bar.show(int(result.count), int(result.total)); });
  bar.done();
  if (rc != kExitDone) return rc;
  if (result.outcome == Outcome::kFileError) {
    return s.fail(kExitPort, "the result file was not written: " + Utf8(result.why));
  }
  if (result.outcome != Outcome::kDone) return s.jobFailed(result, "Get Result");
  const std::string file = s.whereIs(result.file);
  if (!s.options().json) {
    Print(s, file);
    return kExitDone;
  }
  TestResults results;
  // The clock is read after the job ends and handed to ReadBack along with the file.
  const DateTime written = t.clock.now();
  if (const int rc = ReadBack(s, result.file, &written, &results)) return rc;
  Emit(s, JsonLine("result").add("file", Text(file)));
  // An empty OverviewView is used here, since --faults is not read by this command.
  EmitAddresses(s, results, {});
  return kExitDone;
}

// The commands, their forms and their help. The parser checks a command line against this
// table, --help lists it and RunCommand runs the form it names.
constexpr CommandForm kFind[] = {
    {nullptr, 0, 0, false, [](Session& s, const QString&) { return Find(s); }}};
// download takes zero or one file argument, upload exactly one, matching the help text below.
constexpr CommandForm kTexts[] = {{"download", 0, 1, true, TextsDownload},
                                  {"upload", 1, 1, false, TextsUpload}};
constexpr CommandForm kTestBook[] = {
    {nullptr, 0, 0, false, [](Session& s, const QString&) { return TestBook(s); }}};
constexpr CommandForm kCapture[] = {
    {nullptr, 0, 0, false, [](Session& s, const QString&) { return Capture(s); }}};
constexpr CommandForm kLight[] = {
    {"on", 0, 0, false,
     [](Session& s, const QString&) { return Service(s, cmdLichtOn_Click, "light on"); }},
    {"off", 0, 0, false,
     [](Session& s, const QString&) { return Service(s, cmdLichtOff_Click, "light off"); }}};
constexpr CommandForm kClock[] = {{nullptr, 0, 0, false, [](Session& s, const QString&) {
                                     return Service(s, cmdUhrzeit_Click, "clock");
                                   }}};
constexpr CommandForm kFactoryReset[] = {{nullptr, 0, 0, false, [](Session& s, const QString&) {
                                            return Service(s, SendFactorySettings, "factory reset");
                                          }}};
constexpr CommandForm kResult[] = {
    {nullptr, 0, 0, false, [](Session& s, const QString&) { return Result(s); }}};

constexpr CommandForm kInstallations[] = {
    {nullptr, 0, 0, false, [](Session& s, const QString&) { return ListInstallationsCommand(s); }}};
constexpr CommandForm kLog[] = {
    {nullptr, 0, 0, false, [](Session& s, const QString&) { return LogbookCommand(s); }}};

// The options each command accepts beyond the common ones; commands given {} take none of their
// own.
constexpr const char* kTestBookOptions[] = {"faults", "csv", "force", "texts"};
constexpr const char* kCaptureOptions[] = {"idle"};
constexpr const char* kFactoryResetOptions[] = {"yes"};
constexpr const char* kLogOptions[] = {"add"};

constexpr CommandHelp kFindHelp[] = {
    {"find", "search the ports for a unit; prints COMn, the device and TQ-1 or TQ-2"}};
constexpr CommandHelp kTextsHelp[] = {
    {"texts download [FILE]",
     "fetch the location texts into VU1_Orte.txt in the data folder and,\n"
     "with FILE, save them as a location text file to FILE"},
    {"texts upload FILE",
     "send the location text file FILE to the unit (- reads it from\nstandard input)"}};
constexpr CommandHelp kTestBookHelp[] = {
    {"testbook [--faults] [--csv FILE] [--texts FILE] [--force]",
     "fetch a test book entry; writes the entry file in the data folder\n"
     "(only the addresses with a fault with --faults) and prints its name;\n"
     "--csv FILE also writes the entry as CSV to FILE, its locations from\n"
     "the location text file --texts FILE, else from VU1_Orte.txt in the\n"
     "data folder when there is one. An entry file of that name holding\n"
     "something else (the other view, another entry of the same minute)\n"
     "is kept (exit 3) unless --force replaces it"}};
constexpr CommandHelp kCaptureHelp[] = {
    {"capture [--idle S]",
     "capture print jobs to the capture file and standard output until\n"
     "interrupted, or until S seconds pass without a byte"}};
constexpr CommandHelp kLightHelp[] = {{"light on|off", "switch the emergency lighting on or off"}};
constexpr CommandHelp kClockHelp[] = {{"clock", "set the unit's clock to this PC's date and time"}};
constexpr CommandHelp kFactoryResetHelp[] = {
    {"factory-reset --yes", "return the unit to its factory settings (refused without --yes)"}};
constexpr CommandHelp kResultHelp[] = {
    {"result",
     "the external PC mode's Get Result: asks for the password (no echo\n"
     "on a terminal, one line of at most 1024 bytes from standard input\n"
     "otherwise) and writes\n"
     "VU1_Result.txt in the data folder"}};

constexpr CommandHelp kInstallationsHelp[] = {
    {"anlagen",
     "list the installations in the data folder: name, last visit, last\n"
     "test and the faults found then"}};
constexpr CommandHelp kLogHelp[] = {
    {"log --anlage NAME [--add TEXT]",
     "print the installation's logbook, or add TEXT to it as a note"}};

// Besides forms, options and help, an entry can name an option that must be present and the
// message printed when it is missing: factory-reset needs --yes and log needs --anlage.
constexpr Command kCommands[] = {
    {"find", kFind, {}, true, nullptr, nullptr, kFindHelp},
    {"texts", kTexts, {}, false, nullptr, nullptr, kTextsHelp},
    {"testbook", kTestBook, kTestBookOptions, true, nullptr, nullptr, kTestBookHelp},
    {"capture", kCapture, kCaptureOptions, true, nullptr, nullptr, kCaptureHelp},
    {"light", kLight, {}, false, nullptr, nullptr, kLightHelp},
    {"clock", kClock, {}, false, nullptr, nullptr, kClockHelp},
    {"factory-reset", kFactoryReset, kFactoryResetOptions, false, "yes",
     "factory-reset refused: it returns the unit to its factory settings; add --yes to do it",
     kFactoryResetHelp},
    {"result", kResult, {}, true, nullptr, nullptr, kResultHelp},
    {"anlagen", kInstallations, {}, false, nullptr, nullptr, kInstallationsHelp},
    {"log", kLog, kLogOptions, false, "anlage", "log needs the installation: add --anlage NAME",
     kLogHelp},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const Command> Commands() { return kCommands; }

int RunCommand(Session& s) {
  // The first word is the command name and the rest are its arguments.
  const QStringList& c = s.options().command;
  const QStringList args = c.mid(1);
  const Command* command = FindCommand(c.front());
  // FindCommand gives null for an unknown name and MatchForm gives null when the arguments fit
  // none of the command's forms.
  const CommandForm* form = command ? MatchForm(*command, args) : nullptr;
  // The parser has refused every other command line.
  if (!form) return s.fail(kExitUsage, "unknown command " + c.front().toStdString());
  // FileArgument picks the form's file argument from args and hands it to the form's run function;
  // forms without one ignore it.
  return form->run(s, FileArgument(*form, args));
}

}  // namespace vu1::cli
