/*
 * Tests the logbook line format and reader against an in-memory logbook, a fake clock and a log
 * that records its lines. Download builds one entry whose reason holds a tab, a line break, a
 * backslash and a control byte, so every escape is exercised. The tests cover round trips, the
 * cutting of long fields, the skipping of damaged lines, and how the recorder handles final
 * outcomes, notes and write failures.
 */
#include "installation/logbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "support/fakes.h"
#include "support/memory_logbook.h"

namespace vu1 {
namespace {

using test::FakeClock;
using test::RecordingLog;

using test::MemoryLogbook;

// faults and what keep their defaults, so the encoded line also shows a zero field and an empty
// field.
LogbookEntry Download() {
  LogbookEntry e;
  e.time = DateTime{2026, 12, 13, 16, 5, 9, 6};
  e.technician = "Jörg Weiß";
  e.job = Job::kTextsDownload;
  e.outcome = Outcome::kLineLost;
  e.count = 123;
  e.total = 999;
  e.port = 3;
  e.file = "C:\\VU1_Orte.txt";
  e.why = "the line was lost\tafter\r\n123 \\ records\x01";
  return e;
}

std::vector<LogbookEntry> ReadAll(MemoryLogbook& book, RecordingLog& log) {
  std::vector<LogbookEntry> entries;
  EXPECT_TRUE(
      ReadLogbook(book, log, [&entries](LogbookEntry e) { entries.push_back(std::move(e)); }).ok());
  return entries;
}

TEST(Logbook, LineKeepsEveryFieldAndHoldsNoBreakOrTab) {
  const std::string line = EncodeLogbookLine(Download());
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\r'), 0);
  // The expected text shows each escape: a tab as \t, CR LF as \r\n, a backslash doubled and byte
  // 1 as \x01. The empty what and the empty note appear as doubled tabs.
  EXPECT_TRUE(
      line.starts_with("1\t2026-12-13 16:05:09\tJörg Weiß\ttexts-download\tline-lost\t123\t"
                       "999\t0\t3\t\tC:\\\\VU1_Orte.txt\tthe line was lost\\tafter\\r\\n123 \\\\ "
                       "records\\x01\t\t"))
      << line;

  // Encoding the decoded entry again must give identical bytes, which holds only if every field
  // survives escaping and unescaping unchanged.
  const std::optional<LogbookEntry> back = DecodeLogbookLine(line.substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(EncodeLogbookLine(*back), line);
  EXPECT_EQ(back->why, Download().why);
  EXPECT_EQ(back->technician, "Jörg Weiß");
  EXPECT_EQ(back->job, Job::kTextsDownload);
  EXPECT_EQ(back->outcome, Outcome::kLineLost);
  EXPECT_EQ(back->count, 123);
  EXPECT_EQ(back->total, 999);
  EXPECT_EQ(back->port, 3);
}

// The logbook is where a job's outcome is read whole: a long path and a reason that names it
// again stay as they are; only a line that could not fit gives way, its reason first.
TEST(Logbook, LongPathsAndReasonsStayWhole) {
  // The path is over 600 bytes and the reason repeats it, so the line is long but still under
  // kLogbookMaxLine, and neither text may be cut.
  LogbookEntry e = Download();
  e.file = "/home/techniker/" + std::string(600, 'o') + "/VU1_Orte.txt";
  e.why = "cannot create " + e.file + ".part: No space left on device";
  std::string line = EncodeLogbookLine(e);
  std::optional<LogbookEntry> back = DecodeLogbookLine(line.substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->file, e.file);
  EXPECT_EQ(back->why, e.why);

  // 6000 control bytes escape to 24000 bytes, nearly three times the limit. With no note to
  // shorten, the reason is halved until the line fits, and the file stays whole.
  e.why = std::string(6000, '\x01');  // four bytes each, escaped
  line = EncodeLogbookLine(e);
  EXPECT_LE(line.size(), kLogbookMaxLine);
  back = DecodeLogbookLine(line.substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->file, e.file);
  EXPECT_LT(back->why.size(), e.why.size());
}

TEST(Logbook, DamagedLinesAreSkippedAndTheRestIsRead) {
  const std::string good = EncodeLogbookLine(Download());
  std::string altered = good;
  altered[30] = altered[30] == 'x' ? 'y' : 'x';
  std::string wrongUtf8 = good;
  // Swapping the two-byte UTF-8 ö for one Windows-1252 byte breaks both the checksum and the
  // line's UTF-8.
  wrongUtf8.replace(wrongUtf8.find("ö"), 2, "\xF6");
  const std::string torn = good.substr(0, good.size() / 2);
  const struct {
    const char* name;
    std::string bad;
  } cases[] = {
      {"altered byte", altered},
      {"no UTF-8", wrongUtf8},
      {"torn by a crash, then a newer line", torn + "\n"},
      {"too long", std::string(kLogbookMaxLine + 10, 'a') + "\n"},
      {"empty", "\n"},
      {"unknown job", "1\t2026-12-13 16:05:09\tX\tteleport\tdone\t0\t0\t0\t0\t\t\t\t\t00000000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryLogbook book;
    book.content = good + c.bad + good;
    RecordingLog log;
    uint64_t skipped = 0;
    std::vector<LogbookEntry> entries;
    ASSERT_TRUE(
        ReadLogbook(
            book, log, [&entries](LogbookEntry e) { entries.push_back(std::move(e)); }, &skipped)
            .ok());
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(skipped, 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("line 2 is"), std::string::npos) << log.lines[0];
  }
}

TEST(Logbook, TornLastLineIsSkipped) {
  const std::string good = EncodeLogbookLine(Download());
  MemoryLogbook book;
  // The first read decodes the unterminated last line, since only its '\n' is missing. The second
  // read keeps just 20 bytes, which fail. The log is shared, so its single line comes from the
  // second read.
  book.content = good + good.substr(0, good.size() - 1);  // its '\n' never reached the disk
  RecordingLog log;
  // A line without its '\n' still decodes when all else is there; a cut one does not.
  EXPECT_EQ(ReadAll(book, log).size(), 2u);
  book.content = good + good.substr(0, 20);
  EXPECT_EQ(ReadAll(book, log).size(), 1u);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Logbook, RecorderWritesFinalOutcomesOnlyAndNotes) {
  MemoryLogbook book;
  FakeClock clock;
  clock.setLocal(2026, 12, 13, 9, 30, 0);
  RecordingLog log;
  LogbookRecorder recorder(book, clock, log, "Anna");
  // This report is skipped, so the three entries read later are two outcomes and one note.
  recorder.jobReported({.job = Job::kConnect, .outcome = Outcome::kRunning});
  // The core's texts are Windows-1252; the logbook holds UTF-8.
  recorder.jobReported(
      {.job = Job::kConnect, .outcome = Outcome::kDone, .port = 2, .what = "TQ-2"});
  // The file is given in Windows-1252 as byte C4 and is read back from the logbook as UTF-8 Ä.
  recorder.jobReported({.job = Job::kTestBook,
                        .outcome = Outcome::kFileError,
                        .count = 64,
                        .faults = 3,
                        .file = "C:\\VU1_Buch_\xC4.txt",
                        .why = "No space left on device"});
  ASSERT_TRUE(AddLogbookNote(book, clock, "Anna", "Leuchtmittel Adresse 007 getauscht").ok());
  // The empty note, the lone non-UTF-8 byte and the note one byte too long append nothing, as the
  // count of three entries confirms.
  EXPECT_FALSE(AddLogbookNote(book, clock, "Anna", "").ok());
  EXPECT_FALSE(AddLogbookNote(book, clock, "Anna", "\xC4").ok());
  EXPECT_FALSE(AddLogbookNote(book, clock, "Anna", std::string(kLogbookMaxNote + 1, 'a')).ok());

  const std::vector<LogbookEntry> entries = ReadAll(book, log);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].job, Job::kConnect);
  EXPECT_EQ(entries[0].what, "TQ-2");
  EXPECT_EQ(entries[0].port, 2);
  EXPECT_EQ(entries[1].outcome, Outcome::kFileError);
  EXPECT_EQ(entries[1].faults, 3);
  EXPECT_EQ(entries[1].count, 64);
  EXPECT_EQ(entries[1].file, "C:\\VU1_Buch_Ä.txt");
  EXPECT_EQ(entries[1].why, "No space left on device");
  EXPECT_FALSE(entries[2].job);
  EXPECT_EQ(entries[2].note, "Leuchtmittel Adresse 007 getauscht");
  EXPECT_EQ(entries[2].technician, "Anna");
  EXPECT_EQ(entries[2].time.hour, 9);
  EXPECT_EQ(entries[2].time.minute, 30);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(recorder.failure().empty());

  // A logbook that cannot be written is reported in the log; the job goes on.
  book.failure = Status::Error(Status::Kind::kIo, "disk full");
  recorder.jobReported({.job = Job::kGetResult, .outcome = Outcome::kDone});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "logbook: cannot write the outcome of get-result: disk full");
  EXPECT_EQ(recorder.failure(), log.lines[0]);
}

TEST(Logbook, HostileLongFieldsStillGiveOneReadableLine) {
  LogbookEntry e = Download();
  // Both texts far exceed the limit: the note is cut first, then the reason, and the result must
  // still decode.
  e.why = std::string(100000, '\x01');
  e.note = std::string(100000, 'n');
  const std::string line = EncodeLogbookLine(e);
  EXPECT_LE(line.size(), kLogbookMaxLine);
  EXPECT_TRUE(DecodeLogbookLine(line.substr(0, line.size() - 1)));
}

}  // namespace
}  // namespace vu1
