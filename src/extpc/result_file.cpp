#include "extpc/result_file.h"

#include <cstdio>
#include <utility>

#include "testbook/fault_texts.h"

namespace vu1 {

namespace {

// The end of the Get Result job, all 999 codes received: the fields every outcome shares.
JobReport ResultEnd(Tool& t, Outcome outcome) {
  return {.job = Job::kGetResult,
          .outcome = outcome,
          .count = kResultCount,
          .total = kResultCount,
          .port = t.jobs.latest(Job::kGetResult).port,
          .what = "Get Result"};
}

// The file failed at step what ("angelegt", "geschrieben", "gelesen"): shown and logged.
void ReportFailure(Tool& t, const char* what, const char* logWhat, const Status& s) {
  t.form3.lblStatus1 = std::string(kResultFile) + " kann nicht " + what + " werden ! ";
  t.log.line(std::string("result file ") + logWhat + ": " + s.message());
  JobReport r = ResultEnd(t, Outcome::kFileError);
  r.file = kResultFile;
  r.why = std::string(logWhat) + ": " + s.message();
  EndJob(t, std::move(r));
}

// The answer holds a code the file cannot hold (see IsResultCode): refused, nothing written.
void RefuseAnswer(Tool& t, int address, unsigned char code) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", code);
  char number[8];
  std::snprintf(number, sizeof number, "%03d", address);
  const std::string why = "the code of address " + std::to_string(address) +
                          " is the control byte " + hex + ", no result code";
  t.form3.lblStatus1 = std::string("Get Result: Adresse ") + number + " mit Steuerzeichen " + hex +
                       ", keine Datei geschrieben ! ";
  t.log.line("Get Result refused, " + std::string(kResultFile) + " not written: " + why);
  JobReport r = ResultEnd(t, Outcome::kRefused);
  r.why = why;
  EndJob(t, std::move(r));
}

}  // namespace

bool IsResultCode(std::string_view piece) {
  if (piece.empty()) return true;
  const auto c = static_cast<unsigned char>(piece.front());
  return c >= 0x20 && c != 0x7F;
}

const std::string& ResultFaultText(const std::array<std::string, 256>& faultText,
                                   std::string_view code) {
  static const std::string kNone;
  if (code.empty()) return kNone;
  const int index = static_cast<unsigned char>(code.front()) - 'A';
  if (index < 0 || index >= int(faultText.size())) return kNone;
  return faultText[size_t(index)];
}

std::string ResultLine(int address, std::string_view code,
                       const std::array<std::string, 256>& faultText) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", address);
  std::string line = "% Adresse ";
  line += number;
  line += " : ";
  line += code.substr(0, 1);
  line += " : ";
  line += ResultFaultText(faultText, code);
  return line;
}

void WriteResultFile(Tool& t) {
  GlobalState& g = t.g;
  for (int i = 0; i < kResultCount; ++i) {
    const std::string& code = g.rxChars[size_t(i)];
    if (!IsResultCode(code)) {
      RefuseAnswer(t, i + 1, static_cast<unsigned char>(code.front()));
      return;
    }
  }
  // File numbers of its own: outFileNo may belong to a location text download at this moment.
  const int16_t outNo = t.files.freeFile();
  Status s = t.files.create(outNo, kResultFile);
  if (!s.ok()) {
    ReportFailure(t, "angelegt", "not created", s);
    return;
  }
  s = t.files.writeLine(outNo, std::string("% Name : ") + kResultFile);
  if (s.ok()) s = t.files.writeLine(outNo, "%");
  FillFaultTexts(g.faultText);
  int faults = 0;
  for (int i = 0; i < kResultCount && s.ok(); ++i) {
    const std::string& code = g.rxChars[size_t(i)];
    s = t.files.writeLine(outNo, ResultLine(i + 1, code, g.faultText));
    // A code with the text of code 0 ("A") reports no fault; one without a text tells nothing.
    const std::string& text = ResultFaultText(g.faultText, code);
    if (!text.empty() && text != g.faultText[0]) ++faults;
  }
  if (s.ok()) s = t.files.flush();  // a full disk shows here, not silently at close
  t.files.close(outNo);
  if (!s.ok()) {
    ReportFailure(t, "geschrieben", "not written", s);
    return;
  }

  std::string text;
  s = ReadWholeFile(t.files, kResultFile, &text);
  if (!s.ok()) {
    ReportFailure(t, "gelesen", "not read back", s);
    return;
  }
  t.form3.setRtfVU1(std::move(text));
  JobReport r = ResultEnd(t, Outcome::kDone);
  r.faults = faults;
  r.file = kResultFile;
  EndJob(t, std::move(r));
}

}  // namespace vu1
