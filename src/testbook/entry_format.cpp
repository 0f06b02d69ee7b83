/*
 * Turns the first twelve bytes of a test-book entry into an EntryHeading, and builds from that
 * heading the entry file's name, its five heading lines and each address line. EntryFileName and
 * EntryFileDate work as a pair: one writes the date and time fields into the name, and the other
 * parses a name of that form back into a DateTime. Fields are printed as the unit sent them,
 * without any calendar check.
 */
#include "testbook/entry_format.h"

namespace vu1 {

namespace {

// Reads the byte as unsigned, so 0x80 to 0xFF give 128 to 255 rather than negative values; at must
// lie inside entry.
int Byte(std::string_view entry, int at) { return static_cast<unsigned char>(entry[size_t(at)]); }

// Big-endian: bytes 0x07 and 0xD0 give 7 * 256 + 208 = 2000.
int Word(std::string_view entry, int at) { return Byte(entry, at) * 256 + Byte(entry, at + 1); }

}  // namespace

EntryHeading DecodeEntryHeading(std::string_view entry) {
  EntryHeading h;
  const int typeAndHour = Byte(entry, 0);
  // The top bit of byte 0 marks a duration test and the low seven bits are the hour, so byte 142
  // gives a duration test at hour 14.
  h.durationTest = typeAndHour >= 128;
  h.hour = h.durationTest ? typeAndHour - 128 : typeAndHour;
  h.minute = Byte(entry, 1);
  h.day = Byte(entry, 2);
  h.month = Byte(entry, 3);
  h.year = Word(entry, 4);
  h.first = Word(entry, 6);
  h.last = Word(entry, 8);
  h.versionHigh = Byte(entry, 10);
  h.versionLow = Byte(entry, 11);
  return h;
}

std::string EntryTypeText(const EntryHeading& h) {
  return h.durationTest ? "Betriebsdauertest" : "Autopr\374fung";
}

// Values of 100 or more keep all their digits, so hour 127 prints as "127".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// 5 gives "005", 42 gives "042", and 1000 stays "1000".
std::string ThreeDigits(int n) { return (n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n); }

std::string EntryFileName(const EntryHeading& h) {
  return "C:\\VU1_Buch_" + std::to_string(h.year) + "." + TwoDigits(h.month) + "." +
         TwoDigits(h.day) + "_" + TwoDigits(h.hour) + "." + TwoDigits(h.minute) + ".txt";
}

std::optional<DateTime> EntryFileDate(std::string_view name) {
  constexpr std::string_view kPrefix = "C:\\VU1_Buch_";
  constexpr std::string_view kSuffix = ".txt";
  if (name.size() < kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  std::string_view rest =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // year . month . day _ hour . minute: each field the digits of a value the unit can send.
  int fields[5] = {};
  const char after[5] = {'.', '.', '_', '.', '\0'};
  for (int i = 0; i < 5; ++i) {
    size_t digits = 0;
    int value = 0;
    // At most five digits are taken per field, so year 65535 fits; a longer run leaves a digit
    // where a separator must stand, and the name is rejected. For "2012.12.03_14.05" the fields
    // are 2012, 12, 3, 14 and 5.
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 5) {
      value = value * 10 + (rest[digits] - '0');
      ++digits;
    }
    // An empty field, as in "2012..03", rejects the name.
    if (digits == 0) return std::nullopt;
    rest.remove_prefix(digits);
    // The minute field must end the name; anything after it rejects the name.
    if (after[i] == '\0') {
      if (!rest.empty()) return std::nullopt;
    } else {
      if (rest.empty() || rest.front() != after[i]) return std::nullopt;
      rest.remove_prefix(1);
    }
    fields[i] = value;
  }
  DateTime d;
  d.year = fields[0];
  d.month = fields[1];
  d.day = fields[2];
  d.hour = fields[3];
  d.minute = fields[4];
  // Names carry no seconds.
  d.second = 0;
  return d;
}

std::array<std::string, 5> EntryHeadingLines(const EntryHeading& h, std::string_view fileName) {
  // The heading shows day.month.year, while the name shows year.month.day: 03.12.2012 and 14:05.
  const std::string date =
      TwoDigits(h.day) + "." + TwoDigits(h.month) + "." + std::to_string(h.year);
  const std::string time = TwoDigits(h.hour) + ":" + TwoDigits(h.minute);
  return {
      "% Name : " + std::string(fileName),
      "% Typ : " + EntryTypeText(h) + " V" + std::to_string(h.versionHigh) + "." +
          std::to_string(h.versionLow),
      "% Pr\374fdatum : " + date + " Uhrzeit : " + time,
      "%",
      "% Erste Adresse : " + std::to_string(h.first) +
          " letzte Adresse : " + std::to_string(h.last),
  };
}

std::string AddressLine(int address, std::string_view faultText) {
  // Each fault text begins with its own blank, so code 0 gives "% Adr. : 002  Pr\374fresultat :
  // Kein Fehler gemeldet".
  return "% Adr. : " + ThreeDigits(address) + "  Pr\374fresultat :" + std::string(faultText);
}

}  // namespace vu1
