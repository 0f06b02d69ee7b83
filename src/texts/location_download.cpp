#include <algorithm>
#include <cstdio>
#include <string>

#include "app/wire.h"
#include "link/commands.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1 {

namespace {

// Names tried for the fresh file before the download gives up on a file: one per second of the
// same start is plenty, and a folder full of planted names must not hold the download up.
constexpr int kFreshNameTries = 20;

void StartProgress(ProgressBar& bar) {
  bar.value = 0;
  bar.max = kAddressCount;
}

// The fresh file could not be created or written: the table still fills, the log says why and
// the download file is not replaced.
void DownloadFileFailed(Tool& t, const Status& s) {
  if (t.g.downloadFileFailed) return;
  t.log.line("location text download file: " + s.message());
  t.g.downloadFileFailed = true;
  t.g.downloadFileWhy = s.message();
}

// The number goes back to 0, so that a file opened later under it is never taken for this one.
void CloseFreshFile(Tool& t) {
  if (t.g.downloadFileNo != 0) t.files.close(t.g.downloadFileNo);
  t.g.downloadFileNo = 0;
}

// Creates the fresh file under the first free incomplete name and names it in the job's report,
// so that whatever ends the job (a lost line, the no-answer bound) tells where the records are.
void CreateFreshFile(Tool& t) {
  GlobalState& g = t.g;
  Status s = Status::Ok();
  for (int n = 1; n <= kFreshNameTries; ++n) {
    g.downloadFileNo = t.files.freeFile();
    const std::string name = IncompleteDownloadName(g.downloadStarted, n);
    s = t.files.createNew(g.downloadFileNo, name);
    if (s.ok()) {
      g.downloadPartFile = name;
      JobReport r = t.jobs.latest(Job::kTextsDownload);
      r.file = name;
      t.jobs.report(std::move(r));
      return;
    }
    if (s.kind() != Status::Kind::kBusy) break;
  }
  g.downloadFileNo = 0;
  DownloadFileFailed(t, s);
}

void WriteRecord(Tool& t) {
  GlobalState& g = t.g;
  if (g.downloadFileFailed) return;
  if (g.downloadFileNo == 0) CreateFreshFile(t);
  if (g.downloadFileFailed) return;
  const Status s = t.files.writeLine(g.downloadFileNo, " " + g.downloadRecord);
  if (!s.ok()) DownloadFileFailed(t, s);
}

void StoreDownloadRecord(Tool& t) {
  GlobalState& g = t.g;
  g.downloadCharCount = 0;
  g.receiveMode = mode::kIdle;
  if (g.downloadUnderWay && t.jobs.running(Job::kTextsDownload)) {
    ++g.downloadRecords;
    // The file holds the table's 999 addresses, so that the tool can load it again; what the
    // unit sends beyond them has no row.
    if (g.downloadRecords <= kAddressCount) {
      WriteRecord(t);
      if (IsLongLocationText(g.downloadRecord)) ++g.downloadLongTexts;
    } else if (g.downloadRecords == kAddressCount + 1) {
      t.log.line("location text records beyond address 999 are not kept");
    }
    JobProgress(t, Job::kTextsDownload, std::min<int32_t>(g.downloadRecords, kAddressCount),
                g.downloadLongTexts);
  } else {
    // The download's job has ended (line lost, no answer): its file keeps what arrived until
    // then, and what comes later only reaches the table.
    CloseFreshFile(t);
  }
  ++t.form1.STprogressBar1.value;
  SetLocationText(t, g.transferAddress, g.downloadRecord);
  // A download the unit never ends must not leave a typed text to go over the new one.
  if (g.transferAddress == t.form1.MSFlexGrid1.row) ShowInEditor(t, CurrentLocationText(t));
  if (g.transferAddress <= kAddressCount) ++g.transferAddress;
  g.downloadRecord.clear();
}

// "143 von 999 Ortstexten"
std::string HowMany(int32_t records) {
  return std::to_string(std::min<int32_t>(records, kAddressCount)) + " von " +
         std::to_string(kAddressCount) + " Ortstexten";
}

}  // namespace

std::string IncompleteDownloadName(const DateTime& s, int n) {
  char name[96];
  std::snprintf(name, sizeof name, "c:\\VU1_Orte_unvollstaendig_%04d.%02d.%02d_%02d.%02d.%02d",
                s.year, s.month, s.day, s.hour, s.minute, s.second);
  std::string result = name;
  if (n > 1) result += "_" + std::to_string(n);
  return result + ".txt";
}

