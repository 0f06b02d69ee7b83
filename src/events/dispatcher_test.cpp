/*
 * Drives the dispatcher through the fixture's receive helper and checks receive mode, status line,
 * flags and collected text. A table gives one byte in each of several modes with its expected
 * effect. Further tests follow the printer fallback, the Timer2 status after the end-reached code,
 * the end of a location download, the upload count and line collection in download mode. Two more
 * check that each handler mode reaches its own handler and that long pseudo-random streams in
 * every mode keep the counters in range.
 */
#include "events/dispatcher.h"

#include <optional>

#include "support/tool_fixture.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

using DispatcherTest = ToolFixture;

// One byte received in one mode, with the state expected afterwards.
struct Case {
  const char* name;
  int32_t mode;
  char byte;
  int32_t modeAfter;
  std::optional<std::string> statusAfter;  // empty: the status line is unchanged
  // Defaults to false, so only the cases that give a sixth value expect the flag set.
  bool portAnswered = false;
};

// The same byte acts differently by mode: the byte of idle_tq1 sets a status there, but
// printer_takes_control_codes leaves it to the printer handler without any status change.
const Case kCases[] = {
    {"search_answer_sets_flag_only", mode::kSearch, '\x07', mode::kSearch, std::nullopt, true},
    {"search_drops_other_bytes", mode::kSearch, 'A', mode::kSearch, std::nullopt},
    {"search_drops_connect_answer", mode::kSearch, '\x09', mode::kSearch, std::nullopt},
    {"idle_search_answer_shows_found", mode::kIdle, '\x07', mode::kIdle, " COM Port found ", true},
    {"idle_tq1", mode::kIdle, '\x09', mode::kIdle, " TQ-1 is connect "},
    {"connect_tq1", mode::kConnect, '\x09', mode::kConnect, " TQ-1 is connect "},
    {"connect_tq2", mode::kConnect, '\x01', mode::kConnect, " TQ-2 erkannt "},
    {"connect_ignores_end_reached", mode::kConnect, '\x03', mode::kConnect, std::nullopt},
    {"idle_end_reached", mode::kIdle, '\x03', mode::kIdle, " Ende erreicht "},
    {"download_end_reached", mode::kLocationDownload, '\x03', mode::kLocationDownload,
     " Ende erreicht "},
    {"idle_code2_two_blanks", mode::kIdle, '\x02', mode::kIdle, "  "},
    {"idle_ignores_165", mode::kIdle, '\xA5', mode::kIdle, std::nullopt},
    {"idle_ignores_99", mode::kIdle, 'c', mode::kIdle, std::nullopt},
    {"connect_ignores_165", mode::kConnect, '\xA5', mode::kConnect, std::nullopt},
    {"idle_record_follows", mode::kIdle, '\x05', mode::kLocationRecord, std::nullopt},
    {"download_record_follows", mode::kLocationDownload, '\x05', mode::kLocationRecord,
     std::nullopt},
    {"idle_end_of_texts", mode::kIdle, '\x06', mode::kIdle, "Ortstexte Download beendet "},
    {"download_end_of_texts", mode::kLocationDownload, '\x06', mode::kIdle,
     "Ortstexte Download beendet "},
    {"idle_record_taken", mode::kIdle, '\x08', mode::kIdle, "Ortstexte Upload gestartet "},
    {"idle_other_starts_printer", mode::kIdle, 'X', mode::kPrinter, std::nullopt},
    {"connect_other_starts_printer", mode::kConnect, '\x0D', mode::kPrinter, std::nullopt},
    {"download_other_is_collected", mode::kLocationDownload, 'X', mode::kLocationDownload,
     std::nullopt},
    {"printer_takes_control_codes", mode::kPrinter, '\x09', mode::kPrinter, std::nullopt},
    {"printer_takes_search_answer", mode::kPrinter, '\x07', mode::kPrinter, std::nullopt},
    {"record_mode_keeps_codes", mode::kLocationRecord, '\x06', mode::kLocationRecord, std::nullopt},
    {"test_book_keeps_codes", mode::kTestBookHeader, '\x09', mode::kTestBookHeader, std::nullopt},
    {"ext_pc_keeps_codes", mode::kExtConnect, '\x07', mode::kExtConnect, std::nullopt},
};

