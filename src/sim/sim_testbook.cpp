/*
 * Builds, reads and serves the simulated unit's test book. Text is split into lines by
 * parseTestBook and handed to parseLine, which takes either a raw byte list or key=value fields;
 * encodeTestBookEntry turns the fields into the twelve heading bytes followed by one code per
 * address. The book's entry count and byte total are checked as each entry is added.
 * describeTestBookEntry reads an entry's heading back for the log. The two handlers answer from
 * the book in the unit's options: the request offers an entry number, and the selection sends the
 * entry followed by the end marker.
 */
#include "sim/sim_testbook.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "sim/sim_files.h"
#include "sim/sim_unit.h"

namespace vu1::sim {
namespace {

// Follows each entry on the line, which is why no byte inside an entry may be 255.
constexpr char kEndMarker = '\xFF';
// Entries shorter than this heading are described only by their size.
constexpr int kHeadingBytes = 12;

// Parses a whole decimal number from lo to hi; false for anything else.
bool parseNumber(std::string_view text, int lo, int hi, int* value) {
  int v = 0;
  // from_chars takes no blanks and no '+', and the end check rejects trailing text, so "", " 7"
  // and "12x" fail, and so does "256" against hi 254.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *value = v;
  return true;
}

// "0,1,0" or "998*0,7": values from 0 to 254, N*V standing for N times V.
bool parseList(std::string_view text, std::vector<int>* values, std::string* error) {
  // Cleared first so that the list holds only this text's values.
  values->clear();
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // When no comma is left the item is the rest of the text; an empty item such as the middle of
    // "1,,2" fails in parseNumber.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::size_t star = item.find('*');
    int count = 1;
    int value = 0;
    const bool counted = star != std::string_view::npos;
    if ((counted && !parseNumber(item.substr(0, star), 0, 65535, &count)) ||
        !parseNumber(counted ? item.substr(star + 1) : item, 0, 254, &value)) {
      *error = "'" + std::string(item) + "' is no value from 0 to 254 (or N*value)";
      return false;
    }
    // "998*0" adds 998 zeros and "0*5" adds nothing; the count is capped at 65535 per item, and
    // the whole book is bounded later in parseTestBook.
    values->insert(values->end(), static_cast<std::size_t>(count), value);
  }
  return true;
}

// "03.12.2012" and "14:05".
bool parseDate(std::string_view text, TestBookFields* f) {
  const std::size_t a = text.find('.');
  // If the first point is missing, b is npos too, and the && below stops before any substr is
  // taken.
  const std::size_t b = text.find('.', a == std::string_view::npos ? a : a + 1);
  // Day and month are only held to byte range, not to a calendar; the year may be up to 65535
  // because it fills two bytes.
  return a != std::string_view::npos && b != std::string_view::npos &&
         parseNumber(text.substr(0, a), 0, 254, &f->day) &&
         parseNumber(text.substr(a + 1, b - a - 1), 0, 254, &f->month) &&
         parseNumber(text.substr(b + 1), 0, 65535, &f->year);
}

bool parseTime(std::string_view text, TestBookFields* f) {
  const std::size_t colon = text.find(':');
  // The hour stays below 128 because byte 0 adds 128 for a duration test.
  return colon != std::string_view::npos && parseNumber(text.substr(0, colon), 0, 127, &f->hour) &&
         parseNumber(text.substr(colon + 1), 0, 254, &f->minute);
}

bool parseVersion(std::string_view text, TestBookFields* f) {
  const std::size_t point = text.find('.');
  return point != std::string_view::npos &&
         parseNumber(text.substr(0, point), 0, 254, &f->versionHigh) &&
         parseNumber(text.substr(point + 1), 0, 254, &f->versionLow);
}

// The fields of an "entry" line: key=value words separated by blanks.
bool parseFields(std::string_view words, TestBookFields* f, std::string* error) {
  std::istringstream in{std::string(words)};
  std::string word;
  // Six keys are required; codes is not among them, and a missing codes key leaves an empty list,
  // which encodeTestBookEntry accepts only when first is above last.
  bool type = false, date = false, time = false, first = false, last = false, version = false;
  while (in >> word) {
    const std::size_t eq = word.find('=');
    const std::string key = word.substr(0, eq);
    const std::string_view value =
        eq == std::string::npos ? std::string_view() : std::string_view(word).substr(eq + 1);
    // A word without '=' gets an empty value and fails for every key.
    bool ok = eq != std::string::npos;
    if (key == "type") {
      ok = ok && (value == "duration" || value == "function");
      f->durationTest = value == "duration";
      type = true;
    } else if (key == "date") {
      ok = ok && parseDate(value, f);
      date = true;
    } else if (key == "time") {
      ok = ok && parseTime(value, f);
      time = true;
    } else if (key == "first") {
      ok = ok && parseNumber(value, 0, 65535, &f->first);
      first = true;
    } else if (key == "last") {
      ok = ok && parseNumber(value, 0, 65535, &f->last);
      last = true;
    } else if (key == "version") {
      ok = ok && parseVersion(value, f);
      version = true;
    } else if (key == "codes") {
      // parseList has already written a precise message, so this returns without the generic one
      // below.
      if (ok && !parseList(value, &f->codes, error)) return false;
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "'" + word + "' is not understood";
      return false;
    }
  }
  if (!(type && date && time && first && last && version)) {
    *error = "an entry needs type, date, time, first, last and version";
    return false;
  }
  return true;
}

bool parseLine(std::string_view line, TestBook* book, std::string* error) {
  std::string entry;
  if (line.starts_with("bytes ")) {
    std::vector<int> bytes;
    std::string list;
    // Blanks are dropped so that "bytes 142, 5, 3" parses like "bytes 142,5,3".
    for (char c : line.substr(6)) {
      if (c != ' ') list += c;
    }
    if (!parseList(list, &bytes, error)) return false;
    // parseList allows only 0 to 254, so a byte-given entry can never hold the end marker.
    for (int b : bytes) entry += static_cast<char>(b);
  } else if (line.starts_with("entry ")) {
    TestBookFields fields;
    if (!parseFields(line.substr(6), &fields, error)) return false;
    if (!encodeTestBookEntry(fields, &entry, error)) return false;
  } else {
    *error = "a line is 'bytes ...' or 'entry ...'";
    return false;
  }
  book->push_back(std::move(entry));
  return true;
}

int byteAt(std::string_view entry, int at) {
  // Read through unsigned char so that bytes from 128 to 254 give 128 to 254, not negative
  // numbers.
  return static_cast<unsigned char>(entry[static_cast<std::size_t>(at)]);
}

// 5 gives "05", and 14 gives "14".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

bool encodeTestBookEntry(const TestBookFields& f, std::string* entry, std::string* error) {
  // Checked before 128 is added: an hour of 130 in a function test would otherwise be read back as
  // a duration test at 02.
  if (f.hour < 0 || f.hour > 127) {
    *error = "hour " + std::to_string(f.hour) + " is outside 0 to 127";
    return false;
  }
  // first above last means no addresses; first 1 and last 3 need exactly 3 codes.
  const std::size_t addresses = f.first <= f.last ? std::size_t(f.last - f.first + 1) : 0;
  if (f.codes.size() != addresses) {
    *error = "addresses " + std::to_string(f.first) + " to " + std::to_string(f.last) + " need " +
             std::to_string(addresses) + " codes, " + std::to_string(f.codes.size()) + " given";
    return false;
  }
  // Worked through the header's example: a duration test at 14 gives 142, and the year 2012 gives
  // 7 and 220, since 7 * 256 + 220 = 2012.
  const int heading[kHeadingBytes] = {f.hour + (f.durationTest ? 128 : 0),
                                      f.minute,
                                      f.day,
                                      f.month,
                                      f.year / 256,
                                      f.year % 256,
                                      f.first / 256,
                                      f.first % 256,
                                      f.last / 256,
                                      f.last % 256,
                                      f.versionHigh,
                                      f.versionLow};
  std::string bytes;
  for (int b : heading) bytes += static_cast<char>(b);
  for (int c : f.codes) bytes += static_cast<char>(c);
  // The range is checked on the int values because the char casts above would turn 255 or 300 into
  // some other byte without notice; i counts from the entry's first byte.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int value = i < kHeadingBytes ? heading[i] : f.codes[i - kHeadingBytes];
    if (value < 0 || value > 254) {
      *error = "byte " + std::to_string(i) + " of the entry would be " + std::to_string(value) +
               "; only 0 to 254 can be sent inside an entry";
      return false;
    }
  }
  *entry = std::move(bytes);
  return true;
}

