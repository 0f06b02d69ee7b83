// The traffic record: its formatting, its bound, and its taps on the port and the receive path.

#include <gtest/gtest.h>

#include <string>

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

TEST(TrafficFormatTest, EntryLineHasTimeDirectionHexAndText) {
  const TrafficEntry sent{0, 1120, Direction::kSent, std::string("\x03@\x04", 3)};
  EXPECT_EQ(FormatEntry(sent, 1000),
            "      120 ms  PC->VU1  03 40 04" + std::string(41, ' ') + "<ETX>@<EOT>");
  const TrafficEntry received{1, 1000, Direction::kReceived, std::string("T\xFCr\r\n\0", 6)};
  EXPECT_EQ(FormatEntry(received, 1000), "        0 ms  VU1->PC  54 FC 72 0D 0A 00" +
                                             std::string(32, ' ') + "T\xFCr<CR><LF><NUL>");
  const TrafficEntry full{2, 1000, Direction::kReceived, std::string(16, 'A')};
  EXPECT_EQ(FormatEntry(full, 1000),
            "        0 ms  VU1->PC  41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  " +
                std::string(16, 'A'));
}

TEST(TrafficRecordTest, ChunksBecomeLinesOfSixteenBytesInOrder) {
  TrafficRecord record(0);
  record.record(Direction::kReceived, std::string(40, 'x'), 5);
  record.record(Direction::kSent, "\x07", 6);
  ASSERT_EQ(record.entries().size(), 4u);
  EXPECT_EQ(record.entries()[0].bytes().size(), 16u);
  EXPECT_EQ(record.entries()[2].bytes().size(), 8u);
  EXPECT_EQ(record.entries()[3].dir, Direction::kSent);
  EXPECT_EQ(record.entries()[3].seq, 3u);
  EXPECT_EQ(record.bytes(), 41u);
  EXPECT_EQ(record.droppedBytes(), 0u);
}

TEST(TrafficRecordTest, HistoryKeepsTheNewestTrafficAndNotesWhatWasDropped) {
  TrafficRecord record(0, /*limitBytes=*/32, /*limitLines=*/100);
  for (int i = 0; i < 5; ++i)
    record.record(Direction::kReceived, std::string(10, char('a' + i)), i);
  // 50 bytes went by; the history keeps the newest whole lines within 32 bytes.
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

  // A chunk larger than the whole history keeps only its end.
  record.record(Direction::kSent, std::string(30, 'y') + "0123456789", 9);
  EXPECT_EQ(record.bytes(), 32u);
  EXPECT_EQ(record.entries().back().bytes(), std::string(6, 'y') + "0123456789");

  record.clear();
  EXPECT_TRUE(record.entries().empty());
  EXPECT_EQ(FormatHistory(record), "");
}

TEST(TrafficRecordTest, TheLineLimitBoundsAStreamOfSingleBytes) {
  TrafficRecord record(0, kTrafficHistoryBytes, /*limitLines=*/4);
  for (int i = 0; i < 10; ++i)
    record.record(Direction::kReceived, std::string(1, char('0' + i)), i);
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
  EXPECT_EQ(FormatEntry(record.entries()[0], record.originMs()).substr(0, 33),
            "        0 ms  PC->VU1  03 40 04  ");
  EXPECT_EQ(FormatEntry(record.entries()[1], record.originMs()),
            "      250 ms  VU1->PC  09" + std::string(47, ' ') + "<HT>");
  EXPECT_EQ(port.written, std::string("\x03@\x04", 3));
  EXPECT_EQ(t.form1.lblStatus, " TQ-1 is connect ");
}

}  // namespace
}  // namespace vu1