TEST_F(DispatcherTest, ModeByCharacterTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tool.g.receiveMode = c.mode;
    // Reset per case so that a case expecting no flag cannot pass on one left set by an earlier
    // case.
    tool.g.portAnswered = false;
    // A marker text: a case with an empty statusAfter expects exactly this afterwards.
    status() = "before";
    receive(std::string_view(&c.byte, 1));
    EXPECT_EQ(tool.g.receiveMode, c.modeAfter);
    EXPECT_EQ(status(), c.statusAfter.value_or("before"));
    EXPECT_EQ(tool.g.portAnswered, c.portAnswered);
    // Every path stores the byte in inputString before routing, whatever the mode.
    EXPECT_EQ(tool.g.inputString, std::string(1, c.byte));
    // Reset what a case may leave behind for the next one.
    tool.g.printerLine.clear();
    tool.g.lineBuffer.clear();
    tool.g.lineCharCount = 0;
    tool.g.rxIndex = 0;
  }
}

TEST_F(DispatcherTest, FallBackHandsTheSameCharacterToThePrinter) {
  tool.g.receiveMode = mode::kConnect;
  tool.g.captureOpen = true;
  // The restart closes the open capture, and the same X then becomes the printer's first
  // character, so rxIndex is 1.
  receive("X");
  EXPECT_EQ(tool.g.receiveMode, mode::kPrinter);
  EXPECT_FALSE(tool.g.captureOpen);
  EXPECT_EQ(tool.g.printerLine, "X");
  EXPECT_EQ(tool.g.rxIndex, 1);
}

TEST_F(DispatcherTest, CarriageReturnInIdleStartsAPrintJob) {
  tool.g.receiveMode = mode::kIdle;
  // In idle mode the CR is no known code, so, like any other byte, it starts a print job.
  receive("\r");
  EXPECT_EQ(tool.g.receiveMode, mode::kPrinter);
  EXPECT_TRUE(tool.g.captureOpen);  // the CR was the printer's first character: a line ended
}

TEST_F(DispatcherTest, EndReachedShowsDownloadCompleteAfter1700Ms) {
  skipPortSearch();
  tool.g.receiveMode = mode::kIdle;
  receive("\x03");
  // Timer2's interval is 1700 ms: at 1699 the end-reached text still shows, and one more
  // millisecond fires it.
  advance(1699);
  EXPECT_EQ(status(), " Ende erreicht ");
  advance(1);
  EXPECT_EQ(status(), " Download komplett ");
  EXPECT_FALSE(tool.timers.enabled(TimerId::Timer2));
}

TEST_F(DispatcherTest, EndOfTextsFillsProgressAndEditorAndClosesDownloadFile) {
  cmdUploadOrtstexte_Click(tool);
  // A first record collected into the download file, so that the end of texts has a record and an
  // open file to settle.
  receive("\x05 Flur 2 \r");
  ASSERT_TRUE(files.anyOpen());
  // Any earlier value is replaced: the end of texts sets the value to 999.
  tool.form1.STprogressBar1 = {12, 999};
  // A hand edit that the end of texts overwrites with the first location text.
  tool.form1.txtOrt = "edited";
  // Set directly so that the following code is handled in download mode.
  tool.g.receiveMode = mode::kLocationDownload;
  receive("\x06");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 999);
  EXPECT_EQ(tool.form1.txtOrt, "Flur 2");
  EXPECT_FALSE(files.anyOpen());
}

TEST_F(DispatcherTest, UploadCountShownWhenLastRecordWasSent) {
  tool.g.receiveMode = mode::kIdle;
  // 998 plus the record just taken gives the 999 shown in the status.
  tool.g.uploadCount = 998;
  tool.g.uploadLastSent = true;
  receive("\x08");
  EXPECT_EQ(tool.g.uploadCount, 999);
  EXPECT_EQ(status(), "999 Ortstexte wurden geladen ");
}