void cmdUploadOrtstexte_Click(Tool& t) {
  GlobalState& g = t.g;
  AbandonLocationDownload(t, "a new download was started");
  t.form1.lblStatus = "Ortstexte Download gestartet ";
  g.transferAddress = 1;
  g.downloadUnderWay = true;
  g.downloadRecords = 0;
  g.downloadLongTexts = 0;
  g.downloadFileNo = 0;
  g.downloadPartFile.clear();
  g.downloadStarted = t.clock.now();
  g.downloadFileFailed = false;
  g.downloadFileWhy.clear();
  g.downloadRecord.clear();
  StartJob(t, {.job = Job::kTextsDownload, .total = kAddressCount, .port = t.port.selectedPort()});
  DropStaleInput(t);
  WritePort(t, std::string_view(&kTextsRequest, 1));
  g.downloadCharCount = 0;
  StartProgress(t.form1.STprogressBar1);
  g.receiveMode = mode::kLocationDownload;
}

void CollectLocationTextChar(Tool& t) {
  GlobalState& g = t.g;
  if (g.inputString != std::string_view(&kRecordEnd, 1)) {
    g.downloadRecord += g.inputString;
    ++g.downloadCharCount;
  } else {
    StoreDownloadRecord(t);
  }
  if (g.downloadCharCount == kMaxRecordChars) {
    // No CR after 33 characters: not a record. Its characters are dropped, so that they cannot
    // run into the next record.
    g.downloadCharCount = 0;
    g.receiveMode = mode::kIdle;
    g.downloadRecord.clear();
    t.log.line("location text record of 33 characters without CR dropped");
  }
}

void EndLocationDownload(Tool& t) {
  GlobalState& g = t.g;
  g.receiveMode = mode::kIdle;
  t.form1.STprogressBar1.value = t.form1.STprogressBar1.max;
  ShowInEditor(t, CurrentLocationText(t));
  if (!g.downloadUnderWay) {
    // An end code with no download requested: nothing was written.
    t.form1.lblStatus = "Ortstexte Download beendet ";
    return;
  }
  g.downloadUnderWay = false;
  const bool running = t.jobs.running(Job::kTextsDownload);
  const bool allArrived = running && g.downloadRecords >= kAddressCount;
  bool replaced = false;
  if (allArrived && !g.downloadFileFailed) {
    const Status s = t.files.closeReplacing(g.downloadFileNo, kDownloadFile);
    g.downloadFileNo = 0;
    if (s.ok()) {
      replaced = true;
    } else {
      DownloadFileFailed(t, s);
    }
  }
  CloseFreshFile(t);
  if (replaced) {
    t.form1.lblStatus = "Ortstexte Download beendet ";
  } else if (allArrived) {
    t.form1.lblStatus = "Ortstexte Download beendet, VU1_Orte.txt unver\xE4ndert: Dateifehler ";
  } else {
    t.form1.lblStatus = "Ortstexte Download unvollst\xE4ndig: " + HowMany(g.downloadRecords) +
                        ", VU1_Orte.txt unver\xE4ndert ";
    t.log.line(
        "location text download ended after " + std::to_string(g.downloadRecords) + " of " +
        std::to_string(kAddressCount) + " records; " + t.files.whereIs(kDownloadFile) + " kept" +
        (g.downloadPartFile.empty() ? std::string()
                                    : ", received in " + t.files.whereIs(g.downloadPartFile)));
  }
  if (!running) return;
  JobReport r = t.jobs.latest(Job::kTextsDownload);
  r.count = std::min<int32_t>(g.downloadRecords, kAddressCount);
  if (replaced) {
    r.outcome = Outcome::kDone;
    r.file = kDownloadFile;
    g.downloadPartFile.clear();
  } else if (allArrived) {
    r.outcome = Outcome::kFileError;
    r.why = g.downloadFileWhy;
  } else {
    r.outcome = Outcome::kRefused;
    r.why = "the unit ended the download after " + std::to_string(g.downloadRecords) + " of " +
            std::to_string(kAddressCount) + " records";
    if (g.downloadFileFailed) r.why += "; " + g.downloadFileWhy;
  }
  EndJob(t, std::move(r));
}

void AbandonLocationDownload(Tool& t, const std::string& why) {
  GlobalState& g = t.g;
  CloseFreshFile(t);
  if (!g.downloadUnderWay) return;
  g.downloadUnderWay = false;
  if (!t.jobs.running(Job::kTextsDownload)) return;
  JobReport r = t.jobs.latest(Job::kTextsDownload);
  r.outcome = Outcome::kCancelled;
  r.why = why;
  t.log.line("location text download cancelled: " + why);
  EndJob(t, std::move(r));
}

void SettleLocationDownload(Tool& t) {
  if (t.g.downloadUnderWay && !t.jobs.running(Job::kTextsDownload)) CloseFreshFile(t);
}

}  // namespace vu1
