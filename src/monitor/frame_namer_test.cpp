// The frame namer: exchanges of the protocol, built from the wire table, and the names it gives
// them; what the unit sends outside an exchange is print lines, other bytes stay unnamed.

#include "monitor/frame_namer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wire.h"

namespace vu1 {
namespace {

// One run of bytes going one way; a test lists runs in the order they crossed the line.
struct Step {
  Direction dir;
  std::string bytes;
};

Step Sent(std::string bytes) { return {Direction::kSent, std::move(bytes)}; }
Step Received(std::string bytes) { return {Direction::kReceived, std::move(bytes)}; }
// A framed service command: start, command character, end.
std::string Framed(char command) { return {kFrameStart, command, kFrameEnd}; }
std::string Ch(char c) { return std::string(1, c); }
std::string Text(std::string_view s) { return std::string(s); }
std::string Text(const char* s, size_t n) { return std::string(s, n); }
// A location text record of the upload: the field and its end.
std::string UploadRecord(char fill) {
  // The field is filled with one character; filling it with a command character shows that the
  // field is never read as a command.
  return std::string(size_t(kLocationFieldChars), fill) + kUploadRecordEnd;
}
// A download record: the record-follows code, the text and the record end.
std::string TextsRecord(std::string text) { return kUnitRecordFollows + text + kRecordEnd; }

// The names of the frames the steps complete, in order.
std::vector<std::string> Names(const std::vector<Step>& steps) {
  FrameNamer namer;
  std::vector<std::string> names;
  for (const Step& step : steps) {
    for (char c : step.bytes) {
      const FrameStep read = namer.next(step.dir, c);
      // Only completed frames are listed; bytes that begin, continue or break a frame, or are
      // stray, add nothing.
      if (read.role == ByteRole::kEnds) names.push_back(FrameText(read.name));
    }
  }
  return names;
}

TEST(FrameNamerTest, NamesTheExchangesOfTheProtocolAndNothingElse) {
  // The clock data is laid out so that some data bytes equal the command character and the frame
  // end, and must still be read as data.
  const std::string clock = std::string{kFrameStart, kCmdClock} +
                            // 14:37:04 on 31.12.2037, a Thursday: data bytes that look like
                            // the command's own % and end.
                            "\x0E\x25\x04\x1F\x0C\x25\x04" + kCmdClock + kFrameEnd;
  // Fifteen entry bytes whose expected count is 3 addresses, so all but 3 of them form the entry's
  // heading.
  const std::string entry("\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00", 15);
  // Each case starts from a fresh namer and lists the names it must produce, and no more.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  } cases[] = {
      // The service commands.
      {"light on", {Sent(Framed(kCmdLightOn))}, {"Licht Ein"}},
      {"light off", {Sent(Framed(kCmdLightOff))}, {"Licht Aus"}},
      {"factory settings", {Sent(Framed(kCmdFactorySettings))}, {"Werkseinstellungen"}},
      {"unconnect", {Sent(Framed(kCmdUnconnect))}, {"Unconnect"}},
      {"clock", {Sent(clock)}, {"Uhrzeit / Datum setzen"}},
      {"clock cut short", {Sent(clock.substr(0, 6)), Sent(Framed(kCmdLightOn))}, {}},
      {"unknown framed command", {Sent(Framed('X'))}, {}},
      {"framing broken, then a command",
       {Sent(Ch(kFrameStart) + Framed(kCmdLightOn))},
       {"Licht Ein"}},

      // Connect and port search.
      {"connect, TQ-1",
       {Sent(Framed(kCmdConnect)), Received(Ch(kUnitConnected))},
       {"Verbindungsanfrage", "VU1 verbunden"}},
      {"connect, TQ-2",
       {Sent(Framed(kCmdConnect)), Received(Ch(kUnitTq2))},
       {"Verbindungsanfrage", "TQ-2 erkannt"}},
      {"connect: 03 is ignored, then 09",
       {Sent(Framed(kCmdConnect)), Received(Ch(kUnitEndReached) + kUnitConnected)},
       {"Verbindungsanfrage", "VU1 verbunden"}},
      {"connect: printer data, then 09 is printer data too",
       {Sent(Framed(kCmdConnect)), Received(Text("P") + kUnitConnected)},
       {"Verbindungsanfrage"}},
      {"a service command keeps the connect context",
       {Sent(Framed(kCmdConnect)), Sent(Framed(kCmdLightOn)), Received(Ch(kUnitConnected))},
       {"Verbindungsanfrage", "Licht Ein", "VU1 verbunden"}},
      {"09 with no request", {Received(Ch(kUnitConnected))}, {}},
      {"search probe answered",
       {Sent(Ch(kSearchProbe)), Received(Ch(kUnitProbeAnswer))},
       {"Portsuche", "COM Port gefunden"}},
      {"search probe, other answer",
       {Sent(Ch(kSearchProbe)), Received(Ch(kUnitConnected) + kUnitProbeAnswer)},
       {"Portsuche"}},

      // Location text download: records by address, control codes inside a record are text.
      {"texts download",
       {Sent(Ch(kTextsRequest)),
        Received(TextsRecord("ABC") + TextsRecord(Text("x") + kUnitConnected + kUnitTextsEnd) +
                 TextsRecord("")),
        Received(Ch(kUnitTextsEnd)), Received(Ch(kUnitEndReached))},
       {"Ortstexte Download", "Ortstext 001", "Ortstext 002", "Ortstext 003",
        "Ortstexte Download beendet", "Ende erreicht"}},
      {"a record of 33 characters without CR is none; the next one has the address",
       {Sent(Ch(kTextsRequest)),
        Received(kUnitRecordFollows + std::string(size_t(kMaxRecordChars), 'z') +
                 TextsRecord("A"))},
       {"Ortstexte Download", "Ortstext 001"}},
      {"a record of 32 characters is one",
       {Sent(Ch(kTextsRequest)),
        Received(TextsRecord(std::string(size_t(kMaxRecordChars) - 1, 'z')))},
       {"Ortstexte Download", "Ortstext 001"}},
      {"a record with no download is printed", {Received(TextsRecord("ABC"))}, {"Druckzeile"}},

      // Location text upload: the records are named by address, their text is never a command.
      {"texts upload",
       {Sent(Ch(kUploadStart) + UploadRecord(kCmdLightOn)), Received(Ch(kUnitRecordTaken)),
        Sent(Framed(kCmdLightOn) + std::string(size_t(kLocationFieldChars) - 3, ' ') +
             kUploadRecordEnd),
        Received(Ch(kUnitRecordTaken))},
       {"Ortstexte Upload", "Ortstext 001", "Ortstext 001 \374bernommen", "Ortstext 002",
        "Ortstext 002 \374bernommen"}},
      {"a record without its end is none",
       {Sent(Ch(kUploadStart) + std::string(size_t(kLocationFieldChars) + 1, 'a')),
        Received(Ch(kUnitRecordTaken))},
       {"Ortstexte Upload"}},
      {"code 8 with no upload", {Received(Ch(kUnitRecordTaken))}, {}},

      // Test book.
      {"test book",
       {Sent(Ch(kBookRequest)), Received(Text("\x00\x05", 2) + kBookHeaderEnd),
        Sent(Ch(kBookSelect) + '\0' + '\x05'), Received(entry + kBookEntryEnd)},
       {"Pr\374fbuch Download", "Pr\374fbuch Kopf: Eintrag 5", "Pr\374fbuch Eintrag 5 anfordern",
        "Pr\374fbuch Eintrag: 3 Adressen"}},
      {"a CR among the header's value bytes is a value",
       {Sent(Ch(kBookRequest)), Received(Text("\r\r\r", 3))},
       {"Pr\374fbuch Download", "Pr\374fbuch Kopf: Eintrag 3341"}},
      {"a header without CR in four bytes is none; what follows is printed",
       {Sent(Ch(kBookRequest)), Received(Text("\x00\x05xy\r", 5))},
       {"Pr\374fbuch Download", "Druckzeile"}},
      {"an entry shorter than its heading is none",
       {Sent(Ch(kBookSelect) + '\0' + '\x01'), Received(entry.substr(0, 5) + kBookEntryEnd)},
       {"Pr\374fbuch Eintrag 1 anfordern"}},
      {"an end marker with no request", {Received(entry + kBookEntryEnd)}, {}},

      // External PC: every byte answers while the command lasts.
      {"ext connect",
       {Sent(Text(kExtConnect)), Received(Ch(kExtConnected) + 'x')},
       {"ext. PC Connect", "ext. PC verbunden", "ext. PC nicht verbunden"}},
      {"ext status",
       {Sent(Text(kExtGetStatus)), Received("02?")},
       {"ext. PC Get Status", "ext. PC bereit", "ext. PC besch\344ftigt"}},
      {"ext start check",
       {Sent(Text(kExtStartCheck)), Received("04")},
       {"ext. PC Start Check", "Start Check ok", "Start Check Fehler 4"}},
      {"ext result",
       {Sent(Text(kExtGetResult)), Received(std::string(size_t(kResultCount), 'A') + "A")},
       {"ext. PC Get Result", "Ergebnis: 999 Adressen"}},
      {"ext result cut short",
       {Sent(Text(kExtGetResult)), Received(std::string(size_t(kResultCount) - 1, 'A'))},
       {"ext. PC Get Result"}},
      {"half an ext command", {Sent("CX"), Received(Ch(kExtConnected))}, {}},

      // Unknown bytes either way.
      {"unknown bytes",
       {Sent(Text("\xF0\x00zz", 4)), Received(Text("\xF0\x00zz\x09\x07\x08", 7))},
       {}},
  };
  for (const auto& c : cases) {
    // The case name is streamed into the failure message, so the failing case can be identified.
    EXPECT_EQ(Names(c.steps), c.expected) << c.name;
  }
}

// Walks the upload through every address to check the numbering, the switch to the end code after
// the last record, and the answer that follows it.
TEST(FrameNamerTest, TheUploadOfEveryAddressEndsWithItsEndCode) {
  std::vector<Step> steps{Sent(Ch(kUploadStart))};
  for (int address = 1; address <= kAddressCount; ++address) {
    // The end code goes out right after the last record, before the unit's answer, as sending_ is
    // kUploadEnd by then.
    steps.push_back(Sent(UploadRecord('t') + (address == kAddressCount ? Ch(kUploadEnd) : "")));
    steps.push_back(Received(Ch(kUnitRecordTaken)));
  }
  // After the last answer nothing is awaited, so this code 8 starts a print line and is not named.
  steps.push_back(Received(Ch(kUnitRecordTaken)));  // nothing more went out: not named
  const std::vector<std::string> names = Names(steps);
  // The upload start, a record and its answer for each address, and the end code: 1 + 2 *
  // kAddressCount + 1 names.
  ASSERT_EQ(names.size(), size_t(1 + 2 * kAddressCount + 1));
  EXPECT_EQ(names[1], "Ortstext 001");
  // Index 0 is the upload start, so record k sits at 2k - 1 and its answer at 2k; the end code
  // comes before the last answer because it was sent first.
  EXPECT_EQ(names[2 * kAddressCount - 1], "Ortstext 999");
  EXPECT_EQ(names[2 * kAddressCount], "Ortstexte Upload Ende");
  EXPECT_EQ(names.back(), "Ortstext 999 \374bernommen");
}

TEST(FrameNamerTest, ARecordBeyondTheLastAddressHasNoAddress) {
  std::vector<Step> steps{Sent(Ch(kTextsRequest))};
  // One record more than there are addresses, to reach the record past the last one.
  for (int i = 0; i <= kAddressCount; ++i) steps.push_back(Received(TextsRecord("r")));
  steps.push_back(Received(Ch(kUnitTextsEnd)));
  const std::vector<std::string> names = Names(steps);
  // The request, kAddressCount addressed records, the record without address and the end code.
  ASSERT_EQ(names.size(), size_t(1 + kAddressCount + 2));
  EXPECT_EQ(names[size_t(kAddressCount)], "Ortstext 999");
  EXPECT_EQ(names[size_t(kAddressCount) + 1], "Ortstext ohne Adresse");
  EXPECT_EQ(names.back(), "Ortstexte Download beendet");
}

}  // namespace
}  // namespace vu1