std::vector<std::pair<int, int>> defaultBookFaults() {
  // Addresses count from 1, and each code is non-zero, so every pair is a fault.
  return {{7, 1}, {120, 3}, {256, 14}, {512, 22}, {998, 13}, {999, 24}};
}

TestBook defaultTestBook() {
  TestBookFields example{.durationTest = true,
                         .day = 3,
                         .month = 12,
                         .year = 2012,
                         .hour = 14,
                         .minute = 5,
                         .first = 1,
                         .last = 3,
                         .versionHigh = 2,
                         .versionLow = 7,
                         .codes = {0, 1, 0}};
  TestBookFields large{.durationTest = false,
                       .day = 14,
                       .month = 1,
                       .year = 2013,
                       .hour = 6,
                       .minute = 30,
                       .first = 1,
                       .last = 999,
                       .versionHigh = 2,
                       .versionLow = 7,
                       .codes = std::vector<int>(999, 0)};
  for (const auto& [address, code] : defaultBookFaults()) {
    // address - 1 turns the 1-based address into an index into the codes.
    large.codes[static_cast<std::size_t>(address - 1)] = code;
  }
  // The errors are not checked because both entries' fields are in range: hours below 128, and
  // every code and heading byte from 0 to 254.
  TestBook book(2);
  std::string error;
  encodeTestBookEntry(example, &book[0], &error);
  encodeTestBookEntry(large, &book[1], &error);
  return book;
}

