// The traffic record's rows: one per frame however the bytes were read, frames under way, stray
// bytes, the bounds of a row and of the history, and the time of day of each row.

#include "monitor/traffic_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/wire.h"
#include "monitor/traffic_format.h"
#include "support/entry_bytes.h"
#include "support/fakes.h"

namespace vu1 {
namespace {

using test::FakeClock;

struct Step {
  Direction dir;
  std::string bytes;
  int64_t pauseMs = 0;  // how long the line was quiet before
};

Step Sent(std::string bytes, int64_t pauseMs = 0) {
  return {Direction::kSent, std::move(bytes), pauseMs};
}
Step Received(std::string bytes, int64_t pauseMs = 0) {
  return {Direction::kReceived, std::move(bytes), pauseMs};
}
std::string Framed(char command) { return {kFrameStart, command, kFrameEnd}; }
std::string Ch(char c) { return std::string(1, c); }
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

// A row as the expectations read it: direction, meaning and its bytes in hex.
std::string Shown(Direction dir, const std::string& meaning, std::string_view bytes) {
  return std::string(DirectionText(dir)) + " | " + meaning + " | " + HexText(bytes);
}
std::vector<std::string> Shown(const TrafficRecord& record) {
  std::vector<std::string> rows;
  for (const TrafficRow& row : record.rows()) {
    rows.push_back(Shown(row.dir, RowMeaning(row), record.bytesOf(row)));
  }
  return rows;
}
std::string Out(std::string meaning, std::string_view bytes) {
  return Shown(Direction::kSent, meaning, bytes);
}
std::string In(std::string meaning, std::string_view bytes) {
  return Shown(Direction::kReceived, meaning, bytes);
}

// Records steps, each step's bytes in reads of readSize bytes (0: each step in one read).
void Play(TrafficRecord& record, FakeClock& clock, const std::vector<Step>& steps,
          size_t readSize) {
  for (const Step& step : steps) {
    clock.setMs(clock.monotonicMs() + step.pauseMs);
    const size_t size = readSize == 0 ? step.bytes.size() : readSize;
    for (size_t at = 0; at < step.bytes.size(); at += size) {
      record.record(step.dir, std::string_view(step.bytes).substr(at, size));
    }
  }
}

TEST(TrafficRecordTest, OneRowPerFrameHoweverTheBytesWereRead) {
  // A test-book entry of all 999 addresses: 1012 bytes with its end.
  std::string codes;
  for (int address = 1; address <= kAddressCount; ++address) codes += char(address % 7);
  const std::string entry =
      test::EntryHeadingBytes(142, 5, 3, 12, 2012, 1, kAddressCount) + codes + kBookEntryEnd;
  const std::string record1 = kUnitRecordFollows + std::string("Flur 1.OG West") + kRecordEnd;
  const std::string record2 = Ch(kUnitRecordFollows) + kRecordEnd;
  const std::string field(size_t(kLocationFieldChars), 'T');
  const std::string endless(5000, 'x');  // a print line no peer should send
  const std::string tooLong(size_t(kMaxRecordChars), 'z');

  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> rows;
  } cases[] = {
      {"test-book download",
       {Sent(Ch(kBookRequest)), Received(Bytes("\x00\x05\r", 3)), Sent(Ch(kBookSelect)),
        Sent(Ch('\0')), Sent(Ch('\x05')), Received(entry)},
       {Out("Pr\374fbuch Download", "\x12"),
        In("Pr\374fbuch Kopf: Eintrag 5", Bytes("\x00\x05\r", 3)),
        Out("Pr\374fbuch Eintrag 5 anfordern", Bytes("\x13\x00\x05", 3)),
        In("Pr\374fbuch Eintrag: 999 Adressen", entry)}},
      {"location text download",
       {Sent(Ch(kTextsRequest)), Received(record1 + record2),
        Received(Ch(kUnitTextsEnd) + kUnitEndReached)},
       {Out("Ortstexte Download", "\x07"), In("Ortstext 001", record1), In("Ortstext 002", record2),
        In("Ortstexte Download beendet", "\x06"), In("Ende erreicht", "\x03")}},
      {"command written byte by byte, and its answer",
       {Sent(Ch(kFrameStart)), Sent(Ch(kCmdConnect)), Sent(Ch(kFrameEnd)),
        Received(Ch(kUnitConnected))},
       {Out("Verbindungsanfrage", "\x03@\x04"), In("VU1 verbunden", "\x09")}},
      {"upload record and the unit's acknowledgement",
       {Sent(Ch(kUploadStart)), Sent(field), Sent(Ch(kUploadRecordEnd)),
        Received(Ch(kUnitRecordTaken))},
       {Out("Ortstexte Upload", "\x01"), Out("Ortstext 001", field + kUploadRecordEnd),
        In("Ortstext 001 \374bernommen", "\x08")}},
      {"print lines, the last one still under way",
       {Received("\nAB\r\nCD"), Received("\r\nEF")},
       {In("Druckzeile", "\nAB\r"), In("Druckzeile", "\nCD\r"),
        In("Druckzeile (unvollst\344ndig)", "\nEF")}},
      {"a print line cut short by a request",
       {Received("AB"), Sent(Ch(kBookRequest)), Received(Bytes("\x00\x01\r", 3))},
       {In("Druckzeile (abgebrochen)", "AB"), Out("Pr\374fbuch Download", "\x12"),
        In("Pr\374fbuch Kopf: Eintrag 1", Bytes("\x00\x01\r", 3))}},
      {"stray bytes by burst, 16 at most",
       {Sent(std::string(20, '\xF0')), Sent("\xF1", 50)},
       {Out("unbekannt", std::string(16, '\xF0')), Out("unbekannt", std::string(4, '\xF0')),
        Out("unbekannt", "\xF1")}},
      {"a framed command that is none",
       {Sent(Framed('X')), Sent(Framed(kCmdLightOn))},
       {Out("Befehl (abgebrochen)", "\x03"), Out("unbekannt", "X\x04"),
        Out("Licht Ein", "\x03!\x04")}},
      {"a location text record too long",
       {Sent(Ch(kTextsRequest)), Received(kUnitRecordFollows + tooLong + record2)},
       {Out("Ortstexte Download", "\x07"),
        In("Ortstext (abgebrochen)", kUnitRecordFollows + tooLong), In("Ortstext 001", record2)}},
      {"a frame beyond the bound of a row",
       {Received(endless + "\r")},
       {In("Druckzeile (Teil)", endless.substr(0, 2048)),
        In("Druckzeile (Teil)", endless.substr(2048, 2048)),
        In("Druckzeile", endless.substr(4096) + "\r")}},
  };
  for (const auto& c : cases) {
    for (const size_t readSize : {size_t(0), size_t(1), size_t(7)}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " +
                   (readSize ? std::to_string(readSize) + " bytes" : "whole steps"));
      FakeClock clock;
      TrafficRecord record(clock);
      Play(record, clock, c.steps, readSize);
      EXPECT_EQ(Shown(record), c.rows);
    }
  }
}

