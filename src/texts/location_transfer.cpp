#include "texts/location_transfer.h"

#include <string>

#include "app/wire.h"
#include "link/commands.h"
#include "texts/location_table.h"

namespace vu1 {

namespace {

// A record longer than this without its CR is abandoned.
constexpr int16_t kEndAddress = kAddressCount + 1;

void StartProgress(ProgressBar& bar) {
  bar.value = 0;
  bar.max = kAddressCount;
}

// The download file could not be created or written: the table still fills, the log says why
// and the end of the download says the file is incomplete.
void DownloadFileFailed(Tool& t, const Status& s) {
  if (t.g.downloadFileFailed) return;
  t.log.line("location text download file: " + s.message());
  t.g.downloadFileFailed = true;
  t.g.downloadFileWhy = s.message();
}

void StoreDownloadRecord(Tool& t) {
  GlobalState& g = t.g;
  g.downloadCharCount = 0;
  g.receiveMode = mode::kIdle;
  const Status s = t.files.writeLine(g.outFileNo, " " + g.downloadRecord);
  if (!s.ok()) DownloadFileFailed(t, s);
  ++t.form1.STprogressBar1.value;
  JobProgress(t, Job::kTextsDownload, t.jobs.latest(Job::kTextsDownload).count + 1);
  // Records beyond address 999 are kept in the file only; the table has no row for them.
  SetLocationText(t, g.transferAddress, g.downloadRecord);
  // A download the unit never ends must not leave a typed text to go over the new one.
  if (g.transferAddress == t.form1.MSFlexGrid1.row) ShowInEditor(t, CurrentLocationText(t));
  if (g.transferAddress < kEndAddress) ++g.transferAddress;
  g.downloadRecord.clear();
}

}  // namespace

void cmdUploadOrtstexte_Click(Tool& t) {
  GlobalState& g = t.g;
  g.outFileNo = t.files.freeFile();
  t.form1.lblStatus = "Ortstexte Download gestartet ";
  g.transferAddress = 1;
  g.downloadFileFailed = false;
  g.downloadFileWhy.clear();
  g.downloadRecord.clear();
  StartJob(t, {.job = Job::kTextsDownload,
               .total = kAddressCount,
               .port = t.port.selectedPort(),
               .file = kDownloadFile});
  const Status s = t.files.create(g.outFileNo, kDownloadFile);
  if (!s.ok()) DownloadFileFailed(t, s);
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
  t.g.receiveMode = mode::kIdle;
  // The last lines may still sit in the file's buffer; a full disk shows here, not at close.
  if (t.files.isOpen(t.g.outFileNo)) {
    const Status s = t.files.flush();
    if (!s.ok()) DownloadFileFailed(t, s);
  }
  t.form1.STprogressBar1.value = t.form1.STprogressBar1.max;
  t.form1.lblStatus = t.g.downloadFileFailed
                          ? "Ortstexte Download beendet, VU1_Orte.txt fehlerhaft "
                          : "Ortstexte Download beendet ";
  ShowInEditor(t, CurrentLocationText(t));
  t.files.close(t.g.outFileNo);
  if (!t.jobs.running(Job::kTextsDownload)) return;
  JobReport r = t.jobs.latest(Job::kTextsDownload);
  r.outcome = t.g.downloadFileFailed ? Outcome::kFileError : Outcome::kDone;
  r.why = t.g.downloadFileWhy;
  EndJob(t, std::move(r));
}

void cmdSendOrts_Click(Tool& t) {
  t.g.transferAddress = 1;
  StartLocationTextUpload(t);
}

void StartLocationTextUpload(Tool& t) {
  StartJob(t, {.job = Job::kTextsUpload, .total = kAddressCount, .port = t.port.selectedPort()});
  const uint64_t failures = t.g.writeFailures;
  t.form1.lblStatus = " Go ";
  WritePort(t, std::string_view(&kUploadStart, 1));
  t.form1.lblStatus = " Go 1";
  t.g.uploadLastSent = false;
  t.g.uploadCount = 0;
  StartProgress(t.form1.STprogressBar1);
  SendNextLocationText(t);
  if (t.g.writeFailures == failures) return;
  JobReport r = t.jobs.latest(Job::kTextsUpload);
  r.outcome = Outcome::kPortError;
  r.why = t.g.writeError;
  EndJob(t, std::move(r));
}

void SendNextLocationText(Tool& t) {
  GlobalState& g = t.g;
  if (g.uploadLastSent) return;
  if (g.transferAddress < 1 || g.transferAddress > kAddressCount) {
    // A code 8 with no upload under way (before the first one, or after a download): there is
    // no address to send.
    t.log.line("code 8 with no upload running: nothing sent");
    return;
  }
  g.uploadRecord = LocationField(t, g.transferAddress);
  ++g.transferAddress;
  ++t.form1.STprogressBar1.value;
  for (size_t i = 0; i < size_t(kLocationFieldChars); ++i) {
    WritePort(t, std::string_view(g.uploadRecord).substr(i, 1));
  }
  WritePort(t, std::string_view(&kUploadRecordEnd, 1));
  if (g.transferAddress == kEndAddress) {
    t.form1.STprogressBar1.value = t.form1.STprogressBar1.max;
    WritePort(t, std::string_view(&kUploadEnd, 1));
    g.uploadLastSent = true;
  }
}

void LocationRecordTaken(Tool& t) {
  const uint64_t failures = t.g.writeFailures;
  SendNextLocationText(t);
  ++t.g.uploadCount;
  t.form1.lblStatus = "Ortstexte Upload gestartet ";
  if (t.g.uploadLastSent) {
    t.form1.lblStatus = std::to_string(t.g.uploadCount) + " Ortstexte wurden geladen ";
  }
  if (!t.jobs.running(Job::kTextsUpload)) return;
  JobReport r = t.jobs.latest(Job::kTextsUpload);
  r.count = t.g.uploadCount;
  if (t.g.writeFailures != failures) {
    r.outcome = Outcome::kPortError;
    r.why = t.g.writeError;
  } else if (t.g.uploadLastSent && t.g.uploadCount >= kAddressCount) {
    // The unit has taken the last record.
    r.outcome = Outcome::kDone;
  } else {
    JobProgress(t, Job::kTextsUpload, r.count);
    return;
  }
  EndJob(t, std::move(r));
}

}  // namespace vu1