bool parseTestBook(std::string_view text, TestBook* book, std::string* error) {
  // Lines are parsed into a local book, so *book changes only when the whole text is accepted.
  TestBook parsed;
  std::size_t bookBytes = 0;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before skipping, so an error names the text's own line, blank and '#' lines
    // included.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string why;
    if (!parseLine(line, &parsed, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // "N*V" makes a short line a long entry: the book is bounded, not just its file.
    bookBytes += parsed.back().size();
    // Checked after every entry, so parsing stops at the first line that would overflow either
    // limit.
    if (parsed.size() > kMaxTestBookEntries || bookBytes > kMaxTestBookBytes) {
      *error = "line " + std::to_string(number) + ": the book would hold more than " +
               std::to_string(kMaxTestBookEntries) + " entries or " +
               std::to_string(kMaxTestBookBytes) + " bytes";
      return false;
    }
  }
  *book = std::move(parsed);
  return true;
}

bool loadTestBookFile(const std::string& path, TestBook* book, std::string* error) {
  std::string content;
  if (!readBoundedFile(path, kMaxTestBookFileBytes, "a test book file", &content, error)) {
    return false;
  }
  if (!parseTestBook(content, book, error)) {
    *error = path + ", " + *error;
    return false;
  }
  return true;
}

std::string describeTestBookEntry(std::string_view entry) {
  // Too short for a heading: only the size is given.
  if (entry.size() < kHeadingBytes) return std::to_string(entry.size()) + " bytes";
  const int typeAndHour = byteAt(entry, 0);
  const int first = byteAt(entry, 6) * 256 + byteAt(entry, 7);
  const int last = byteAt(entry, 8) * 256 + byteAt(entry, 9);
  int faults = 0;
  // Every non-zero code counts as a fault: the codes 0,1,0 give 1 fault.
  for (std::size_t i = kHeadingBytes; i < entry.size(); ++i) faults += entry[i] != 0;
  // Byte 0 at 128 or above means a duration test, and the hour is that byte modulo 128.
  return std::string(typeAndHour >= 128 ? "duration" : "function") + " test " +
         twoDigits(byteAt(entry, 2)) + "." + twoDigits(byteAt(entry, 3)) + "." +
         std::to_string(byteAt(entry, 4) * 256 + byteAt(entry, 5)) + " " +
         twoDigits(typeAndHour % 128) + ":" + twoDigits(byteAt(entry, 1)) + ", addresses " +
         std::to_string(first) + " to " + std::to_string(last) + ", version " +
         std::to_string(byteAt(entry, 10)) + "." + std::to_string(byteAt(entry, 11)) + ", " +
         std::to_string(faults) + (faults == 1 ? " fault" : " faults");
}

FrameState onTestBookRequest(SimUnit& unit, std::string_view frame) {
  const TestBook& book = unit.options().testBook;
  // An offer of 0 falls back to the book's size, which is the newest entry because the book runs
  // oldest first; an empty book offers 0.
  const int offer = unit.options().testBookOffer > 0 ? unit.options().testBookOffer
                                                     : static_cast<int>(book.size());
  // Offer 2 is sent as 00 02 0D; the % 256 keeps the high byte within one byte.
  const std::string reply{static_cast<char>(offer / 256 % 256), static_cast<char>(offer % 256),
                          '\r'};
  unit.log("received " + hexBytes(frame) + ": test book request, " +
           unit.answer(reply, "entry " + std::to_string(offer) + " of " +
                                  std::to_string(book.size()) + " offered"));
  return FrameState::kDone;
}

FrameState onTestBookSelection(SimUnit& unit, std::string_view frame) {
  // The selection is 19 followed by the entry number high and low; with fewer than three bytes the
  // frame waits for more.
  if (frame.size() < 3) return FrameState::kIncomplete;
  const TestBook& book = unit.options().testBook;
  // Bytes 00 02 select entry 2, the second in the book.
  const int number = byteAt(frame, 1) * 256 + byteAt(frame, 2);
  std::string words = "test book entry " + std::to_string(number) + " selected, ";
  // Entry numbers count from 1; an unknown number is only logged, and no byte is sent.
  if (number < 1 || static_cast<std::size_t>(number) > book.size()) {
    words += "no such entry (the book holds " + std::to_string(book.size()) + "), not answered";
  } else {
    // The default book's second entry holds 12 + 999 = 1011 bytes, so it is logged in short.
    const std::string& entry = book[static_cast<std::size_t>(number - 1)];
    // A long entry is named in the log, not dumped byte by byte.
    words += entry.size() > 64
                 ? unit.answerInShort(entry + kEndMarker, std::to_string(entry.size()) +
                                                              " bytes and FF (" +
                                                              describeTestBookEntry(entry) + ")")
                 : unit.answer(entry + kEndMarker, describeTestBookEntry(entry));
  }
  // Logged after the answer, so the line holds the answer's own description of what was sent.
  unit.log("received " + hexBytes(frame) + ": " + words);
  return FrameState::kDone;
}

}  // namespace vu1::sim
