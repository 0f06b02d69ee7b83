/*
 * Reads the entry files and the result file the tool writes back into TestResults, refusing any
 * content the writer would not have produced. Both parsers first split the content into CR LF
 * lines. They then read the values each heading or address line states and rebuild that line with
 * the writer's own functions (EntryHeadingLines, AddressLine, ResultLine), comparing it with the
 * file's line byte for byte. Each refusal goes through Refused, which stores the reason in *why
 * and returns nullopt, so a caller gets either a whole result or nothing.
 */
#include "report/result_reader.h"

#include <vector>

#include "extpc/result_file.h"
#include "testbook/entry_format.h"

namespace vu1 {

namespace {

// The lines of content, which must end with CR LF; nullopt when the last line is unfinished or
// a line holds a lone CR or LF.
std::optional<std::vector<std::string_view>> Lines(std::string_view content, std::string* why) {
  // Each pass takes the text up to the next CR LF, then drops it and those two bytes. Empty
  // content gives an empty vector, not nullopt. For example, "a\r\nb" yields "a", then refuses
  // because "b" has no CR LF.
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    const size_t end = content.find("\r\n");
    if (end == std::string_view::npos) {
      *why = "the last line has no CR LF";
      return std::nullopt;
    }
    const std::string_view line = content.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      *why = "line " + std::to_string(lines.size() + 1) + " holds a lone CR or LF";
      return std::nullopt;
    }
    lines.push_back(line);
    content.remove_prefix(end + 2);
  }
  return lines;
}

// Reads the literal text at the front of s.
bool Take(std::string_view& s, std::string_view literal) {
  if (!s.starts_with(literal)) return false;
  s.remove_prefix(literal.size());
  return true;
}

// Reads a decimal number of one to six digits at the front of s.
bool TakeNumber(std::string_view& s, int& n) {
  // The number is refused at a seventh digit, so n stays at most 999999. Leading zeros are
  // accepted here ("007" reads 7); the rebuilt-line comparison decides whether they belong. If no
  // digit is read, s is unchanged and false is returned.
  size_t digits = 0;
  n = 0;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') {
    if (digits == 6) return false;
    n = n * 10 + (s[digits] - '0');
    ++digits;
  }
  s.remove_prefix(digits);
  return digits > 0;
}

// The heading's values from lines 2, 3 and 5; the caller compares the lines the writer would
// make of them with the file's, which settles every blank and leading zero.
bool ReadHeading(const std::vector<std::string_view>& lines, EntryHeading& h) {
  std::string_view typ = lines[1];
  if (!Take(typ, "% Typ : ")) return false;
  if (Take(typ, "Betriebsdauertest")) {
    h.durationTest = true;
  } else if (!Take(typ, "Autopr\374fung")) {
    return false;
  }
  if (!Take(typ, " V") || !TakeNumber(typ, h.versionHigh) || !Take(typ, ".") ||
      !TakeNumber(typ, h.versionLow) || !typ.empty()) {
    return false;
  }
  std::string_view date = lines[2];
  if (!Take(date, "% Pr\374fdatum : ") || !TakeNumber(date, h.day) || !Take(date, ".") ||
      !TakeNumber(date, h.month) || !Take(date, ".") || !TakeNumber(date, h.year) ||
      !Take(date, " Uhrzeit : ") || !TakeNumber(date, h.hour) || !Take(date, ":") ||
      !TakeNumber(date, h.minute) || !date.empty()) {
    return false;
  }
  std::string_view range = lines[4];
  return Take(range, "% Erste Adresse : ") && TakeNumber(range, h.first) &&
         Take(range, " letzte Adresse : ") && TakeNumber(range, h.last) && range.empty();
}

std::optional<TestResults> Refused(std::string* why, std::string reason) {
  *why = std::move(reason);
  return std::nullopt;
}

}  // namespace

