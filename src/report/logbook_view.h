#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "installation/logbook.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/status.h"
#include "report/history.h"

namespace vu1 {

// What the logbook's lines are about, as the window "Betriebsbuch" filters them.
enum class LogbookKind {
  kAll,         // every line
  kConnection,  // port search, connect request, a port opened
  kTexts,       // location texts to and from the unit and the files
  kTestBook,    // test-book entries
  kExtPc,       // the external PC window: its commands and Get Result
  kService,     // commands of the main window: light, clock, factory settings
  kPrinter,     // print jobs and the saved printer text
  kNotes,       // the technician's notes
};
inline constexpr int kLogbookKindCount = 8;

// The kind of one line (never kAll).
LogbookKind KindOf(const LogbookEntry& entry);

// Which lines are shown: of a kind (kAll: any) and within the days from and to (both included;
// only their date counts; nothing: no bound on that side).
struct LogbookFilter {
  LogbookKind kind = LogbookKind::kAll;
  std::optional<DateTime> from;
  std::optional<DateTime> to;
};
bool Shows(const LogbookFilter& filter, const LogbookEntry& entry);

// The lines of the logbook that belong to the report of one test: those after the test before
// it (its date and time excluded) up to the end of the reported test's day. The test's date is
// the unit's clock and a line's time the PC's, so the whole day of the test is taken: what the
// technician did and noted after the test on that visit belongs to it. Before the first test
// there is no earlier one, and every earlier line belongs to it (the installation's history up
// to its first report).
struct LogbookPeriod {
  std::optional<DateTime> after;  // the test before; nothing for the first test
  DateTime until;                 // 23:59:59 of the reported test's day
};
// The period of the test of date among history (test-book entries; the external PC's result
// file is no test of the installation and is passed over).
LogbookPeriod ReportPeriod(const std::vector<HistoryItem>& history, const DateTime& date);
bool InPeriod(const LogbookPeriod& period, const DateTime& time);

// The newest lines of a logbook that a reader keeps, how many were left out, and how many
// damaged lines were skipped.
struct LogbookTail {
  std::deque<LogbookEntry> entries;  // oldest first, as in the file
  uint64_t older = 0;                // lines kept out because more than the limit were taken
  uint64_t damaged = 0;              // damaged lines skipped (ReadLogbook logs each)
  Status status = Status::Ok();      // why the logbook could not be read to its end
};
// Reads file and keeps the newest limit lines for which take holds (every line when take is
// empty), so that a logbook of any size is read in bounded memory.
LogbookTail ReadLogbookTail(LogbookFile& file, Log& log, size_t limit,
                            const std::function<bool(const LogbookEntry&)>& take = {});

}  // namespace vu1
