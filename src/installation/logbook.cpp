/*
 * Turns logbook entries into single checksummed text lines and back, and reads or appends those
 * lines through a LogbookFile. EncodeLogbookLine works on a copy of the entry and cuts its short
 * fields. It escapes each text field, joins the fields with tabs, and ends the line with a CRC-32
 * in eight hex digits and '\n'. DecodeLogbookLine checks that checksum before it splits or
 * unescapes anything. ReadLogbook rebuilds lines from the file's chunks and passes on each one
 * that decodes, while AddLogbookNote and LogbookRecorder::jobReported write notes and final job
 * outcomes.
 */
#include "installation/logbook.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "installation/field_text.h"
#include "platform/win1252.h"

namespace vu1 {

namespace {

// The version of the line format, its first field.
constexpr std::string_view kVersion = "1";
// Fields of a line: version, time, technician, job, outcome, count, total, faults, port, what,
// file, why, note, checksum.
constexpr size_t kFields = 14;
// The longest technician and device type or caption kept in a line (bytes). A file's path and
// a reason (which may name the path again) are kept whole as long as the line has room.
constexpr size_t kMaxShortField = 256;

// JobWord indexes this array by the Job value, so the order must follow the enumerators. The
// decoder maps a word back to a Job by its position here, so renaming a word makes older lines
// unreadable.
constexpr std::array<const char*, kJobCount> kJobWords = {
    "port-search", "connect",     "port-open",      "texts-download", "texts-upload",
    "texts-load",  "texts-save",  "testbook",       "print-job",      "printer-text-save",
    "get-result",  "ext-command", "service-command"};
// The same rule holds for Outcome: a word's position is its enumerator value. The decoder searches
// from index 1, so a line saying "running" is never accepted.
constexpr std::array<const char*, 8> kOutcomeWords = {"running",   "done",       "line-lost",
                                                      "no-answer", "file-error", "port-error",
                                                      "refused",   "cancelled"};
// A note line carries this word in the job field and leaves the outcome field empty. The decoder
// tells notes from jobs by this word alone.
constexpr std::string_view kNoteWord = "note";

// Builds the 256-entry table at compile time: entry i is byte i shifted eight times through the
// polynomial constant, so Crc32 needs one look-up per byte.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Always eight lowercase digits with leading zeros, e.g. 0x1A2B gives "00001a2b". The decoder
// compares this spelling against the stored text, so it is the only spelling accepted.
std::string Hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

std::string TimeText(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// Succeeds only when the whole text is the number. For example, "12a" stops before 'a' and fails,
// an empty text fails at once, and an out-of-range value fails through from_chars.
template <typename Int>
bool ParseInt(std::string_view text, Int* value) {
  if (text.empty()) return false;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return err == std::errc() && end == text.data() + text.size();
}

// Accepts only the exact layout that TimeText writes. The weekday is not stored in the line, so it
// is computed again from the date.
std::optional<DateTime> ParseTime(std::string_view text) {
  // "YYYY-MM-DD hh:mm:ss"
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  DateTime t;
  if (!ParseInt(text.substr(0, 4), &t.year) || !ParseInt(text.substr(5, 2), &t.month) ||
      !ParseInt(text.substr(8, 2), &t.day) || !ParseInt(text.substr(11, 2), &t.hour) ||
      !ParseInt(text.substr(14, 2), &t.minute) || !ParseInt(text.substr(17, 2), &t.second)) {
    return std::nullopt;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  t.weekday = WeekdayOf(t.year, t.month, t.day);
  return t;
}

// Each field follows a tab and the line ends with one more tab, so the checksum goes right after
// it. The checksum then covers everything written here, including that final tab.
std::string EncodeFields(const LogbookEntry& e, std::string_view note) {
  std::string line(kVersion);
  const auto field = [&line](std::string_view text) {
    line += '\t';
    line += EscapeField(text);
  };
  field(TimeText(e.time));
  field(e.technician);
  // A note has no job, so the decoder rejects a line that has the note word together with any
  // outcome text.
  field(e.job ? JobWord(*e.job) : kNoteWord);
  field(e.job ? OutcomeWord(e.outcome) : "");
  field(std::to_string(e.count));
  field(std::to_string(e.total));
  field(std::to_string(e.faults));
  field(std::to_string(e.port));
  field(e.what);
  field(e.file);
  field(e.why);
  field(note);
  line += '\t';
  return line;
}

}  // namespace

const char* JobWord(Job job) { return kJobWords[static_cast<size_t>(job)]; }
const char* OutcomeWord(Outcome outcome) { return kOutcomeWords[static_cast<size_t>(outcome)]; }

std::string EncodeLogbookLine(const LogbookEntry& entry) {
  // The technician and the device type or caption are short by nature; a hostile one is cut.
  // The file and the reason stay whole: the logbook is where a job's outcome is read in full.
  // Only a line that would not fit gives way: the note first, then the reason (a hostile one
  // quoting the unit), then the file, each halved until the line fits.
  LogbookEntry e = entry;
  for (std::string* text : {&e.technician, &e.what}) {
    *text = std::string(CutUtf8(*text, kMaxShortField));
  }
  std::string_view note = entry.note;
  std::string line = EncodeFields(e, note);
  // The checksum and '\n' add 9 bytes.
  const auto tooLong = [&line] { return line.size() + 9 > kLogbookMaxLine; };
  // Each pass escapes and encodes the whole line again, because escaping changes lengths. For
  // example, a 100000-byte note goes to 50000, then 25000, and so on, until the line fits or the
  // note is empty. Only after that are the reason and then the file halved in the same way.
  while (tooLong() && !note.empty()) {
    note = CutUtf8(note, note.size() / 2);
    line = EncodeFields(e, note);
  }
  for (std::string* text : {&e.why, &e.file}) {
    while (tooLong() && !text->empty()) {
      *text = std::string(CutUtf8(*text, text->size() / 2));
      line = EncodeFields(e, note);
    }
  }
  // The checksum is added last, so it covers the fields as they were actually cut.
  line += Hex8(Crc32(line));
  line += '\n';
  return line;
}

std::optional<LogbookEntry> DecodeLogbookLine(std::string_view line) {
  // The tab nine bytes from the end must be the one EncodeLogbookLine put before the eight
  // checksum digits, and body keeps that tab as the checksum did.
  if (line.size() < 9 || line[line.size() - 9] != '\t') return std::nullopt;
  const std::string_view body = line.substr(0, line.size() - 8);
  uint32_t crc = 0;
  const std::string_view sum = line.substr(line.size() - 8);
  const auto [end, err] = std::from_chars(sum.data(), sum.data() + sum.size(), crc, 16);
  // The checksum text must be its own Hex8 spelling, so "00001A2B" parses but fails. The UTF-8
  // check runs on the raw, still-escaped bytes.
  if (err != std::errc() || end != sum.data() + sum.size() || Hex8(crc) != sum ||
      Crc32(body) != crc || !IsUtf8(body)) {
    return std::nullopt;
  }
  std::vector<std::string_view> fields;
  size_t start = 0;
  // Splits on raw tabs: 13 tabs give 13 fields, and the checksum becomes the 14th.
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\t') continue;
    fields.push_back(body.substr(start, i - start));
    start = i + 1;
  }
  fields.push_back(sum);
  if (fields.size() != kFields || fields[0] != kVersion) return std::nullopt;

  // text[0] stays unused so that text[i] lines up with fields[i]. The version and the checksum are
  // never unescaped.
  std::array<std::string, kFields - 1> text;
  for (size_t i = 1; i + 1 < kFields; ++i) {
    std::optional<std::string> t = UnescapeField(fields[i]);
    if (!t) return std::nullopt;
    text[i] = std::move(*t);
  }
  LogbookEntry e;
  const std::optional<DateTime> time = ParseTime(text[1]);
  if (!time) return std::nullopt;
  e.time = *time;
  e.technician = std::move(text[2]);
  if (text[3] != kNoteWord) {
    size_t j = 0;
    while (j < kJobWords.size() && text[3] != kJobWords[j]) ++j;
    size_t o = 1;  // a line is only written for a final outcome
    while (o < kOutcomeWords.size() && text[4] != kOutcomeWords[o]) ++o;
    if (j == kJobWords.size() || o == kOutcomeWords.size()) return std::nullopt;
    e.job = static_cast<Job>(j);
    e.outcome = static_cast<Outcome>(o);
  } else if (!text[4].empty()) {
    return std::nullopt;
  }
  if (!ParseInt(text[5], &e.count) || !ParseInt(text[6], &e.total) ||
      !ParseInt(text[7], &e.faults) || !ParseInt(text[8], &e.port)) {
    return std::nullopt;
  }
  e.what = std::move(text[9]);
  e.file = std::move(text[10]);
  e.why = std::move(text[11]);
  e.note = std::move(text[12]);
  return e;
}

// Joins lines across chunk boundaries. Once a line grows past kLogbookMaxLine, its bytes are
// dropped and only the overlong flag remains until the next '\n', so memory stays bounded.
Status ReadLogbook(LogbookFile& file, Log& log, const std::function<void(LogbookEntry)>& each,
                   uint64_t* skipped) {
  if (skipped) *skipped = 0;
  std::string line;
  bool overlong = false;
  uint64_t number = 0;
  // Numbers lines from 1 in file order and counts skipped lines too, so the log names the line a
  // person sees in an editor.
  const auto take = [&] {
    ++number;
    std::optional<LogbookEntry> e;
    if (!overlong) e = DecodeLogbookLine(line);
    if (e) {
      each(std::move(*e));
    } else {
      if (skipped) ++*skipped;
      log.line("logbook: line " + std::to_string(number) +
               (overlong ? " is too long" : " is damaged") + "; skipped");
    }
    line.clear();
    overlong = false;
  };
  const Status read = file.read([&](std::string_view chunk) {
    while (!chunk.empty()) {
      const size_t nl = chunk.find('\n');
      // With no '\n' left, the rest of the chunk is kept in line and the loop ends, so the next
      // chunk continues the same line.
      const std::string_view piece = chunk.substr(0, nl);
      if (!overlong && line.size() + piece.size() <= kLogbookMaxLine) {
        line += piece;
      } else {
        overlong = true;
        line.clear();
      }
      if (nl == std::string_view::npos) break;
      take();
      chunk.remove_prefix(nl + 1);
    }
    return true;
  });
  // A last line without its '\n' was torn by a crash while it was written.
  if (!line.empty() || overlong) take();
  return read;
}

Status CheckLogbookNote(std::string_view note) {
  if (note.empty() || note.size() > kLogbookMaxNote || !IsUtf8(note)) {
    return Status::Error(Status::Kind::kInvalid, "a note is UTF-8 text of 1 to " +
                                                     std::to_string(kLogbookMaxNote) + " bytes");
  }
  return Status::Ok();
}

// The note is validated first, so nothing is appended for a rejected note.
Status AddLogbookNote(LogbookFile& file, const Clock& clock, const std::string& technician,
                      std::string_view note) {
  if (const Status valid = CheckLogbookNote(note); !valid.ok()) return valid;
  LogbookEntry e;
  e.time = clock.now();
  e.technician = technician;
  e.note = std::string(note);
  return file.append(EncodeLogbookLine(e));
}

LogbookRecorder::LogbookRecorder(LogbookFile& file, const Clock& clock, Log& log,
                                 std::string technician)
    : file_(file), clock_(clock), log_(log), technician_(std::move(technician)) {}

// Running reports are dropped, so a job yields one line, for its final outcome. The core's texts
// are converted from Windows-1252 here, but a chosen file gives its own UTF-8. A failed append is
// logged and counted, and only its first reason is kept.
void LogbookRecorder::jobReported(const JobReport& report) {
  if (report.outcome == Outcome::kRunning) return;
  LogbookEntry e;
  e.time = clock_.now();
  e.technician = technician_;
  e.job = report.job;
  e.outcome = report.outcome;
  e.count = report.count;
  e.total = report.total;
  e.faults = report.faults;
  e.port = report.port;
  e.what = Win1252ToUtf8(report.what);
  e.file = report.chosen ? report.chosen->utf8() : Win1252ToUtf8(report.file);
  e.why = Win1252ToUtf8(report.why);
  const Status s = file_.append(EncodeLogbookLine(e));
  if (!s.ok()) {
    const std::string why = std::string("logbook: cannot write the outcome of ") +
                            JobWord(report.job) + ": " + s.message();
    log_.line(why);
    ++failures_;
    if (failure_.empty()) failure_ = why;
  }
}

}  // namespace vu1