TEST_F(DispatcherTest, LineCollectionWritesLinesToTheLogAndDropsLongRuns) {
  tool.g.receiveMode = mode::kLocationDownload;
  status() = "before";
  // The logged line ends with the CR, as the collection keeps it.
  receive("AB\r");
  EXPECT_EQ(status(), " line ");
  EXPECT_EQ(log.lines.back(), "line received while waiting for location texts: AB\r");
  EXPECT_TRUE(tool.g.lineBuffer.empty());
  EXPECT_EQ(tool.g.lineCharCount, 0);

  const size_t logged = log.lines.size();
  // The counter passes 40 on the 41st byte, so the buffer is cleared with nothing logged.
  receive(std::string(41, 'x'));
  EXPECT_TRUE(tool.g.lineBuffer.empty());  // 41 characters without CR are dropped
  // Collection starts over after the drop, and nothing new reaches the log.
  receive("yz");
  EXPECT_EQ(tool.g.lineBuffer, "yz");
  EXPECT_EQ(log.lines.size(), logged);
}

TEST_F(DispatcherTest, TqTwoAnswerResetsTheLineCollection) {
  tool.g.receiveMode = mode::kLocationDownload;
  // "abc" is collected first, then the TQ-2 code clears both buffer and count.
  receive("abc\x01");
  EXPECT_TRUE(tool.g.lineBuffer.empty());
  EXPECT_EQ(tool.g.lineCharCount, 0);
}

// Every mode that hands its characters to one handler reaches that handler: an "A" leaves the
// handler's own trace, and no other mode's.
TEST_F(DispatcherTest, EveryHandlerModeReachesItsHandler) {
  struct Route {
    int32_t mode;
    bool (*reached)(const Tool&);
  };
  // The test-book and result collectors all store the byte as rxChars[0], so three routes share
  // this check.
  bool (*const collected)(const Tool&) = [](const Tool& t) {
    return t.g.rxIndex == 1 && t.g.rxChars[0] == "A";
  };
  const Route routes[] = {
      {mode::kLocationRecord, [](const Tool& t) { return t.g.downloadRecord == "A"; }},
      {mode::kTestBookHeader, collected},
      {mode::kTestBookEntry, collected},
      {mode::kExtStartCheck,
       [](const Tool& t) { return t.form3.lblStatus1 == "Start Check error A"; }},
      {mode::kExtStatus, [](const Tool& t) { return t.form3.lblStatus1 == "VU1 is busy A"; }},
      {mode::kExtResult, collected},
      {mode::kExtConnect,
       [](const Tool& t) { return t.form3.lblStatus1 == "VU1 is not connectedA"; }},
      {mode::kPrinter, [](const Tool& t) { return t.g.printerLine == "A"; }},
  };
  for (const Route& route : routes) {
    tool.g.receiveMode = route.mode;
    // Every trace is cleared per route, so a check can pass only on this route's byte.
    tool.g.rxIndex = 0;
    tool.g.rxChars[0].clear();
    tool.g.downloadRecord.clear();
    tool.g.printerLine.clear();
    tool.form3.lblStatus1.clear();
    receive("A");
    int reachedBy = 0;
    // Counts every route whose check passes now, to catch a byte that reached more than one
    // handler.
    for (const Route& other : routes) reachedBy += other.reached(tool) ? 1 : 0;
    EXPECT_TRUE(route.reached(tool)) << "mode " << route.mode;
    // The three collectors leave the same trace; any other handler leaves its own alone.
    EXPECT_EQ(reachedBy, route.reached == collected ? 3 : 1) << "mode " << route.mode;
  }
}

TEST_F(DispatcherTest, RandomStreamsInEveryModeStayInBounds) {
  // A fixed list of receive modes, each fed 4096 bytes in turn.
  const int32_t modes[] = {0, 5, 18, 19, 20, 21, 22, 23, 24, 98, 99, 100};
  uint32_t seed = 12345;
  for (int32_t m : modes) {
    tool.g.receiveMode = m;
    std::string bytes(4096, '\0');
    for (char& b : bytes) {
      // A linear congruential generator with a fixed seed, so the stream is the same on every run;
      // the top 8 bits of each state become the byte.
      seed = seed * 1664525u + 1013904223u;
      b = char(seed >> 24);
    }
    receive(bytes);
    // Whatever the bytes, line collection never holds a count above 40 and rxIndex never goes
    // negative.
    EXPECT_LE(tool.g.lineCharCount, 40);
    EXPECT_GE(tool.g.rxIndex, 0);
  }
}

}  // namespace
}  // namespace vu1::test
