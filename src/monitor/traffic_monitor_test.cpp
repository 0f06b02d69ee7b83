// The traffic record: its formatting, its bound, and its taps on the port and the receive path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/dispatcher.h"
#include "monitor/monitored_port.h"
#include "monitor/traffic_format.h"
#include "monitor/traffic_record.h"
#include "support/tool_fixture.h"

namespace vu1 {
namespace {

TEST(TrafficFormatTest, ByteTextNamesControlCodesAndKeepsWindows1252Text) {
  const struct {
    unsigned char byte;
    const char* text;
  } cases[] = {
      {0x00, "<NUL>"}, {0x02, "<STX>"},  {0x03, "<ETX>"}, {0x04, "<EOT>"}, {0x06, "<ACK>"},
      {0x0A, "<LF>"},  {0x0D, "<CR>"},   {0x1F, "<US>"},  {0x7F, "<DEL>"}, {0x81, "<81>"},
      {0x9D, "<9D>"},  {0xA0, "<NBSP>"}, {' ', " "},      {'@', "@"},      {0xA7, "\xA7"},
      {0xFC, "\xFC"},  {0x80, "\x80"},   {0xFF, "\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteText(c.byte), c.text) << int(c.byte);
}

TEST(TrafficFormatTest, LineHasTimeDirectionHexTextAndTheFramesNamed) {
  EXPECT_EQ(FormatPiece(1120, 1000, Direction::kSent, std::string("\x03@\x04", 3)),
            "      120 ms  PC->VU1  03 40 04" + std::string(41, ' ') + "<ETX>@<EOT>");
  EXPECT_EQ(
      FormatPiece(1000, 1000, Direction::kReceived, std::string("T\xFCr\r\n\0", 6)),
      "        0 ms  VU1->PC  54 FC 72 0D 0A 00" + std::string(32, ' ') + "T\xFCr<CR><LF><NUL>");
  EXPECT_EQ(FormatPiece(1000, 1000, Direction::kReceived, std::string(16, 'A')),
            "        0 ms  VU1->PC  41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  " +
                std::string(16, 'A'));

  // A history line names its frames after the text, padded to a full line of characters.
  TrafficRecord record(1000);
  record.record(Direction::kSent, std::string("\x03@\x04", 3), 1120);
  record.record(Direction::kReceived, "\x09", 1130);
  ASSERT_EQ(record.entries().size(), 2u);
  EXPECT_EQ(FormatEntry(record, record.entries()[0]),
            "      120 ms  PC->VU1  03 40 04" + std::string(41, ' ') + "<ETX>@<EOT>" +
                std::string(5, ' ') + "  Verbindungsanfrage");
  EXPECT_EQ(TimeText(record.entries()[1], 1000), "130 ms");
  EXPECT_EQ(HexText(record.entries()[1].bytes()), "09");
  EXPECT_EQ(BytesText(record.entries()[1].bytes()), "<HT>");
  EXPECT_EQ(NamesText(record, record.entries()[1]), "VU1 verbunden");
}

// Bytes of one direction share a line while no pause longer than kLinePauseMs (beyond the time
// the bytes themselves take on the line) lies between them, up to 16 bytes.
TEST(TrafficRecordTest, GroupsBytesByDirectionPauseAndSixteenBytes) {
  const struct {
    const char* name;
    Direction secondDir;
    size_t secondSize;
    int64_t secondMs;  // the first chunk, one byte received, went at 1000
    std::vector<size_t> lineSizes;
  } cases[] = {
      {"at once", Direction::kReceived, 1, 1000, {2}},
      {"pause of five ms", Direction::kReceived, 1, 1000 + kLinePauseMs + LineTimeMs(1), {2}},
      {"longer pause", Direction::kReceived, 1, 1001 + kLinePauseMs + LineTimeMs(1), {1, 1}},
      {"other direction", Direction::kSent, 1, 1000, {1, 1}},
      // A chunk is stamped when it has arrived: ten bytes take 11 ms on the line.
      {"chunk after its line time", Direction::kReceived, 10, 1000 + kLinePauseMs + 11, {11}},
      {"chunk after a pause", Direction::kReceived, 10, 1001 + kLinePauseMs + 11, {1, 10}},
      {"sixteen at most", Direction::kReceived, 20, 1001, {16, 5}},
      {"a long chunk", Direction::kReceived, 40, 1001, {16, 16, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrafficRecord record(0);
    record.record(Direction::kReceived, "a", 1000);
    record.record(c.secondDir, std::string(c.secondSize, 'b'), c.secondMs);
    std::vector<size_t> sizes;
    for (const TrafficEntry& e : record.entries()) sizes.push_back(e.size);
    EXPECT_EQ(sizes, c.lineSizes);
    EXPECT_EQ(record.bytes(), 1 + c.secondSize);
    EXPECT_EQ(record.entries().front().ms, 1000);
    EXPECT_EQ(record.entries().back().lastMs, c.secondMs);
  }

  // The framed command's three writes are one line; a line grows while it is read.
  TrafficRecord record(0);
  for (char c : {'\x03', '!', '\x04'}) record.record(Direction::kSent, std::string(1, c), 7);
  ASSERT_EQ(record.entries().size(), 1u);
  EXPECT_EQ(NamesText(record, record.entries()[0]), "Licht Ein");
  EXPECT_EQ(record.find(0), &record.entries()[0]);
  EXPECT_EQ(record.find(1), nullptr);

  // What went out since a mark, though it joined a line begun before.
  const TrafficMark mark = record.mark();
  record.record(Direction::kSent, "\x03$\x04", 8);
  record.record(Direction::kReceived, "x", 9);
  ASSERT_EQ(record.entries().size(), 2u);
  EXPECT_EQ(record.bytesSince(mark, Direction::kSent), "\x03$\x04");
  EXPECT_EQ(record.bytesSince(mark, Direction::kReceived), "x");
  EXPECT_EQ(NamesText(record, record.entries()[0]), "Licht Ein, Werkseinstellungen");
}

TEST(TrafficRecordTest, HistoryKeepsTheNewestTrafficAndNotesWhatWasDropped) {
  TrafficRecord record(0, /*limitBytes=*/32, /*limitLines=*/100);
  for (int i = 0; i < 5; ++i)
    record.record(Direction::kReceived, std::string(10, char('a' + i)), 100 * i);
  // 50 bytes went by; the history keeps the newest within 32 bytes, dropping whole lines.
  EXPECT_EQ(record.bytes(), 30u);
  EXPECT_EQ(record.droppedBytes(), 20u);
  EXPECT_EQ(record.entries().front().bytes(), std::string(10, 'c'));
  const std::string text = FormatHistory(record);
  EXPECT_EQ(text.substr(0, text.find('\n')), "--- 20 bytes of older traffic dropped ---");

  uint64_t missed = 0;
  EXPECT_EQ(record.since(0, &missed).size(), 3u);
  EXPECT_EQ(missed, 2u);
  EXPECT_EQ(record.since(4, &missed).size(), 1u);
  EXPECT_EQ(missed, 0u);
  EXPECT_EQ(record.find(1), nullptr);

  // A chunk larger than the whole history keeps only its end.
  record.record(Direction::kSent, std::string(30, 'y') + "0123456789", 900);
  EXPECT_EQ(record.bytes(), 32u);
  EXPECT_EQ(record.entries().back().bytes(), std::string(6, 'y') + "0123456789");

  record.clear();
  EXPECT_TRUE(record.entries().empty());
  EXPECT_EQ(FormatHistory(record), "");
}

TEST(TrafficRecordTest, TheLineLimitBoundsAStreamOfSingleBytes) {
  TrafficRecord record(0, kTrafficHistoryBytes, /*limitLines=*/4);
  // Every byte alone: the directions take turns.
  for (int i = 0; i < 10; ++i) {
    record.record(i % 2 ? Direction::kSent : Direction::kReceived, std::string(1, char('0' + i)),
                  i);
  }
  ASSERT_EQ(record.entries().size(), 4u);
  EXPECT_EQ(record.entries().front().bytes(), "6");
  EXPECT_EQ(record.droppedBytes(), 6u);
}

TEST(TrafficRecordTest, DefaultBoundIsOneMebibyteOfTraffic) {
  TrafficRecord record(0);
  const std::string chunk(4096, 'p');
  for (int i = 0; i < 300; ++i) record.record(Direction::kReceived, chunk, i);  // 1.2 MiB
  EXPECT_EQ(record.bytes(), kTrafficHistoryBytes);
  EXPECT_EQ(record.droppedBytes(), 300u * 4096u - kTrafficHistoryBytes);
  EXPECT_EQ(record.entries().size(), kTrafficHistoryLines);
}

// The trace gets every write and chunk as it happens, in pieces of 16 bytes, not grouped.
TEST(TrafficRecordTest, TheSinkGetsEveryWriteAndChunkAtOnce) {
  TrafficRecord record(0);
  std::vector<std::string> pieces;
  record.setSink([&](Direction dir, std::string_view bytes, int64_t ms) {
    pieces.push_back(FormatPiece(ms, 0, dir, bytes));
  });
  record.record(Direction::kSent, "\x03", 5);
  record.record(Direction::kSent, "!", 5);
  record.record(Direction::kReceived, std::string(20, 'r'), 9);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], FormatPiece(5, 0, Direction::kSent, "\x03"));
  EXPECT_EQ(pieces[1], FormatPiece(5, 0, Direction::kSent, "!"));
  EXPECT_EQ(pieces[2], FormatPiece(9, 0, Direction::kReceived, std::string(16, 'r')));
  EXPECT_EQ(pieces[3], FormatPiece(9, 0, Direction::kReceived, "rrrr"));
  EXPECT_EQ(record.entries().size(), 3u);  // 03 21 | 16 r | 4 r
}

class TrafficTapTest : public test::ToolFixture {};

TEST_F(TrafficTapTest, RecordsWhatThePortTookAndWhatTheToolReceived) {
  TrafficRecord record(clock.monotonicMs());
  MonitoredPort monitored(port, record, clock);
  Tool t(monitored, files, clock, op, log);
  t.traffic = &record;
  Form_Load(t);

  EXPECT_FALSE(monitored.write("\x06").ok());  // no port open: nothing went over the line
  EXPECT_TRUE(record.entries().empty());

  openPort();
  ASSERT_TRUE(monitored.write(std::string("\x03@\x04", 3)).ok());
  clock.setMs(clock.monotonicMs() + 250);
  t.g.receiveMode = mode::kConnect;
  ReceiveChunk(t, "\x09");

  ASSERT_EQ(record.entries().size(), 2u);
  EXPECT_EQ(FormatEntry(record, record.entries()[0]).substr(0, 33),
            "        0 ms  PC->VU1  03 40 04  ");
  EXPECT_EQ(FormatEntry(record, record.entries()[1]), "      250 ms  VU1->PC  09" +
                                                          std::string(47, ' ') + "<HT>" +
                                                          std::string(12, ' ') + "  VU1 verbunden");
  EXPECT_EQ(port.written, std::string("\x03@\x04", 3));
  EXPECT_EQ(t.form1.lblStatus, " TQ-1 is connect ");
}

}  // namespace
}  // namespace vu1
