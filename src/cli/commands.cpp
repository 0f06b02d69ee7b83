#include "cli/commands.h"

#include <unistd.h>

#include <QFileInfo>
#include <string>

#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "extpc/access.h"
#include "extpc/ext_pc_commands.h"
#include "extpc/result_file.h"
#include "host/password_store.h"
#include "host/qt_path.h"
#include "host/qt_text.h"
#include "host/secret.h"
#include "host/set_password.h"
#include "monitor/traffic_record.h"
#include "platform/win1252.h"
#include "printer/printer_emulator.h"
#include "report/csv_report.h"
#include "report/overview.h"
#include "report/result_reader.h"
#include "service/service_commands.h"
#include "testbook/book_download.h"
#include "testbook/view_options.h"
#include "texts/location_files.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::cli {

namespace {

using Wait = Session::Wait;

void Print(Session& s, const std::string& line) {
  std::fprintf(s.out(), "%s\n", ForStream(s.out(), line).c_str());
  std::fflush(s.out());
}

// A path named on the command line, made absolute and kept as it stands (never through
// Windows-1252); nothing when no file system could hold it as a name.
std::optional<OperatorPath> ChosenPath(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return host::ToOperatorPath(QFileInfo(path).absoluteFilePath());
}

// The exit code and message for a path argument that names no file.
int NoFileName(Session& s, const QString& path) {
  return s.fail(kExitUsage, "\"" + path.toStdString() + "\" cannot be a file name");
}

std::string Utf8(const std::string& win1252) { return Win1252ToUtf8(win1252); }

// The bytes recorded as sent from sequence number from on, in hex ("03 21 04").
std::string SentSince(const TrafficRecord& record, uint64_t from) {
  uint64_t missed = 0;
  std::string hex;
  for (const TrafficEntry* e : record.since(from, &missed)) {
    if (e->dir != Direction::kSent) continue;
    for (char c : e->bytes()) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(c);
      if (!hex.empty()) hex += ' ';
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
  }
  return hex;
}

// Runs handler as its control does; kExitDone when every byte it wrote went out, else the exit
// code after printing why.
int DeliverWrites(Session& s, void (*handler)(Tool&)) {
  const uint64_t failures = s.tool().g.writeFailures;
  s.deliver(handler);
  if (s.tool().g.writeFailures == failures) return kExitDone;
  return s.fail(kExitPort, "not sent: " + Utf8(s.tool().g.writeError));
}

int Connect(Session& s, int* port) {
  std::string model;
  return s.findUnit(true, port, &model);
}

int Find(Session& s) {
  int port = 0;
  std::string model;
  if (const int rc = s.findUnit(true, &port, &model)) return rc;
  Print(s, "COM" + std::to_string(port) + " " + Utf8(s.tool().port.deviceName(port)) + " " + model);
  return kExitDone;
}

int TextsDownload(Session& s, const QString& file) {
  Tool& t = s.tool();
  const std::optional<OperatorPath> target = ChosenPath(file);
  if (!file.isEmpty() && !target) return NoFileName(s, file);
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  s.deliver(cmdUploadOrtstexte_Click);
  const std::string downloadFile = s.whereIs(kDownloadFile);
  if (!t.files.isOpen(t.g.outFileNo)) {
    return s.fail(kExitPort, "cannot create " + downloadFile + ": " + Utf8(t.g.downloadFileWhy));
  }
  Progress bar(s.err(), s.errIsTerminal(), "location texts");
  const Wait w =
      s.waitFor([&] { return t.g.receiveMode == mode::kIdle && !t.files.isOpen(t.g.outFileNo); },
                s.options().timeoutMs,
                [&] { bar.show(t.form1.STprogressBar1.value, t.form1.STprogressBar1.max); });
  bar.done();
  if (w != Wait::kDone) return s.waitFailed(w, "the location text download");
  if (t.g.downloadFileFailed) {
    return s.fail(kExitPort,
                  "not every record reached " + downloadFile + ": " + Utf8(t.g.downloadFileWhy));
  }
  const int count = t.g.transferAddress - 1;
  Print(s, std::to_string(count) + " location texts downloaded to " + downloadFile);
  if (!target) return kExitDone;

  // "Ortstexte speichern" with the file named on the command line.
  s.op().setSavePath(*target);
  s.op().setAllowReplace(true);
  s.deliver(mnuSave_Click);
  if (t.g.textsFileFailed) {
    return s.fail(kExitPort, "cannot write " + target->utf8() + ": " + Utf8(t.g.textsFileWhy));
  }
  Print(s, "location text file " + target->utf8());
  return kExitDone;
}

int TextsUpload(Session& s, const QString& file) {
  Tool& t = s.tool();
  const std::optional<OperatorPath> source = ChosenPath(file);
  if (!source) return NoFileName(s, file);
  // "Ortstexte laden" with the file named on the command line, before anything is sent.
  s.op().setOpenPath(*source);
  s.deliver(mnuOpen_Click);
  if (t.g.textsFileFailed) {
    return s.fail(kExitPort, "cannot read " + source->utf8() + ": " + Utf8(t.g.textsFileWhy));
  }
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  if (const int rc = DeliverWrites(s, cmdSendOrts_Click)) return rc;
  Progress bar(s.err(), s.errIsTerminal(), "location texts");
  const Wait w = s.waitFor(
      [&] { return t.g.uploadLastSent && t.g.uploadCount >= kAddressCount; }, s.options().timeoutMs,
      [&] { bar.show(t.form1.STprogressBar1.value, t.form1.STprogressBar1.max); });
  bar.done();
  if (w != Wait::kDone) return s.waitFailed(w, "the location text upload");
  Print(s, std::to_string(t.g.uploadCount) + " location texts uploaded from " + source->utf8());
  return kExitDone;
}

// testbook --csv FILE: the entry file just written, joined with the location text table as the
// window "\xDCbersicht" joins it, as the overview's CSV (only the faults with --faults).
int WriteEntryCsv(Session& s, const OperatorPath& csvPath) {
  Tool& t = s.tool();
  const std::string& entryFile = t.g.testBook.result.file;
  std::string content;
  Status st = ReadWholeFile(t.files, entryFile, &content);
  if (!st.ok()) return s.fail(kExitPort, "cannot read the entry file: " + Utf8(st.message()));
  std::string why;
  const std::optional<TestResults> results = ParseEntryFile(content, &why);
  if (!results) {
    return s.fail(kExitUnit, "the entry file holds no test results: " + Utf8(why));
  }
  OverviewView view;
  view.faultsOnly = s.options().faults;
  const std::string csv =
      CsvReport(JoinOverview(*results, LocationTexts(t.form1.MSFlexGrid1)), view);
  st = t.files.saveReplacing(csvPath, csv);
  if (!st.ok()) {
    return s.fail(kExitPort, "cannot write " + csvPath.utf8() + ": " + Utf8(st.message()));
  }
  Print(s, csvPath.utf8());
  return kExitDone;
}

int TestBook(Session& s) {
  Tool& t = s.tool();
  const QString& csv = s.options().csv;
  const std::optional<OperatorPath> csvPath = ChosenPath(csv);
  if (!csv.isEmpty() && !csvPath) return NoFileName(s, csv);
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  s.deliver(s.options().faults ? Option2_Click : Option1_Click);
  // The overwrite question before an entry file of the same name is replaced: OK with --force.
  s.op().setAllowReplace(s.options().force);
  s.deliver(cmdDownloadTestBook_Click);
  const Wait w = s.waitFor(
      [&] {
        return t.g.receiveMode != mode::kTestBookHeader && t.g.receiveMode != mode::kTestBookEntry;
      },
      s.options().timeoutMs);
  if (w != Wait::kDone) return s.waitFailed(w, "the test book request");
  const TestBookResult& result = t.g.testBook.result;
  switch (result.outcome) {
    case TestBookOutcome::kWritten:
      break;
    case TestBookOutcome::kKeptExisting:
      return s.fail(kExitPort, s.whereIs(result.file) +
                                   " holds another entry or view; kept it, nothing written "
                                   "(--force replaces it)");
    case TestBookOutcome::kFileError:
      return s.fail(kExitPort, "the entry file was not written: " + Utf8(result.why));
    case TestBookOutcome::kRefused:
    case TestBookOutcome::kAbandoned:
    case TestBookOutcome::kNone:
      return s.fail(kExitUnit, "the unit's answer is no test book entry: " + Utf8(result.why));
  }
  Print(s, s.whereIs(result.file));
  if (csvPath) return WriteEntryCsv(s, *csvPath);
  return kExitDone;
}

int Capture(Session& s) {
  Tool& t = s.tool();
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  s.deliver(cmdPortOpen_Click);
  std::fprintf(s.err(), "vu1ctl: capturing print jobs on COM%d; Ctrl+C ends\n", port);
  std::fflush(s.err());
  uint64_t shown = t.form1.rtfDruckerRevision;
  const auto printJob = [&] {
    if (t.form1.rtfDruckerRevision == shown) return;
    shown = t.form1.rtfDruckerRevision;
    // The unit's own bytes: raw into a pipe or file, made harmless for a terminal.
    const QByteArray utf8 = host::PlainTextFromWin1252(t.form1.rtfDrucker).toUtf8();
    const std::string text = ForStream(s.out(), std::string_view(utf8.constData(), utf8.size()));
    std::fwrite(text.data(), 1, text.size(), s.out());
    if (!text.empty() && text.back() != '\n') std::fputc('\n', s.out());
    std::fflush(s.out());
    std::fprintf(s.err(), "vu1ctl: print job saved to %s\n",
                 s.whereIs(t.g.captureFileName).c_str());
    std::fflush(s.err());
  };
  const Wait w = s.waitFor([] { return false; }, s.options().idleMs, printJob);
  if (w == Wait::kLost) return s.waitFailed(w, "print jobs");
  // The job in hand ends now, as it would 2 s after its last line.
  if (t.g.captureOpen) s.deliver(CaptureIdle);
  printJob();
  return kExitDone;
}

int Service(Session& s, void (*handler)(Tool&), const std::string& what) {
  int port = 0;
  if (const int rc = Connect(s, &port)) return rc;
  const uint64_t from = s.traffic().nextSeq();
  if (const int rc = DeliverWrites(s, handler)) return rc;
  Print(s, what + ": sent " + SentSince(s.traffic(), from));
  return kExitDone;
}

int Result(Session& s) {
  Tool& t = s.tool();
  {
    // The password lives only in this block: wiped, and the process dumpable again, before the
    // unit is asked for anything.
    host::Secret typed;
    const host::PasswordRead how = host::ReadPassword(
        STDIN_FILENO, s.interruptFd(), s.err(), "Password of the external PC window: ", &typed);
    if (how == host::PasswordRead::kInterrupted) {
      return s.fail(host::kExitInterrupted, "interrupted while reading the password; nothing sent");
    }
    if (how != host::PasswordRead::kRead) {
      return s.fail(kExitUsage, std::string(host::PasswordReadText(how)) + "; nothing sent");
    }
    const host::StoredPassword password;
    t.passwordCheck = &password;
    s.deliver([&typed](Tool& tool) {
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
  if (const int rc = s.findUnit(false, &port, &model)) return rc;
  s.deliver([port](Tool& tool) { Form3_mnuCom_Click(tool, port); });
  if (!t.g.extPortOpen) {
    return s.fail(kExitPort,
                  "cannot open COM" + std::to_string(port) + ": " + Utf8(s.op().lastDetail()));
  }
  const uint64_t shown = t.form3.rtfVU1Revision;
  s.deliver(btGetResult_Click);
  Progress bar(s.err(), s.errIsTerminal(), "results");
  const Wait w = s.waitFor([&] { return t.g.receiveMode != mode::kExtResult; },
                           s.options().timeoutMs, [&] { bar.show(t.g.rxIndex, kResultCount); });
  bar.done();
  if (w != Wait::kDone) return s.waitFailed(w, "Get Result");
  if (t.form3.rtfVU1Revision == shown) {
    return s.fail(kExitPort, "the result file was not written: " + Utf8(t.g.resultFileError));
  }
  Print(s, s.whereIs(kResultFile));
  return kExitDone;
}

}  // namespace

int RunCommand(Session& s) {
  const QStringList& c = s.options().command;
  const QString& name = c.front();
  if (name == QLatin1String("find")) return Find(s);
  if (name == QLatin1String("texts")) {
    if (c[1] == QLatin1String("upload")) return TextsUpload(s, c[2]);
    return TextsDownload(s, c.size() > 2 ? c[2] : QString());
  }
  if (name == QLatin1String("testbook")) return TestBook(s);
  if (name == QLatin1String("capture")) return Capture(s);
  if (name == QLatin1String("light")) {
    return c[1] == QLatin1String("on") ? Service(s, cmdLichtOn_Click, "light on")
                                       : Service(s, cmdLichtOff_Click, "light off");
  }
  if (name == QLatin1String("clock")) return Service(s, cmdUhrzeit_Click, "clock");
  if (name == QLatin1String("factory-reset")) {
    return Service(s, cmdWerseinstellungen_Click, "factory reset");
  }
  if (name == QLatin1String("result")) return Result(s);
  return s.fail(kExitUsage, "unknown command " + name.toStdString());
}

}  // namespace vu1::cli