// Whatever a peer sends, in whatever reads: every byte is in a row, in order, and no row holds
// more than its bound.
TEST(TrafficRecordTest, RandomTrafficLosesNoByteAndKeepsTheBounds) {
  // Bytes of the protocol's alphabet, so that frames begin, end and break often.
  constexpr std::string_view kAlphabet =
      "\x01\x02\x03\x05\x06\x07\x08\x09\r\x12\x13\xFF@!CEGRSu0aA";
  std::mt19937 random(30);
  FakeClock clock;
  TrafficRecord record(clock, kTrafficHistoryBytes, kTrafficHistoryRows, /*rowBytes=*/64);
  std::string went[2];
  for (int i = 0; i < 3000; ++i) {
    const Direction dir = random() % 4 == 0 ? Direction::kSent : Direction::kReceived;
    std::string chunk(random() % 40 + 1, '\0');
    for (char& c : chunk) c = kAlphabet[random() % kAlphabet.size()];
    clock.setMs(clock.monotonicMs() + int64_t(random() % 8));
    record.record(dir, chunk);
    went[int(dir)] += chunk;
  }
  std::string rows[2];
  int open[2] = {0, 0};
  for (const TrafficRow& row : record.rows()) {
    rows[int(row.dir)] += record.bytesOf(row);
    EXPECT_LE(row.size, row.state == RowState::kStray ? kStrayRowBytes : 64u) << row.seq;
    if (row.state == RowState::kOpen) ++open[int(row.dir)];
  }
  EXPECT_EQ(record.droppedBytes(), 0u);
  EXPECT_EQ(rows[0], went[0]);
  EXPECT_EQ(rows[1], went[1]);
  EXPECT_LE(open[0], 1);
  EXPECT_LE(open[1], 1);
}

