#include "texts/location_transfer.h"

#include <string>

#include "app/wire.h"
#include "link/commands.h"
#include "texts/location_table.h"
#include "texts/upload_question.h"

namespace vu1 {

namespace {

constexpr int16_t kEndAddress = kAddressCount + 1;

}  // namespace

void cmdSendOrts_Click(Tool& t) {
  const std::string question = UploadQuestion(TextsDifferingFromDownload(t), LongLocationTexts(t));
  if (t.op.msgBox(question, kMsgOkCancelQuestion, kAppTitle) != kAnswerOk) return;
  UploadLocationTexts(t);
}

void UploadLocationTexts(Tool& t) {
  t.g.transferAddress = 1;
  StartLocationTextUpload(t);
}

void StartLocationTextUpload(Tool& t) {
  // A long text goes out as its first 30 characters (the record has no room for more): the job
  // counts them, as the question before it named them.
  StartJob(t, {.job = Job::kTextsUpload,
               .total = kAddressCount,
               .longTexts = int64_t(LongLocationTexts(t).size()),
               .port = t.port.selectedPort()});
  const uint64_t failures = t.g.writeFailures;
  t.form1.lblStatus = " Go ";
  WritePort(t, std::string_view(&kUploadStart, 1));
  t.form1.lblStatus = " Go 1";
  t.g.uploadLastSent = false;
  t.g.uploadCount = 0;
  t.form1.STprogressBar1.value = 0;
  t.form1.STprogressBar1.max = kAddressCount;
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
  // The record is the field's first 30 characters: a long text is cut here, as announced.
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
