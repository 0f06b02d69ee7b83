/*
 * Checks the logbook helpers against hand-built lines: which lines a kind and day filter shows,
 * which times fall inside a test's report period, and how the tail reader keeps the newest taken
 * lines while counting dropped and damaged ones. At and Line build dates and lines with only the
 * fields these checks need.
 */
#include "report/logbook_view.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/memory_logbook.h"

namespace vu1 {
namespace {

DateTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  // The weekday is derived from the date, so each DateTime built here is consistent in all its
  // fields.
  return DateTime{year, month, day, hour, minute, second, WeekdayOf(year, month, day)};
}

LogbookEntry Line(std::optional<Job> job, DateTime time) {
  LogbookEntry e;
  e.time = time;
  e.technician = "Jörg";
  e.job = job;
  // Only a line without a job gets a note text, the kind KindOf reports as kNotes.
  if (!job) e.note = "Leuchtmittel Adresse 007 getauscht";
  return e;
}

TEST(LogbookFilterTest, KindAndDaysChooseTheLines) {
  const LogbookEntry note = Line(std::nullopt, At(2026, 12, 13, 0, 0, 0));
  const LogbookEntry connect = Line(Job::kConnect, At(2026, 12, 13, 23, 59, 59));
  const LogbookEntry search = Line(Job::kPortSearch, At(2026, 12, 12));
  const LogbookEntry upload = Line(Job::kTextsUpload, At(2026, 12, 14));
  const LogbookEntry testbook = Line(Job::kTestBook, At(2025, 1, 1));
  const LogbookEntry result = Line(Job::kGetResult, At(2026, 12, 13));
  const LogbookEntry light = Line(Job::kServiceCommand, At(2026, 12, 13));
  const LogbookEntry print = Line(Job::kPrintJob, At(2026, 12, 13));
  using K = LogbookKind;
  const std::optional<DateTime> none;
  // The bound cases set an hour on the bound that differs from the entry's, to show that only the
  // day counts: a from at 23:00 still admits a note at 00:00 of the same day, and a to at 00:00
  // admits a connect at 23:59:59.
  const struct {
    const char* name;
    LogbookFilter filter;
    const LogbookEntry& entry;
    bool shown;
  } cases[] = {
      {"all, no days", {}, testbook, true},
      {"note as note", {K::kNotes, none, none}, note, true},
      {"a job is no note", {K::kNotes, none, none}, connect, false},
      {"connect is a connection", {K::kConnection, none, none}, connect, true},
      {"so is the port search", {K::kConnection, none, none}, search, true},
      {"upload is texts", {K::kTexts, none, none}, upload, true},
      {"test book", {K::kTestBook, none, none}, testbook, true},
      {"Get Result is the external PC", {K::kExtPc, none, none}, result, true},
      {"light is a service command", {K::kService, none, none}, light, true},
      {"print job is the printer", {K::kPrinter, none, none}, print, true},
      {"print job is not the test book", {K::kTestBook, none, none}, print, false},
      {"from: the first second of the day counts",
       {K::kAll, At(2026, 12, 13, 23), none},
       note,
       true},
      {"from: the day before is out", {K::kAll, At(2026, 12, 13), none}, search, false},
      {"to: the last second of the day counts",
       {K::kAll, none, At(2026, 12, 13, 0)},
       connect,
       true},
      {"to: the day after is out", {K::kAll, none, At(2026, 12, 13)}, upload, false},
      {"from and to the same day", {K::kAll, At(2026, 12, 13), At(2026, 12, 13)}, connect, true},
      {"kind and days together", {K::kTexts, At(2026, 12, 13), At(2026, 12, 13)}, upload, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shows(c.filter, c.entry), c.shown);
  }
}

HistoryItem Tested(DateTime date, ResultSource source = ResultSource::kTestBook) {
  HistoryItem item;
  item.date = date;
  item.source = source;
  return item;
}

TEST(LogbookPeriodTest, FromTheTestBeforeToTheEndOfTheReportedDay) {
  // Newest first, as the list gives them; a result file of the external PC is no test.
  const std::vector<HistoryItem> history = {
      Tested(At(2026, 3, 1, 6, 30)), Tested(At(2026, 2, 20), ResultSource::kExtPc),
      Tested(At(2026, 2, 1, 6, 30)), Tested(At(2026, 1, 1, 6, 30))};
  // The March test's own item is not earlier than itself and the external PC result of 20 February
  // is no test, so the period starts after 1 February 06:30.
  const LogbookPeriod march = ReportPeriod(history, At(2026, 3, 1, 6, 30));
  // No test-book item precedes 1 January, so after stays empty and every earlier line belongs to
  // this period.
  const LogbookPeriod first = ReportPeriod(history, At(2026, 1, 1, 6, 30));
  const struct {
    const char* name;
    const LogbookPeriod& period;
    DateTime time;
    bool in;
  } cases[] = {
      {"the time of the test before is out", march, At(2026, 2, 1, 6, 30), false},
      {"a second after it is in", march, At(2026, 2, 1, 6, 30, 1), true},
      {"the day of the external PC's result is in", march, At(2026, 2, 20), true},
      {"after the test on its day is in", march, At(2026, 3, 1, 17, 45), true},
      {"the last second of its day is in", march, At(2026, 3, 1, 23, 59, 59), true},
      {"the next day is out", march, At(2026, 3, 2, 0, 0, 0), false},
      {"first test: every earlier line", first, At(2019, 5, 5), true},
      {"first test: its day", first, At(2026, 1, 1, 20), true},
      {"first test: the next day is out", first, At(2026, 1, 2, 8), false},
  };
  // Each case runs InPeriod once; the exclusive start and inclusive end are checked one second
  // apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InPeriod(c.period, c.time), c.in);
  }
  EXPECT_FALSE(first.after);
  ASSERT_TRUE(march.after);
  EXPECT_EQ(march.after->month, 2);
  EXPECT_EQ(march.after->day, 1);
}

TEST(LogbookTailTest, KeepsTheNewestTakenLinesAndCountsTheRest) {
  test::MemoryLogbook book;
  // Odd days are connects and even days test-book lines, six valid lines in all; the extra line
  // cannot be decoded and is counted as damaged.
  for (int day = 1; day <= 6; ++day) {
    book.content +=
        EncodeLogbookLine(Line(day % 2 ? Job::kConnect : Job::kTestBook, At(2026, 12, day)));
  }
  book.content += "damaged\n";
  test::RecordingLog log;
  // A limit above the number of lines keeps them all, so older stays 0.
  const LogbookTail all = ReadLogbookTail(book, log, 100);
  EXPECT_EQ(all.entries.size(), 6u);
  EXPECT_EQ(all.older, 0u);
  EXPECT_EQ(all.damaged, 1u);

  const LogbookTail newest =
      ReadLogbookTail(book, log, 2, [](const LogbookEntry& e) { return e.job == Job::kTestBook; });
  ASSERT_EQ(newest.entries.size(), 2u);
  EXPECT_EQ(newest.entries[0].time.day, 4);
  EXPECT_EQ(newest.entries[1].time.day, 6);
  EXPECT_EQ(newest.older, 1u);  // day 2; the connects were not taken
  EXPECT_TRUE(newest.status.ok());
}

}  // namespace
}  // namespace vu1