TEST(TrafficRecordTest, EachRowHasTheTimeOfDayOfItsFirstByte) {
  FakeClock clock;
  clock.setLocal(2026, 12, 31, 23, 59, 59);
  TrafficRecord record(clock);
  record.record(Direction::kSent, Framed(kCmdLightOn));
  clock.setMs(clock.monotonicMs() + 250);
  record.record(Direction::kReceived, "\nAB");  // a print line under way
  clock.setMs(clock.monotonicMs() + 1500);
  record.record(Direction::kReceived, "CD\r");  // its end, past midnight
  record.record(Direction::kSent, Ch(kSearchProbe));
  std::vector<std::string> times;
  for (const TrafficRow& row : record.rows()) times.push_back(TimeOfDayText(row.dayMs));
  EXPECT_EQ(times, (std::vector<std::string>{"23:59:59.000", "23:59:59.250", "00:00:00.750"}));
}

TEST(TrafficRecordTest, HistoryKeepsTheNewestTrafficAndNotesWhatWasDropped) {
  FakeClock clock;
  // Rows of 16 bytes, a history of 40.
  TrafficRecord record(clock, /*limitBytes=*/40, /*limitRows=*/100, /*rowBytes=*/16);
  for (int i = 0; i < 5; ++i) {
    record.record(Direction::kReceived, std::string(9, char('a' + i)) + "\r");
  }
  // 50 bytes went by; the history keeps the newest within 40 bytes, dropping whole rows.
  EXPECT_EQ(record.bytes(), 40u);
  EXPECT_EQ(record.droppedBytes(), 10u);
  EXPECT_EQ(record.bytesOf(record.rows().front()), "bbbbbbbbb\r");
  const std::string text = FormatHistory(record);
  EXPECT_EQ(text.substr(0, text.find('\n')), "--- 10 bytes of older traffic dropped ---");

  uint64_t missed = 0;
  EXPECT_EQ(record.since(0, &missed).size(), 4u);
  EXPECT_EQ(missed, 1u);
  EXPECT_EQ(record.since(4, &missed).size(), 1u);
  EXPECT_EQ(missed, 0u);
  EXPECT_EQ(record.find(0), nullptr);

  // A row under way that becomes the oldest is dropped too; its frame goes on in a row of its own.
  record.record(Direction::kReceived, "0123456789");
  for (int i = 0; i < 14; ++i) record.record(Direction::kSent, Framed(kCmdLightOn));
  record.record(Direction::kReceived, "ABC\r");
  ASSERT_FALSE(record.rows().empty());
  EXPECT_EQ(Shown(record).back(), In("Druckzeile", "ABC\r"));
  EXPECT_LE(record.bytes(), 40u);

  record.clear();
  EXPECT_TRUE(record.rows().empty());
  EXPECT_EQ(FormatHistory(record), "");
}

TEST(TrafficRecordTest, TheRowLimitBoundsAStreamOfSingleBytes) {
  FakeClock clock;
  TrafficRecord record(clock, kTrafficHistoryBytes, /*limitRows=*/4);
  // Every byte a frame of its own: the search probe and its answer, in turns.
  for (int i = 0; i < 10; ++i) {
    record.record(i % 2 ? Direction::kReceived : Direction::kSent,
                  Ch(i % 2 ? kUnitProbeAnswer : kSearchProbe));
  }
  ASSERT_EQ(record.rows().size(), 4u);
  EXPECT_EQ(record.rows().front().seq, 6u);
  EXPECT_EQ(record.droppedBytes(), 6u);
}

TEST(TrafficRecordTest, DefaultBoundIsOneMebibyteOfTraffic) {
  FakeClock clock;
  TrafficRecord record(clock);
  const std::string chunk(4096, 'p');
  for (int i = 0; i < 300; ++i) record.record(Direction::kReceived, chunk);  // 1.2 MiB
  EXPECT_EQ(record.bytes(), kTrafficHistoryBytes);
  EXPECT_EQ(record.droppedBytes(), 300u * 4096u - kTrafficHistoryBytes);
  EXPECT_EQ(record.rows().size(), kTrafficHistoryBytes / kTrafficRowBytes);
}

}  // namespace
}  // namespace vu1