std::optional<TestResults> ParseEntryFile(std::string_view content, std::string* why) {
  const auto lines = Lines(content, why);
  if (!lines) return std::nullopt;
  // ReadHeading reads up to index 4, so fewer than five lines must be refused before it runs.
  if (lines->size() < 5) return Refused(why, "fewer than the five heading lines");
  EntryHeading h;
  if (!ReadHeading(*lines, h)) return Refused(why, "the heading is not that of an entry file");
  // The name line must equal the name the stated date and time give, so a name that disagrees with
  // its date is refused in the loop below.
  const std::string name = EntryFileName(h);
  const auto heading = EntryHeadingLines(h, name);
  for (size_t i = 0; i < heading.size(); ++i) {
    if ((*lines)[i] != heading[i]) {
      return Refused(why, "heading line " + std::to_string(i + 1) + " differs from its values");
    }
  }

  // The date and time are taken as they stand, as the tool writes whatever the unit sent (hour
  // 127, month 13). The range reaches no further than the tool lists addresses.
  if (h.first <= h.last && h.last > kLastListedAddress) {
    return Refused(why, "the range reaches beyond address " + std::to_string(kLastListedAddress));
  }

  TestResults r;
  r.source = ResultSource::kTestBook;
  r.path = name;
  r.date = DateTime{h.year, h.month, h.day, h.hour, h.minute, 0, 0};
  r.typeText = EntryTypeText(h);
  r.versionHigh = h.versionHigh;
  r.versionLow = h.versionLow;
  r.first = h.first;
  r.last = h.last;

  // Starting one below first lets the first listed line be first itself. The strict ascent then
  // refuses both duplicates and descending order. With first 3 and last 2, every address fails: it
  // is either at most 2 or above last.
  int previous = h.first - 1;
  bool allFaults = true;
  for (size_t i = 5; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    std::string_view rest = line;
    int address = 0;
    const std::string where = "line " + std::to_string(i + 1);
    if (!Take(rest, "% Adr. : ") || !TakeNumber(rest, address) ||
        !Take(rest, "  Pr\374fresultat :")) {
      return Refused(why, where + " is no address line");
    }
    const std::string text(rest);
    // An empty text is accepted without looking it up.
    if (!text.empty() && FaultCodeOfText(text) < 0) {
      return Refused(why, where + " holds no fault text");
    }
    // Rebuilding the line settles the address's zero padding and the blanks around the text.
    if (AddressLine(address, text) != line) return Refused(why, where + " is not written so");
    if (address <= previous || address > h.last) {
      return Refused(why, where + ": address " + std::to_string(address) +
                              " out of order or outside the range");
    }
    previous = address;
    AddressResult result{true, FaultCodeOfText(text), text};
    // With no listed line, allFaults stays true.
    allFaults = allFaults && IsFault(result);
    r.byAddress[size_t(address)] = std::move(result);
  }
  const long listed = long(lines->size()) - 5;
  // Listed lines can't outnumber the range, since they ascend within it. For a range of 5 to 8 (4
  // addresses) listing only 6, 7 and 8, listed is 3, so the file is a faults-only view.
  const long range = h.first <= h.last ? long(h.last) - h.first + 1 : 0;
  if (listed < range) {
    if (!allFaults) {
      return Refused(why, "lists an address without fault but not every address of the range");
    }
    r.faultsOnly = true;
    for (int a = h.first; a <= h.last; ++a) {
      AddressResult& slot = r.byAddress[size_t(a)];
      // Only addresses the file left out get code 0 with the first table text.
      if (!slot.tested) slot = AddressResult{true, 0, FaultTextTable()[0]};
    }
  }
  return r;
}

std::optional<TestResults> ParseResultFile(std::string_view content, const DateTime& written,
                                           std::string* why) {
  const auto lines = Lines(content, why);
  if (!lines) return std::nullopt;
  // One name line, one "%" line, then one line per address.
  if (lines->size() != size_t(kResultCount) + 2) {
    return Refused(why, std::to_string(lines->size()) + " lines instead of " +
                            std::to_string(kResultCount + 2));
  }
  if ((*lines)[0] != std::string("% Name : ") + kResultFile || (*lines)[1] != "%") {
    return Refused(why, "the heading is not that of the result file");
  }
  TestResults r;
  r.source = ResultSource::kExtPc;
  r.path = kResultFile;
  r.date = written;
  r.first = 1;
  r.last = kResultCount;
  const auto& texts = FaultTextTable();
  for (int address = 1; address <= kResultCount; ++address) {
    // Address a sits at index a + 1, after the two heading lines.
    const std::string_view line = (*lines)[size_t(address) + 1];
    const std::string prefix = "% Adresse " + ThreeDigits(address) + " : ";
    // The length check ensures a byte follows the prefix for the code to be taken from.
    if (!line.starts_with(prefix) || line.size() < prefix.size() + 3) {
      return Refused(why, "no line for address " + std::to_string(address));
    }
    // An empty piece leaves the code out: the line then goes on with " : " at once.
    std::string code(line.substr(prefix.size(), 1));
    if (!IsResultCode(code)) {
      return Refused(why, "the code of address " + std::to_string(address) + " is a control byte");
    }
    // If the line rebuilt with that byte differs, it is tried again with no code, and refused only
    // if both differ.
    if (ResultLine(address, code, texts) != line) {
      code.clear();
      if (ResultLine(address, code, texts) != line) {
        return Refused(why,
                       "the line for address " + std::to_string(address) + " is not written so");
      }
    }
    AddressResult& slot = r.byAddress[size_t(address)];
    slot.tested = true;
    slot.text = ResultFaultText(texts, code);
    // Codes count from 'A': 'B' gives 1 and '\\' gives 27. The unsigned cast keeps byte 255 at
    // 190; bytes below 'A' come out negative and are set to -1.
    slot.code = code.empty() ? -1 : static_cast<unsigned char>(code[0]) - 'A';
    if (slot.code < 0) slot.code = -1;
  }
  return r;
}

}  // namespace vu1
