#include "printer/printer_emulator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/save_after_asking.h"

namespace vu1 {

namespace {

constexpr int kPrintJobPauseMs = 2000;

// Room read in front of a print job's tail, for the line that says where the whole job is.
constexpr size_t kShortenedLineRoom = 512;

// Shows a print job of more than kShownCaptureBytes by its end: a line that says where the whole
// job is, then the last lines, whole, that fit. text is kShortenedLineRoom bytes of room and then
// the tail; the line takes the place of the room and the cut first line in the same buffer, since
// a second copy of megabytes would stall the window.
void ShortenCapture(Tool& t, std::string& text, uint64_t fileBytes) {
  const size_t lineEnd = text.find('\n', kShortenedLineRoom);
  const std::string line =
      "Gek\xFCrzt: hier steht nur das Ende des Ausdrucks. Der ganze Ausdruck (" +
      std::to_string(fileBytes) + " Bytes) steht in " + t.files.whereIs(t.g.captureFileName) +
      "\r\n";
  text.replace(0, lineEnd == std::string::npos ? text.size() : lineEnd + 1, line);
}

void ArmTimeOut(Tool& t) {
  t.timers.setEnabled(TimerId::TimeOut, false);
  t.timers.setInterval(TimerId::TimeOut, kPrintJobPauseMs);
  t.timers.setEnabled(TimerId::TimeOut, true);
}

// The name of a new print job's capture file: name, unless the job before created a file under
// it (two jobs in one second), then name with "_2", "_3", ... before ".txt", so that no job
// replaces the file of the one before it. A name that could not be created is tried again as it
// is, so that a refusal (a link planted there) stays one.
std::string NextCaptureName(const std::string& name, const std::string& last) {
  const std::string stem = name.substr(0, name.size() - 4) + "_";
  if (last == name) return stem + "2.txt";
  if (!last.starts_with(stem) || !last.ends_with(".txt")) return name;
  const std::string number = last.substr(stem.size(), last.size() - stem.size() - 4);
  if (number.empty() || number.size() > 6 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return name;
  }
  return stem + std::to_string(std::stoi(number) + 1) + ".txt";
}

// Creates the capture file of a new print job; false when it cannot be created.
bool OpenCaptureFile(Tool& t) {
  GlobalState& g = t.g;
  g.captureFileNo = t.files.freeFile();
  g.captureFileName = NextCaptureName(CaptureFileName(t.clock.now()), g.lastCaptureCreated);
  const Status s = t.files.create(g.captureFileNo, g.captureFileName);
  if (!s.ok()) {
    t.form1.lblStatus = " Datei " + g.captureFileName + " kann nicht angelegt werden ";
    t.log.line("capture file not created: " + s.message());
    g.captureFileNo = 0;
    EndJob(t, {.job = Job::kPrintJob,
               .outcome = Outcome::kFileError,
               .file = g.captureFileName,
               .why = s.message()});
    return false;
  }
  g.captureOpen = true;
  g.lastCaptureCreated = g.captureFileName;
  StartJob(t, {.job = Job::kPrintJob, .port = t.port.selectedPort(), .file = g.captureFileName});
  return true;
}

// Writes printerLine to the capture file, creating the file for the first line of a print job,
// and empties it. Without a capture file (it could not be created) the line is gone; the
// failure has been reported.
void PutCaptureLine(Tool& t) {
  GlobalState& g = t.g;
  const bool open = g.captureOpen || OpenCaptureFile(t);
  if (open) {
    const Status s = t.files.writeLine(g.captureFileNo, g.printerLine);
    if (s.ok()) {
      // The line and its CR LF.
      const int64_t bytes = int64_t(g.printerLine.size()) + 2;
      JobProgress(t, Job::kPrintJob, t.jobs.latest(Job::kPrintJob).count + bytes);
    } else {
      CaptureNotWritten(t, s);
    }
  }
  g.printerLine.clear();
}

// Shows the capture file of the job that just ended in rtfDrucker (its last kShownCaptureBytes,
// under a line that says where the whole job is, when it is longer).
void ShowCapture(Tool& t) {
  GlobalState& g = t.g;
  g.auxFileNo = t.files.freeFile();
  std::string text(kShortenedLineRoom, ' ');
  uint64_t fileBytes = 0;
  Status s = t.files.openRead(g.auxFileNo, g.captureFileName);
  if (s.ok()) s = t.files.readTail(g.auxFileNo, kShownCaptureBytes, text, fileBytes);
  t.files.close(g.auxFileNo);
  if (!s.ok()) {
    t.form1.lblStatus = " Datei " + g.captureFileName + " kann nicht gelesen werden ";
    t.log.line("capture file not shown: " + s.message());
    return;
  }
  if (fileBytes > kShownCaptureBytes) {
    ShortenCapture(t, text, fileBytes);
  } else {
    text.erase(0, kShortenedLineRoom);
  }
  t.form1.setRtfDrucker(std::move(text));
}

}  // namespace

void CaptureNotWritten(Tool& t, const Status& s) {
  t.form1.lblStatus = " Datei " + t.g.captureFileName + " unvollst\xE4ndig geschrieben ";
  t.log.line("capture line not written: " + s.message());
  if (!t.jobs.running(Job::kPrintJob)) return;
  JobReport r = t.jobs.latest(Job::kPrintJob);
  r.outcome = Outcome::kFileError;
  r.why = s.message();
  EndJob(t, std::move(r));
}

std::string CaptureFileName(const DateTime& s) {
  char name[64];
  std::snprintf(name, sizeof name, "C:\\VU1_Emulator_%04d.%02d.%02d_%02d.%02d.%02d.txt", s.year,
                s.month, s.day, s.hour, s.minute, s.second);
  return name;
}

void PrinterCharReceived(Tool& t) {
  GlobalState& g = t.g;
  if (g.inputString == "\r") {
    WriteCaptureLine(t);
    g.rxIndex = 0;
    return;
  }
  if (g.rxIndex < INT32_MAX) ++g.rxIndex;  // a line without end must not overflow the count
  // A line without end goes to the file in pieces; the piece is written like a line, so a job
  // that begins with one keeps it.
  if (g.printerLine.size() >= kPrinterLineBytes) PutCaptureLine(t);
  g.printerLine += g.inputString;
  // The job lasts while the unit sends, a line or a part of one: the pause that ends it counts
  // from the last byte, and its end writes what came without a CR.
  ArmTimeOut(t);
}

void PrinterBytesReceived(Tool& t, std::string_view bytes) {
  GlobalState& g = t.g;
  g.inputString.assign(1, bytes.back());
  while (!bytes.empty()) {
    const size_t cr = bytes.find('\r');
    std::string_view text = bytes.substr(0, cr);
    const int64_t counted = int64_t(g.rxIndex) + int64_t(text.size());
    g.rxIndex = int32_t(std::min<int64_t>(counted, INT32_MAX));
    // Pieces of a line without end are cut where the byte-by-byte path cuts them.
    while (!text.empty()) {
      if (g.printerLine.size() >= kPrinterLineBytes) PutCaptureLine(t);
      const size_t n = std::min(text.size(), kPrinterLineBytes - g.printerLine.size());
      g.printerLine.append(text.substr(0, n));
      text.remove_prefix(n);
    }
    if (cr == std::string_view::npos) break;
    PutCaptureLine(t);
    g.rxIndex = 0;
    bytes.remove_prefix(cr + 1);
  }
  // The 2000 ms restart once, after the chunk's last byte: one reading of the clock instead of
  // one per line, for the same time within the chunk.
  ArmTimeOut(t);
}

void WriteCaptureLine(Tool& t) {
  PutCaptureLine(t);
  ArmTimeOut(t);
}

void EndPrintJob(Tool& t, Outcome outcome, const std::string& why) {
  GlobalState& g = t.g;
  t.timers.setEnabled(TimerId::TimeOut, false);
  if (!g.printerLine.empty()) {
    // A lone LF right after a CR (the line's count is 1 only then, as long as the emulator
    // counts in rxIndex) is the rest of that CR LF, whose line the file has ended already;
    // anything else the unit sent without its CR is the job's last line.
    const bool restOfCrLf =
        g.printerLine == "\n" && g.receiveMode == mode::kPrinter && g.rxIndex == 1;
    if (!restOfCrLf) PutCaptureLine(t);
    g.printerLine.clear();
    if (g.receiveMode == mode::kPrinter) g.rxIndex = 0;
  }
  if (g.captureFileNo == 0) {
    g.captureOpen = false;
    return;
  }
  // Everything written reaches the system before the job says how it ended: a full disk shows
  // here, not silently when the file is closed.
  if (const Status s = t.files.flush(); !s.ok()) CaptureNotWritten(t, s);
  t.files.close(g.captureFileNo);
  g.captureFileNo = 0;
  g.captureOpen = false;
  if (t.jobs.running(Job::kPrintJob)) {
    JobReport r = t.jobs.latest(Job::kPrintJob);
    r.outcome = outcome;
    r.why = why;
    EndJob(t, std::move(r));
  }
  ShowCapture(t);
}

void CaptureIdle(Tool& t) { EndPrintJob(t, Outcome::kDone, {}); }

void RestartCapture(Tool& t) { EndPrintJob(t, Outcome::kDone, {}); }

void cmdPortOpen_Click(Tool& t) {
  t.g.receiveMode = mode::kPrinter;
  RestartCapture(t);
}

void SavePrinterText(Tool& t) {
  GlobalState& g = t.g;
  g.saveFileNo = t.files.freeFile();
  FileDialogSpec spec;
  spec.title = "Adressen speichern";
  spec.filter = "*.txt";
  spec.defaultExt = "txt";
  spec.initialDir = "c:\\";
  spec.fileName = "*.txt";
  const std::optional<OperatorPath> path = t.op.showSave(spec);
  if (!path) return;
  const Status s = SaveAfterAsking(t.files, t.op, *path, kAppTitle, [&] {
    const DateTime now = t.clock.now();
    std::string content;
    content.reserve(t.form1.rtfDrucker.size() + 256);
    // The file's heading is Windows-1252 like all of it: a character of the name it cannot hold
    // shows as "?" there, while the file itself is written under the name as chosen.
    content += "% File  : " + path->display() + "\r\n";
    content += "% Datum : " + t.clock.shortDateText(now) + "\r\n";
    content += "% Zeit  : " + t.clock.timeText(now) + "\r\n";
    content += "%\r\n";
    content += t.form1.rtfDrucker;
    content += "\r\n";
    return content;
  });
  if (!s.ok() && s.kind() != Status::Kind::kCancelled) {
    t.form1.lblStatus = " Druckertext nicht gespeichert ";
    t.log.line("printer text not saved: " + s.message());
  }
  EndSave(t, Job::kPrinterTextSave, *path, s);
}

}  // namespace vu1
