/*
 * Words the question asked before an upload. Each address's text, as the upload would send it, is
 * compared with the record of the last download, and the differences are counted. The count and
 * the addresses of long texts are then put into German sentences. When the download file cannot be
 * read, TextsDifferingFromDownload returns no count, and UploadQuestion says that the change is
 * unknown.
 */
#include "texts/upload_question.h"

#include <algorithm>
#include <vector>

#include "texts/location_files.h"
#include "texts/location_table.h"

namespace vu1 {

namespace {

// The 30 characters the upload sends for text.
std::string SentField(std::string_view text) {
  // Trims before cutting and padding, so "  Treppe  " and "Treppe" give the same field, and a
  // 35-character text compares by its first 30 only.
  std::string field(Trim(text).substr(0, size_t(kLocationFieldChars)));
  field.resize(size_t(kLocationFieldChars), ' ');
  return field;
}

// Addresses named in the question before the rest is only counted: the question stays a few
// lines whatever the table holds.
constexpr size_t kNamedAddresses = 10;

// "Adresse 5", "Adressen 5, 17 und 230", "Adressen 1, 2, ... 10 und 25 weitere".
std::string AddressList(const std::vector<int>& addresses) {
  if (addresses.size() == 1) return "Adresse " + std::to_string(addresses[0]);
  const size_t named = std::min(addresses.size(), kNamedAddresses);
  std::string text = "Adressen ";
  for (size_t i = 0; i < named; ++i) {
    // " und " goes before the last address only when all are named: {5, 17, 230} gives "Adressen
    // 5, 17 und 230". With 35 addresses, ten are joined by commas and " und 25 weitere" follows.
    if (i > 0) text += (i + 1 == named && named == addresses.size()) ? " und " : ", ";
    text += std::to_string(addresses[i]);
  }
  if (named < addresses.size()) {
    text += " und " + std::to_string(addresses.size() - named) + " weitere";
  }
  return text;
}

}  // namespace

std::optional<int> TextsDifferingFromDownload(Tool& t) {
  std::vector<std::string> records;
  if (!ReadDownloadFile(t.files, &records).ok()) return std::nullopt;
  int differing = 0;
  for (int address = 1; address <= kAddressCount; ++address) {
    const size_t k = size_t(address - 1);
    // A download file with fewer records than addresses counts each address it lacks as differing.
    if (k >= records.size() || SentField(records[k]) != SentField(LocationText(t, address))) {
      ++differing;
    }
  }
  return differing;
}

std::string UploadQuestion(std::optional<int> differing, const std::vector<int>& longTexts) {
  std::string text =
      "Alle 999 Ortstexte der Tabelle werden zum VU1 gesendet und ersetzen dort seine "
      "Ortstexte.\r\n";
  // No count, meaning the file could not be read, is kept apart from a count of 0, meaning all
  // texts match.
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
  if (!longTexts.empty()) {
    text += "\r\n" + std::to_string(longTexts.size()) +
            (longTexts.size() == 1 ? " Ortstext ist" : " Ortstexte sind") +
            " l\xE4nger als 30 Zeichen (" + AddressList(longTexts) +
            "): zum VU1 gehen davon nur die ersten 30 Zeichen.";
  }
  return text + "\r\nFortfahren?";
}

}  // namespace vu1
