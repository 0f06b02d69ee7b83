/*
 * Sorts logbook lines into kinds by their job, filters them by kind and day, works out which lines
 * belong to one test's report, and reads the newest matching lines of a logbook. Filter bounds
 * compare only year, month and day, while report periods compare to the second. ReadLogbookTail
 * keeps a sliding window over the lines ReadLogbook hands to it.
 */
#include "report/logbook_view.h"

#include <tuple>

namespace vu1 {

namespace {

auto DayKey(const DateTime& t) { return std::tuple(t.year, t.month, t.day); }
auto TimeKey(const DateTime& t) {
  return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

LogbookKind KindOf(const LogbookEntry& entry) {
  if (!entry.job) return LogbookKind::kNotes;
  switch (*entry.job) {
    case Job::kPortSearch:
    case Job::kConnect:
    case Job::kPortOpen:
      return LogbookKind::kConnection;
    case Job::kTextsDownload:
    case Job::kTextsUpload:
    case Job::kTextsLoad:
    case Job::kTextsSave:
      return LogbookKind::kTexts;
    case Job::kTestBook:
      return LogbookKind::kTestBook;
    case Job::kGetResult:
    case Job::kExtCommand:
      return LogbookKind::kExtPc;
    case Job::kServiceCommand:
      return LogbookKind::kService;
    case Job::kPrintJob:
    case Job::kPrinterTextSave:
      return LogbookKind::kPrinter;
  }
  // Reached only for a job value outside the listed cases; such a line counts as a note.
  return LogbookKind::kNotes;
}

bool Shows(const LogbookFilter& filter, const LogbookEntry& entry) {
  if (filter.kind != LogbookKind::kAll && KindOf(entry) != filter.kind) return false;
  // Comparing days only makes both bounds inclusive whatever their hour: a line at 00:00 passes a
  // from of 23:00 on the same day.
  if (filter.from && DayKey(entry.time) < DayKey(*filter.from)) return false;
  if (filter.to && DayKey(entry.time) > DayKey(*filter.to)) return false;
  return true;
}

LogbookPeriod ReportPeriod(const std::vector<HistoryItem>& history, const DateTime& date) {
  LogbookPeriod period;
  period.until = date;
  period.until.hour = 23;
  period.until.minute = 59;
  period.until.second = 59;
  for (const HistoryItem& item : history) {
    // Items at or after the reported date, the reported test itself included, and external PC
    // results are skipped; the latest of the rest wins, whatever the order of history.
    if (item.source != ResultSource::kTestBook || TimeKey(item.date) >= TimeKey(date)) continue;
    if (!period.after || TimeKey(item.date) > TimeKey(*period.after)) period.after = item.date;
  }
  return period;
}

bool InPeriod(const LogbookPeriod& period, const DateTime& time) {
  if (period.after && TimeKey(time) <= TimeKey(*period.after)) return false;
  return TimeKey(time) <= TimeKey(period.until);
}

LogbookTail ReadLogbookTail(LogbookFile& file, Log& log, size_t limit,
                            const std::function<bool(const LogbookEntry&)>& take) {
  LogbookTail tail;
  tail.status = ReadLogbook(
      file, log,
      [&](LogbookEntry e) {
        if (take && !take(e)) return;
        tail.entries.push_back(std::move(e));
        // Past the limit the oldest kept line goes: with a limit of 2 and taken lines of days 2, 4
        // and 6, days 4 and 6 stay and older ends at 1.
        if (tail.entries.size() > limit) {
          tail.entries.pop_front();
          ++tail.older;
        }
      },
      &tail.damaged);
  return tail;
}

}  // namespace vu1
