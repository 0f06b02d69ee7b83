#include "testbook/entry_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "testbook/entry_format.h"
#include "testbook/fault_texts.h"

namespace vu1 {

namespace {

constexpr int kLastResultSlot = kEntryResults - 1;
const std::string kNotSaved = ", keine Datei geschrieben ";

// Ends the running test-book download with outcome.
void EndTestBook(Tool& t, JobReport r) {
  r.job = Job::kTestBook;
  r.port = t.jobs.latest(Job::kTestBook).port;
  EndJob(t, std::move(r));
}

void Refuse(Tool& t, const std::string& status, const std::string& why) {
  EndTestBook(t, {.outcome = Outcome::kRefused, .why = why});
  t.form1.lblStatus1 = " Pr\374fbuch-Eintrag " + status + kNotSaved;
  t.log.line("test book entry refused, no file written: " + why);
}

// The bytes of the entry as collected in rxChars, or nothing when they do not fit the slots or
// are too few for the heading.
std::optional<std::string> CollectedEntry(Tool& t) {
  const GlobalState& g = t.g;
  const int32_t length = g.testBook.entryLength;
  if (length > kRxChars) {
    Refuse(t, "zu lang",
           std::to_string(length) + " bytes, more than the " + std::to_string(kRxChars) +
               " the receive buffer holds");
    return std::nullopt;
  }
  if (length < kEntryHeadingBytes) {
    Refuse(t, "unvollst\xE4ndig",
           "only " + std::to_string(length) + " bytes, the heading has " +
               std::to_string(kEntryHeadingBytes));
    return std::nullopt;
  }
  std::string entry;
  entry.reserve(size_t(length));
  for (int32_t i = 0; i < length; ++i) {
    const std::string& slot = g.rxChars[size_t(i)];
    entry.push_back(slot.empty() ? '\0' : slot.front());
  }
  return entry;
}

// True when every address the entry lists (first to last) has a slot in entryResults and a code
// byte of its own in the entry. Addresses 0 and 1000 to 1002 have slots and are listed as the
// others are.
bool ListedAddressesFit(Tool& t, const EntryHeading& h, int codes) {
  if (h.first > h.last) return true;  // nothing listed
  const std::string range = std::to_string(h.first) + " to " + std::to_string(h.last);
  if (h.last > kLastResultSlot) {
    Refuse(t, "mit Adresse " + std::to_string(h.last),
           "addresses " + range + " go beyond " + std::to_string(kLastResultSlot));
    return false;
  }
  const int needed = h.last - h.first + 1;
  if (codes < needed) {
    Refuse(t, "unvollst\xE4ndig",
           "addresses " + range + " need " + std::to_string(needed) + " fault codes, " +
               std::to_string(codes) + " arrived");
    return false;
  }
  return true;
}

// Code byte k goes to address first + k, for as many codes as the last address says (at least
// one per listed address), as far as the entry and entryResults reach.
void FillEntryResults(GlobalState& g, const EntryHeading& h, std::string_view codes) {
  const int wanted = std::max(h.last, h.last - h.first + 1);
  const int count = std::min({wanted, int(codes.size()), kEntryResults - h.first});
  for (int k = 0; k < count; ++k) {
    g.testBook.entryResults[size_t(h.first + k)] =
        g.faultText[static_cast<unsigned char>(codes[size_t(k)])];
  }
}

// The lines of the entry file: the heading, then the address lines of the view chosen. At most
// two lines per slot of entryResults, since the listed addresses were checked against it.
std::vector<std::string> EntryFileLines(const Tool& t, const EntryHeading& h,
                                        const std::string& name) {
  const GlobalState& g = t.g;
  const std::array<std::string, 5> heading = EntryHeadingLines(h, name);
  std::vector<std::string> lines(heading.begin(), heading.end());
  const std::string& noFault = g.faultText[0];
  for (int j = h.first; j <= h.last; ++j) {
    const std::string& result = g.testBook.entryResults[size_t(j)];
    if (t.form1.Option2 && result != noFault) lines.push_back(AddressLine(j, result));
    if (t.form1.Option1) lines.push_back(AddressLine(j, result));
  }
  return lines;
}

// What stands in the data folder under the name of an entry file.
enum class Existing { kNothingReadable, kSame, kOther };

// Whether the file at name holds exactly lines, each ended by CR LF. Reads no more than that many
// bytes: a larger file differs whatever it holds, and a file in the data folder may be of any
// size. Nothing that can be read as a file (no file, a folder, a link) is left to the creation of
// the file, which reports it.
Existing Compare(Tool& t, const std::string& name, const std::vector<std::string>& lines) {
  std::string expected;
  for (const std::string& line : lines) expected.append(line).append("\r\n");
  const int16_t no = t.files.freeFile();
  std::string existing;
  uint64_t bytes = 0;
  Status s = t.files.openRead(no, name);
  if (!s.ok()) return Existing::kNothingReadable;
  s = t.files.readTail(no, expected.size(), existing, bytes);
  t.files.close(no);
  return s.ok() && bytes == expected.size() && existing == expected ? Existing::kSame
                                                                    : Existing::kOther;
}

// The name holds only the entry's date and time, so the other view of the same entry, or another
// entry of the same minute, meets the file written before. It is replaced only when the operator
// agrees, as every save of the tool asks; the same entry in the same view again writes the same
// bytes and loses nothing, so it asks nothing. Returns true when the file may be written.
bool MayReplace(Tool& t, const std::string& name, const std::vector<std::string>& lines) {
  if (Compare(t, name, lines) != Existing::kOther) return true;
  return t.op.msgBox(kOverwriteQuestion, kMsgOkCancelQuestion, kAppTitle, t.files.whereIs(name)) ==
         kAnswerOk;
}

// Writes the entry file; a file that cannot be created or written completely is reported, and so
// is an existing one that the operator keeps.
void WriteEntryFile(Tool& t, const EntryHeading& h) {
  GlobalState& g = t.g;
  const std::string name = EntryFileName(h);
  JobReport result{.count = std::max(0, h.last - h.first + 1), .file = name};
  for (int j = h.first; j <= h.last; ++j) {
    if (g.testBook.entryResults[size_t(j)] != g.faultText[0]) ++result.faults;
  }
  const std::vector<std::string> lines = EntryFileLines(t, h, name);
  if (!MayReplace(t, name, lines)) {
    // Cancel leaves the file as it is, as everywhere in the tool.
    result.outcome = Outcome::kCancelled;
    result.why = "it holds another entry or view, and replacing it was declined";
    EndTestBook(t, std::move(result));
    t.form1.lblStatus1 = " Datei " + name + " nicht \374berschrieben ";
    t.log.line("test book file " + name +
               " kept: it holds another entry or view, and replacing it was declined; nothing "
               "written");
    return;
  }
  // Written whole and put in place only when complete: a full disk leaves no empty or partial
  // file at the name, which the next download of this entry would meet as another entry's file
  // and the overview as a broken one. Of a file that was there, the old one stays.
  std::string content;
  for (const std::string& line : lines) content.append(line).append("\r\n");
  const Status s = t.files.saveFixed(name, content);
  if (!s.ok()) {
    t.form1.lblStatus1 = " Datei " + name + " kann nicht angelegt werden ";
    t.log.line("test book file " + name + " not written, no partial file left: " + s.message());
    result.outcome = Outcome::kFileError;
    result.why = s.message();
    EndTestBook(t, std::move(result));
    return;
  }
  ++g.testBook.entryFilesWritten;
  t.log.line("test book entry written to " + name + ": " + std::to_string(lines.size()) + " lines");
  result.outcome = Outcome::kDone;
  EndTestBook(t, std::move(result));
}

}  // namespace

void DecodeTestBookEntry(Tool& t) {
  GlobalState& g = t.g;
  FillFaultTexts(g.faultText);
  const std::optional<std::string> entry = CollectedEntry(t);
  if (!entry) return;
  const EntryHeading h = DecodeEntryHeading(*entry);
  const std::string_view codes = std::string_view(*entry).substr(kEntryHeadingBytes);
  if (!ListedAddressesFit(t, h, int(codes.size()))) return;

  g.testBook.entryTypeText = EntryTypeText(h);
  g.testBook.versionHigh = h.versionHigh;
  g.testBook.versionLow = h.versionLow;
  FillEntryResults(g, h, codes);
  WriteEntryFile(t, h);
}

}  // namespace vu1
