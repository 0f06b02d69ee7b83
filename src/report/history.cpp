/*
 * Collects the tool's result files from the data folder into a newest-first list, and reads one
 * listed file back again. ListHistory filters the folder listing by name and size, reads each
 * candidate through Load, and keeps only its date, kind and per-address fault bits. Load picks the
 * parser by path and rejects a test-book entry whose recorded path differs from where it lies.
 * LoadHistoryItem later runs the same Load on the listed path and date. A file that fails is
 * logged and dropped rather than returned as an error.
 */
#include "report/history.h"

#include <algorithm>
#include <tuple>

#include "extpc/result_file.h"
#include "report/result_reader.h"
#include "testbook/entry_format.h"

namespace vu1 {

namespace {

constexpr std::string_view kEntryPrefix = "C:\\VU1_Buch_";

bool IsEntryName(const std::string& path) {
  return path.starts_with(kEntryPrefix) && path.ends_with(".txt");
}

// The file's bytes, or nothing (logged) when it is too large or cannot be read.
std::optional<std::string> ReadWhole(FileStore& files, Log& log, const std::string& path) {
  std::string content;
  uint64_t fileBytes = 0;
  // Bounded again, not only by the listing: the file may have grown since.
  const Status s = ReadWholeFile(files, path, &content, kMaxResultFileBytes, &fileBytes);
  // The size is checked before the status, so a file over the limit is logged as too large even
  // when its read also failed.
  if (fileBytes > kMaxResultFileBytes) {
    log.line("results file " + path + " skipped: larger than any file of the tool");
    return std::nullopt;
  }
  if (!s.ok()) {
    log.line("results file " + path + " skipped: " + s.message());
    return std::nullopt;
  }
  return content;
}

std::optional<TestResults> Load(FileStore& files, Log& log, const std::string& path,
                                const DateTime& modified) {
  const std::optional<std::string> content = ReadWhole(files, log, path);
  if (!content) return std::nullopt;
  std::string why;
  // Only the one fixed result-file path goes to ParseResultFile, which is given the listed
  // modification time; every other name is parsed as a test-book entry.
  std::optional<TestResults> r = path == kResultFile ? ParseResultFile(*content, modified, &why)
                                                     : ParseEntryFile(*content, &why);
  if (!r) {
    log.line("results file " + path + " skipped, not a file of the tool: " + why);
    return std::nullopt;
  }
  // An entry records its own path inside; a copy or renamed file whose recorded path differs from
  // where it was found is refused.
  if (r->source == ResultSource::kTestBook && r->path != path) {
    log.line("results file " + path + " skipped: it names itself " + r->path);
    return std::nullopt;
  }
  return r;
}

// Compared as a tuple, field by field: 2026-03-01 06:30 ranks above 2026-02-20 12:00 because the
// month decides before the day or the hour.
auto Newer(const DateTime& d) {
  return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second);
}

}  // namespace

std::vector<HistoryItem> ListHistory(FileStore& files, Log& log,
                                     std::vector<std::string>* tooLarge) {
  std::vector<HistoryItem> items;
  for (const DataFileInfo& info : files.listDataFolder()) {
    if (info.path != kResultFile && !IsEntryName(info.path)) continue;
    if (info.bytes > kMaxResultFileBytes) {
      log.line("results file " + info.path + " skipped: larger than any file of the tool");
      // Only this listing check reports to tooLarge; a file that grows past the limit after
      // listing is dropped in ReadWhole with a log line alone.
      if (tooLarge) tooLarge->push_back(info.path);
      continue;
    }
    const std::optional<TestResults> r = Load(files, log, info.path, info.modified);
    if (!r) continue;
    HistoryItem item{info.path, r->source, r->date, r->typeText, {}};
    // Only the fault bit of each address 0 to kLastListedAddress is kept, so later fault history
    // needs no second read of the file.
    for (int a = 0; a <= kLastListedAddress; ++a)
      item.faults[size_t(a)] = IsFault(r->byAddress[size_t(a)]);
    items.push_back(std::move(item));
  }
  // Newest date first; equal dates fall back to the path in descending order, so the result does
  // not depend on the order of the listing.
  std::stable_sort(items.begin(), items.end(), [](const HistoryItem& a, const HistoryItem& b) {
    if (Newer(a.date) != Newer(b.date)) return Newer(a.date) > Newer(b.date);
    return a.path > b.path;
  });
  return items;
}

std::optional<TestResults> LoadHistoryItem(FileStore& files, Log& log, const HistoryItem& item) {
  std::optional<TestResults> r = Load(files, log, item.path, item.date);
  // The result file is dated as it was listed (its time of writing).
  if (r && r->source == ResultSource::kExtPc) r->date = item.date;
  return r;
}

std::string DateTimeText(const DateTime& d) {
  return DateText(d) + " " + TwoDigits(d.hour) + ":" + TwoDigits(d.minute);
}

std::string DateText(const DateTime& d) {
  // Day and month go through TwoDigits, while the year is printed as std::to_string gives it.
  return TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + std::to_string(d.year);
}

}  // namespace vu1
