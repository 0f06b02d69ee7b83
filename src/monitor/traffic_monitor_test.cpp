// The traffic record's texts (the monitor's rows, its saved file, the trace) and its taps on the
// port and the receive path.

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

// Control codes and DEL are shown by name, and the undefined or blank Windows-1252 bytes by hex or
// name. Every other byte, 0x80 and 0xFF included, comes back as the raw byte.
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
  // The byte value is streamed on failure, so a failing case can be found.
  for (const auto& c : cases) EXPECT_EQ(ByteText(c.byte), c.text) << int(c.byte);
}

TEST(TrafficFormatTest, TraceLineHasTimeDirectionHexAndText) {
  // Three bytes give 8 hex characters, padded to 47, then the two-blank gap: 41 blanks before the
  // text. The time is 1120 - 1000 = 120 ms.
  EXPECT_EQ(FormatPiece(1120, 1000, Direction::kSent, std::string("\x03@\x04", 3)),
            "      120 ms  PC->VU1  03 40 04" + std::string(41, ' ') + "<ETX>@<EOT>");
  // Six bytes give 17 hex characters, so 30 padding blanks plus the gap make 32. The string built
  // with a length keeps the trailing NUL.
  EXPECT_EQ(
      FormatPiece(1000, 1000, Direction::kReceived, std::string("T\xFCr\r\n\0", 6)),
      "        0 ms  VU1->PC  54 FC 72 0D 0A 00" + std::string(32, ' ') + "T\xFCr<CR><LF><NUL>");
  // A full line of 16 bytes needs no padding, only the two-blank gap.
  EXPECT_EQ(FormatPiece(1000, 1000, Direction::kReceived, std::string(16, 'A')),
            "        0 ms  VU1->PC  41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  " +
                std::string(16, 'A'));
}

// A row in full: its head, then every byte in lines of 16, hex and text side by side.
TEST(TrafficFormatTest, RowShowsEveryByteInHexAndText) {
  TrafficRow row;
  // 14:05:09.007 as milliseconds since midnight.
  row.dayMs = ((14 * 60 + 5) * 60 + 9) * 1000 + 7;
  row.dir = Direction::kReceived;
  row.state = RowState::kComplete;
  row.name = {Frame::kTextsRecord, 7};
  // The pieces add up to 20 bytes: 16 fill the first dump line and 4 the second.
  const std::string bytes =
      "\x05"
      "Treppenhaus S\xFC"
      "d EG"
      "\r";
  // On the second line, 4 bytes give 11 hex characters and 36 blanks of padding. Three blanks then
  // precede "EG": the two-blank gap and the byte 0x20 itself.
  EXPECT_EQ(FormatRow(row, bytes),
            "14:05:09.007  VU1->PC  20 Bytes  Ortstext 007\n"
            "  0000  05 54 72 65 70 70 65 6E 68 61 75 73 20 53 FC 64  <ENQ>Treppenhaus S\xFC"
            "d\n"
            "  0010  20 45 47 0D" +
                std::string(36, ' ') + "   EG<CR>\n");

  // What a row is, by its state.
  const struct {
    // Only a complete row shows its frame number; the other states keep the kind of frame and add
    // their state.
    RowState state;
    FrameName name;
    const char* meaning;
  } cases[] = {
      {RowState::kComplete, {Frame::kBookEntry, 999}, "Pr\374fbuch Eintrag: 999 Adressen"},
      {RowState::kOpen, {Frame::kBookEntry, 0}, "Pr\374fbuch Eintrag (unvollst\344ndig)"},
      {RowState::kCut, {Frame::kPrintLine, 0}, "Druckzeile (Teil)"},
      {RowState::kBroken, {Frame::kCommand, 0}, "Befehl (abgebrochen)"},
      {RowState::kStray, {}, "unbekannt"},
  };
  for (const auto& c : cases) {
    row.state = c.state;
    row.name = c.name;
    EXPECT_EQ(RowMeaning(row), c.meaning);
  }
  EXPECT_EQ(ByteCountText(1), "1 Byte");
  // The last millisecond of a day.
  EXPECT_EQ(TimeOfDayText(86'399'999), "23:59:59.999");
}

// The trace gets every write and chunk as it happens, in pieces of 16 bytes, not grouped.
TEST(TrafficRecordTest, TheSinkGetsEveryWriteAndChunkAtOnce) {
  // The clock starts at 5 ms and the sink is given origin 0, so traced times are the raw clock.
  test::FakeClock clock;
  clock.setMs(5);
  TrafficRecord record(clock);
  std::vector<std::string> pieces;
  record.setSink([&](Direction dir, std::string_view bytes, int64_t ms) {
    pieces.push_back(FormatPiece(ms, 0, dir, bytes));
  });
  // Two separate one-byte writes reach the sink as two pieces, not one.
  record.record(Direction::kSent, "\x03");
  record.record(Direction::kSent, "!");
  clock.setMs(9);
  // Twenty bytes reach the sink as a piece of 16 and one of 4, both stamped 9 ms.
  record.record(Direction::kReceived, std::string(20, 'r'));
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], FormatPiece(5, 0, Direction::kSent, "\x03"));
  EXPECT_EQ(pieces[1], FormatPiece(5, 0, Direction::kSent, "!"));
  EXPECT_EQ(pieces[2], FormatPiece(9, 0, Direction::kReceived, std::string(16, 'r')));
  EXPECT_EQ(pieces[3], FormatPiece(9, 0, Direction::kReceived, "rrrr"));
  // The sink's four pieces do not follow rows: the record groups the same bytes into rows of its
  // own.
  EXPECT_EQ(record.rows().size(), 2u);  // 03 21 | 20 r
}

class TrafficTapTest : public test::ToolFixture {};

TEST_F(TrafficTapTest, RecordsWhatThePortTookAndWhatTheToolReceived) {
  clock.setLocal(2026, 12, 12, 10, 0, 0);
  TrafficRecord record(clock);
  // The tool writes through the monitored port, so each write that succeeds lands in the record.
  MonitoredPort monitored(port, record);
  Tool t(monitored, files, clock, op, log);
  // Hands the record to the tool, whose receive path feeds it the bytes received.
  t.traffic = &record;
  Form_Load(t);

  // A write the port refused is not recorded, so the history stays empty.
  EXPECT_FALSE(monitored.write("\x06").ok());  // no port open: nothing went over the line
  EXPECT_TRUE(record.rows().empty());

  openPort();
  ASSERT_TRUE(monitored.write(std::string("\x03@\x04", 3)).ok());
  // The reply comes 250 ms after the request, so its row shows .250.
  clock.setMs(clock.monotonicMs() + 250);
  t.g.receiveMode = mode::kConnect;
  ReceiveChunk(t, "\x09");

  // The request's 3 bytes are padded by 39 blanks to 47, and the single "09" by 45, each followed
  // by the two-blank gap.
  EXPECT_EQ(FormatHistory(record),
            "10:00:00.000  PC->VU1  3 Bytes  Verbindungsanfrage\n"
            "  0000  03 40 04" +
                std::string(39, ' ') +
                "  <ETX>@<EOT>\n"
                "10:00:00.250  VU1->PC  1 Byte  VU1 verbunden\n"
                "  0000  09" +
                std::string(45, ' ') + "  <HT>\n");
  // The monitored port passed the bytes to the real port unchanged.
  EXPECT_EQ(port.written, std::string("\x03@\x04", 3));
  EXPECT_EQ(t.form1.lblStatus, " TQ-1 is connect ");
}

}  // namespace
}  // namespace vu1
