#include "sim/sim_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sim/sim_extpc.h"
#include "sim/sim_location_texts.h"

namespace vu1::sim {
namespace {

using namespace std::string_literals;

// Wednesday 3 October 2012, 14:05:09.
const std::string kClock = "\x03\x25\x0E\x05\x09\x03\x0A\x0C\x02\x25\x04"s;
const std::string kLightOn = "\x03!\x04"s;

// A unit whose log lines are kept for the test.
struct LoggedUnit {
  explicit LoggedUnit(SimOptions options = {})
      : unit(options, [this](std::string_view line) { log.emplace_back(line); }) {}

  int count(std::string_view text) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }

  std::vector<std::string> log;
  SimUnit unit;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(SimUnit, AnswersEachExchange) {
  const SimOptions vu1{};
  const SimOptions tq2{.tq2 = true};
  const SimOptions silent{.silent = true};
  struct Case {
    const char* name;
    SimOptions options;
    std::string input;
    std::string output;
    std::string log;
  };
  const Case cases[] = {
      {"probe", vu1, "\x06", "\x07", "received 06: search probe, answered 07 (search answer)"},
      {"probe_tq2", tq2, "\x06", "\x07", "received 06: search probe, answered 07 (search answer)"},
      {"probe_silent", silent, "\x06", "", "received 06: search probe, not answered (silent)"},
      {"connect_vu1", vu1, "\x03@\x04", "\x09",
       "received 03 40 04: connect request, answered 09 (VU1 connected)"},
      {"connect_tq2", tq2, "\x03@\x04", "\x01",
       "received 03 40 04: connect request, answered 01 (TQ-2 connected)"},
      {"connect_silent", silent, "\x03@\x04", "",
       "received 03 40 04: connect request, not answered (silent)"},
      {"connect_tq2_silent",
       {.tq2 = true, .silent = true},
       "\x03@\x04",
       "",
       "received 03 40 04: connect request, not answered (silent)"},
      {"disconnect", vu1, "\x03&\x04", "", "received 03 26 04: disconnect"},
      {"lighting_on", vu1, "\x03!\x04", "", "received 03 21 04: lighting on"},
      {"lighting_off", vu1, "\x03\xA7\x04", "", "received 03 A7 04: lighting off"},
      {"factory_settings", vu1, "\x03$\x04", "", "received 03 24 04: factory settings"},
      {"unknown_byte", vu1, "A", "", "unknown byte 41 ignored"},
      {"lone_end_byte", vu1, "\x04", "", "unknown byte 04 ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedUnit u(c.options);
    u.unit.receive(c.input);
    EXPECT_EQ(u.unit.takeOutput(), c.output);
    EXPECT_EQ(u.log, std::vector<std::string>{c.log});
    EXPECT_FALSE(u.unit.frameOpen());
    EXPECT_EQ(u.unit.takeOutput(), "") << "output is handed out once";
  }
}

TEST(SimUnit, AnyChunkingGivesTheSameResult) {
  const std::string session =
      "\x06"s + "\x03@\x04" + kClock + "\x03&\x04" + "\x03\xA7\x04" + "\x06";
  LoggedUnit whole;
  whole.unit.receive(session);
  const std::string output = whole.unit.takeOutput();
  ASSERT_EQ(output, "\x07\x09\x07");
  ASSERT_EQ(whole.log.size(), 6u) << joined(whole.log);

  for (std::size_t split = 1; split < session.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    LoggedUnit two;
    two.unit.receive(session.substr(0, split));
    two.unit.receive(session.substr(split));
    EXPECT_EQ(two.unit.takeOutput(), output);
    EXPECT_EQ(two.log, whole.log);
  }
  LoggedUnit byByte;
  for (char c : session) byByte.unit.receive(std::string(1, c));
  EXPECT_EQ(byByte.unit.takeOutput(), output);
  EXPECT_EQ(byByte.log, whole.log);
}

TEST(SimUnit, DecodesClockByFixedLength) {
  struct Case {
    const char* name;
    std::string frame;
    std::string log;
  };
  const Case cases[] = {
      {"wednesday", kClock,
       "received 03 25 0E 05 09 03 0A 0C 02 25 04: clock set to Wednesday 03.10.2012 14:05:09"},
      {"new_year_midnight", "\x03\x25\x00\x00\x00\x01\x01\x0C\x06\x25\x04"s,
       "received 03 25 00 00 00 01 01 0C 06 25 04: clock set to Sunday 01.01.2012 00:00:00"},
      {"last_second_of_2011", "\x03\x25\x17\x3B\x3B\x1F\x0C\x0B\x05\x25\x04"s,
       "received 03 25 17 3B 3B 1F 0C 0B 05 25 04: clock set to Saturday 31.12.2011 23:59:59"},
      // Minute 37 and year 2037 are the byte 25, day and hour 4 the byte 04.
      {"data_like_delimiters", "\x03\x25\x04\x25\x03\x04\x03\x25\x02\x25\x04"s,
       "received 03 25 04 25 03 04 03 25 02 25 04: clock set to Wednesday 04.03.2037 04:37:03"},
      {"every_data_byte_a_delimiter", "\x03\x25\x03\x25\x04\x04\x03\x04\x03\x25\x04"s,
       "received 03 25 03 25 04 04 03 04 03 25 04: clock set to Thursday 04.03.2004 03:37:04"},
      {"leap_day", "\x03\x25\x0C\x00\x00\x1D\x02\x0C\x02\x25\x04"s,
       "received 03 25 0C 00 00 1D 02 0C 02 25 04: clock set to Wednesday 29.02.2012 12:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedUnit u;
    u.unit.receive(c.frame + "\x06");
    EXPECT_EQ(u.unit.takeOutput(), "\x07") << "the probe right after the frame is answered";
    ASSERT_EQ(u.log.size(), 2u) << joined(u.log);
    EXPECT_EQ(u.log[0], c.log);
  }
}

TEST(SimUnit, WellClosedClockWithBadFieldsIsMalformed) {
  struct Case {
    const char* name;
    std::string data;  // the seven data bytes
    const char* reason;
  };
  const Case cases[] = {
      {"hour_24", "\x18\x05\x09\x03\x0A\x0C\x02"s, "hour 24 out of range"},
      {"minute_60", "\x0E\x3C\x09\x03\x0A\x0C\x02"s, "minute 60 out of range"},
      {"second_60", "\x0E\x05\x3C\x03\x0A\x0C\x02"s, "second 60 out of range"},
      {"month_13", "\x0E\x05\x09\x03\x0D\x0C\x02"s, "month 13 out of range"},
      {"month_0", "\x0E\x05\x09\x03\x00\x0C\x02"s, "month 0 out of range"},
      {"day_0", "\x0E\x05\x09\x00\x0A\x0C\x02"s, "day 0 does not exist in 10.2012"},
      {"day_31_in_november", "\x0E\x05\x09\x1F\x0B\x0C\x02"s, "day 31 does not exist in 11.2012"},
      {"feb_29_not_leap", "\x0E\x05\x09\x1D\x02\x0D\x02"s, "day 29 does not exist in 02.2013"},
      {"weekday_7", "\x0E\x05\x09\x03\x0A\x0C\x07"s, "weekday code 7 out of range"},
      {"weekday_mismatch", "\x0E\x05\x09\x03\x0A\x0C\x03"s,
       "weekday code 3 (Thursday) but the date is a Wednesday"},
      {"all_ff", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "hour 255 out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string frame = "\x03\x25"s + c.data + "\x25\x04";
    LoggedUnit u;
    u.unit.receive(frame + "\x06");
    EXPECT_EQ(u.unit.takeOutput(), "\x07");
    ASSERT_EQ(u.log.size(), 2u) << "the frame is consumed whole\n" << joined(u.log);
    EXPECT_EQ(u.log[0],
              "received " + hexBytes(frame) + ": malformed clock frame, " + std::string(c.reason));
  }
}

TEST(SimUnit, WrongClosingBytesBreakTheFrame) {
  const std::string bodies[] = {
      "\x03\x25\x0E\x05\x09\x03\x0A\x0C\x02\x26\x04"s,  // 26 instead of 25
      "\x03\x25\x0E\x05\x09\x03\x0A\x0C\x02\x25\x05"s,  // 05 instead of 04
      "\x03@\x05"s,
      "\x03!\x03"s,  // plain commands not ended by 04
      "\x03X\x04"s,  // no such command
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(hexBytes(body));
    LoggedUnit u;
    u.unit.receive(body);
    u.unit.lineQuiet();
    u.unit.receive("\x06");
    EXPECT_EQ(u.unit.takeOutput(), "\x07") << joined(u.log);
    EXPECT_GE(u.count("malformed frame dropped: 03"), 1) << joined(u.log);
    EXPECT_EQ(u.count("clock set"), 0);
    EXPECT_EQ(u.count("received 03"), 0) << "nothing was accepted\n" << joined(u.log);
  }
  // A wrong closing byte gives the frame up as soon as it arrives, without waiting for quiet.
  LoggedUnit u;
  u.unit.receive(kClock.substr(0, 9) + "\x26");
  EXPECT_FALSE(u.unit.frameOpen());
  EXPECT_EQ(u.count("malformed frame dropped: 03 25 0E 05 09"), 1) << joined(u.log);
}

// The unit's resynchronisation rule: a frame is broken as soon as a closing byte is wrong at its
// fixed position; its bytes after the lead are examined again from the next byte that can start
// an exchange. An incomplete frame gives way the same way when the line falls quiet.
TEST(SimUnit, TruncatedClockDoesNotSwallowTheNextCommand) {
  for (std::size_t cut = 1; cut < kClock.size(); ++cut) {
    SCOPED_TRACE("clock cut after " + std::to_string(cut) + " bytes");
    const std::string head = kClock.substr(0, cut);
    {
      // Enough traffic follows for the fixed length alone to expose the cut.
      LoggedUnit u;
      u.unit.receive(head + kLightOn + kClock + "\x06");
      EXPECT_EQ(u.unit.takeOutput(), "\x07") << joined(u.log);
      EXPECT_EQ(u.count("received 03 21 04: lighting on"), 1) << joined(u.log);
      EXPECT_EQ(u.count("clock set to Wednesday 03.10.2012 14:05:09"), 1) << joined(u.log);
      EXPECT_GE(u.count("dropped: 03"), 1) << joined(u.log);
      EXPECT_FALSE(u.unit.frameOpen());
    }
    for (const std::string& next : {kLightOn, "\x06"s}) {
      // Only a short command follows, then the line is quiet.
      LoggedUnit u;
      u.unit.receive(head + next);
      u.unit.lineQuiet();
      EXPECT_FALSE(u.unit.frameOpen());
      const bool probe = next == "\x06";
      EXPECT_EQ(u.unit.takeOutput(), probe ? "\x07" : "") << joined(u.log);
      EXPECT_EQ(u.count("lighting on"), probe ? 0 : 1) << joined(u.log);
      EXPECT_EQ(u.count("clock set"), 0) << joined(u.log);
      u.unit.receive(kClock);
      EXPECT_EQ(u.count("clock set to Wednesday"), 1) << "parser free again\n" << joined(u.log);
    }
  }
}

TEST(SimUnit, LineQuietWithoutOpenFrameDoesNothing) {
  LoggedUnit u;
  u.unit.lineQuiet();
  u.unit.receive("\x03\x25\x0E");
  ASSERT_TRUE(u.unit.frameOpen());
  u.unit.lineQuiet();
  EXPECT_EQ(u.log, std::vector<std::string>{"incomplete frame dropped: 03 25 0E"});
  EXPECT_EQ(u.unit.takeOutput(), "");
}

TEST(SimUnit, PrintsReportsAsTheyAreEvenWhenSilent) {
  const std::string report = "Pr\374fung\r\n\x03\x06\r\n";
  for (const bool silent : {false, true}) {
    LoggedUnit u({.silent = silent});
    u.unit.receive("\x06");
    u.unit.print(report, "report");
    EXPECT_EQ(u.unit.takeOutput(), (silent ? "" : "\x07") + report);
    EXPECT_EQ(u.count("printing report, 13 bytes"), 1) << joined(u.log);
  }
}

// Moves at past a set of location texts as the unit sends them: 999 records of 05, 30 characters
// (each text is 30 characters until the test uploads another) and CR, then 06 03.
bool SkipLocationTexts(const std::string& output, size_t& at) {
  for (int record = 0; record < 999; ++record, at += 32) {
    if (at + 32 > output.size()) return false;
    if (output.compare(at, 1, "\x05") != 0 || output.compare(at + 31, 1, "\r") != 0) return false;
  }
  if (at + 2 > output.size() || output.compare(at, 2, "\x06\x03") != 0) return false;
  at += 2;
  return true;
}

// Random traffic biased towards the bytes that matter: whatever arrives, in whatever chunks, the
// unit answers only with its answer codes, agrees with itself chunked or whole, and is free again
// after a quiet spell.
TEST(SimUnit, RandomStreamsNeverConfuseTheParser) {
  std::mt19937 random(20121003);
  const std::string interesting =
      "\x01\x02\x03\x04\x05\x06\x25\x40\x26\x21\xA7\x24\x00\xFF"
      "CEGSR"s;
  for (int round = 0; round < 400; ++round) {
    // With an empty test book the only answer to the test-book exchanges is 00 00 0D.
    const SimOptions options{.tq2 = round % 2 == 1, .testBook = {}};
    std::string stream(random() % 300, '\0');
    for (char& c : stream) {
      c = random() % 2 ? interesting[random() % interesting.size()] : static_cast<char>(random());
    }
    LoggedUnit whole(options);
    whole.unit.receive(stream);
    whole.unit.lineQuiet();
    LoggedUnit chunked(options);
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t size = 1 + random() % 13;
      chunked.unit.receive(std::string_view(stream).substr(at, size));
      at += size;
    }
    chunked.unit.lineQuiet();

    SCOPED_TRACE(hexBytes(stream));
    std::string output = whole.unit.takeOutput();
    EXPECT_EQ(chunked.unit.takeOutput(), output);
    EXPECT_EQ(chunked.log, whole.log);
    // Answer codes, whole sets of location texts (a stray 07 asks for them) and the test book's
    // reply to a stray 12.
    const char connected = options.tq2 ? '\x01' : '\x09';
    // The external PC answers: "u", "0" and the letters of the result codes.
    const std::string extAnswers = "u0" + defaultExtResults();
    for (size_t at = 0; at < output.size();) {
      const char c = output[at];
      if (c == '\x07' || c == '\x08' || c == connected || extAnswers.find(c) != std::string::npos) {
        ++at;
      } else if (output.compare(at, 3, "\x00\x00\r"s) == 0) {
        at += 3;
      } else {
        ASSERT_TRUE(SkipLocationTexts(output, at)) << "at " << at << ": " << hexBytes(output);
      }
    }
    // Each quiet spell drops one unfinished frame; the bytes after it may begin another.
    for (int spell = 0; spell < 20 && whole.unit.frameOpen(); ++spell) whole.unit.lineQuiet();
    whole.unit.takeOutput();
    EXPECT_FALSE(whole.unit.frameOpen());
    whole.unit.receive("\x06");
    EXPECT_EQ(whole.unit.takeOutput(), "\x07");
  }
}

}  // namespace
}  // namespace vu1::sim
