#include "extpc/result_file.h"

#include <cstdio>
#include <utility>

#include "testbook/fault_texts.h"

namespace vu1 {

namespace {

// The file failed at step what ("angelegt", "geschrieben", "gelesen"): shown and logged.
void ReportFailure(Tool& t, const char* what, const char* logWhat, const Status& s) {
  t.form3.lblStatus1 = std::string(kResultFile) + " kann nicht " + what + " werden ! ";
  t.g.resultFileError = std::string(logWhat) + ": " + s.message();
  t.log.line(std::string("result file ") + logWhat + ": " + s.message());
}

}  // namespace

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
  for (int i = 0; i < kResultCount && s.ok(); ++i) {
    s = t.files.writeLine(outNo, ResultLine(i + 1, g.rxChars[size_t(i)], g.faultText));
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
  g.resultFileError.clear();
}

}  // namespace vu1
