#include "texts/upload_question.h"

#include <vector>

#include "texts/location_files.h"
#include "texts/location_table.h"

namespace vu1 {

namespace {

// The 30 characters the upload sends for text.
std::string SentField(std::string_view text) {
  std::string field(Trim(text).substr(0, size_t(kLocationFieldChars)));
  field.resize(size_t(kLocationFieldChars), ' ');
  return field;
}

}  // namespace

std::optional<int> TextsDifferingFromDownload(Tool& t) {
  std::vector<std::string> records;
  if (!ReadDownloadFile(t.files, &records).ok()) return std::nullopt;
  int differing = 0;
  for (int address = 1; address <= kAddressCount; ++address) {
    const size_t k = size_t(address - 1);
    if (k >= records.size() || SentField(records[k]) != SentField(LocationText(t, address))) {
      ++differing;
    }
  }
  return differing;
}

std::string UploadQuestion(std::optional<int> differing) {
  std::string text =
      "Alle 999 Ortstexte der Tabelle werden zum VU1 gesendet und ersetzen dort seine "
      "Ortstexte.\r\n";
  if (!differing) {
    text +=
        "Kein letzter Download bekannt (VU1_Orte.txt fehlt oder ist nicht lesbar): wie viele "
        "Ortstexte sich im VU1 \xE4ndern, ist unbekannt.";
  } else if (*differing == 0) {
    text +=
        "Alle stimmen mit dem letzten Download (VU1_Orte.txt) \xFC"
        "berein.";
  } else {
    text += std::to_string(*differing) + " von 999 Ortstexten " +
            (*differing == 1 ? "weicht" : "weichen") + " vom letzten Download (VU1_Orte.txt) ab.";
  }
  return text + "\r\nFortfahren?";
}

}  // namespace vu1
