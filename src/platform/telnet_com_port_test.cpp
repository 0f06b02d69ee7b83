/*
 * Tests the Telnet layer by spelling wire bytes with small helpers and checking what the decoder,
 * the client and the server make of them. Escaping is checked by a round trip through a fresh
 * decoder. Decoding is checked with the stream cut at every point and fed byte by byte, so the
 * state the decoder carries between calls is exercised. The client tests feed server messages and
 * compare the reply and the log notes. The last tests let client and server answer each other
 * until both fall silent.
 */
#include "platform/telnet_com_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vu1::telnet {
namespace {

using namespace std::string_literals;

// Each int becomes one char, so the Telnet constants and 255 can be mixed with ordinary text in
// one call.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += char(v);
  return out;
}

// IAC SB COM-PORT-OPTION code value... IAC SE
std::string Sb(std::initializer_list<int> payload) {
  return Bytes({kIac, kSb, kComPortOption}) + Bytes(payload) + Bytes({kIac, kSe});
}

// code % kServerOffset maps an answer such as 101 back to 1, so SET-BAUDRATE and its answer both
// carry four big-endian bytes: 9600 = 0x00002580 gives 0, 0, 0x25, 0x80.
std::string Set(int code, std::uint32_t value) {
  if (code % kServerOffset == kSetBaudRate) {
    return Sb({code, int(value >> 24), int((value >> 16) & 0xFF), int((value >> 8) & 0xFF),
               int(value & 0xFF)});
  }
  // Every other setting and its answer carries its value in a single byte.
  return Sb({code, int(value)});
}

// The five SET commands in the order the client is expected to send them once the server agrees to
// COM-port control.
std::string LineSettings() {
  return Set(kSetBaudRate, 9600) + Set(kSetDataSize, 8) + Set(kSetParity, 1) +
         Set(kSetStopSize, 1) + Set(kSetControl, 1);
}

// The server's answers (code + 100) repeating exactly the values asked for; the client must take
// them without a note.
std::string Answers() {
  return Set(101, 9600) + Set(102, 8) + Set(103, 1) + Set(104, 1) + Set(105, 1);
}

// The cases cover empty input, NUL and CR LF passing through unchanged, single and adjacent 255s
// doubled, and the other command bytes (254, 253, 251, 250, 240) left alone because only 255
// starts a command.
TEST(TelnetEscape, DoublesEveryIacAndNothingElse) {
  const struct {
    std::string data, wire;
  } cases[] = {
      {"", ""},
      {"P\r\n\0"s, "P\r\n\0"s},
      {"a\xff"
       "b",
       "a\xff\xff"
       "b"},
      {"\xff\xff", "\xff\xff\xff\xff"},
      {"\xfe\xfd\xfb\xfa\xf0", "\xfe\xfd\xfb\xfa\xf0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeData(c.data), c.wire);
    // What the peer decodes is the data again.
    TelnetDecoder decoder;
    std::string data;
    std::vector<TelnetCommand> commands;
    decoder.decode(c.wire, &data, &commands);
    EXPECT_EQ(data, c.data);
    EXPECT_TRUE(commands.empty());
  }
}

struct DecodeCase {
  const char* name;
  std::string wire;
  std::string data;
  std::vector<TelnetCommand> commands;
};

// 100 bytes is more than kMaxSubnegotiation (64), so the last two cases go down the oversized
// path.
std::vector<DecodeCase> DecodeCases() {
  const std::string big(100, 'x');
  // A doubled 255 inside a subnegotiation arrives single in the payload. An IAC WILL inside a
  // subnegotiation abandons it, so only the negotiation comes out. In the last case IAC IAC beyond
  // the bound must still be read as one escaped 255, so that the IAC SE after it closes the
  // subnegotiation.
  return {
      {"plain data", "O123\r\n", "O123\r\n", {}},
      {"escaped 255",
       "a" + Bytes({kIac, kIac}) + "b",
       "a\xff"
       "b",
       {}},
      {"negotiation between data",
       "a" + Bytes({kIac, kDo, kComPortOption}) + "b",
       "ab",
       {{kDo, kComPortOption, "", false}}},
      {"subnegotiation with a doubled 255",
       Bytes({kIac, kSb, kComPortOption, 101, 0, 0, kIac, kIac, 0x80, kIac, kSe}) + "z",
       "z",
       {{kSb, kComPortOption, Bytes({101, 0, 0, 255, 0x80}), false}}},
      {"other commands are dropped", Bytes({kIac, 241, 'a', kIac, 246, kIac, 249}), "a", {}},
      {"a command inside a subnegotiation ends it",
       Bytes({kIac, kSb, kComPortOption, 101, kIac, kWill, kBinary}) + "d",
       "d",
       {{kWill, kBinary, "", false}}},
      {"oversized subnegotiation is dropped, the data after it is not",
       Bytes({kIac, kSb, kComPortOption}) + big + Bytes({kIac, kSe}) + "after",
       "after",
       {{kSb, kComPortOption, "", true}}},
      {"an escaped 255 beyond the bound",
       Bytes({kIac, kSb, 24}) + big + Bytes({kIac, kIac, kIac, kSe}),
       "",
       {{kSb, 24, "", true}}},
  };
}

// Each failure message carries the case name and how the stream was split. ASSERT_EQ on the sizes
// returns early, so the loop never indexes past c.commands.
void ExpectDecoded(const DecodeCase& c, const std::string& data,
                   const std::vector<TelnetCommand>& commands, const std::string& how) {
  EXPECT_EQ(data, c.data) << c.name << how;
  ASSERT_EQ(commands.size(), c.commands.size()) << c.name << how;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].verb, c.commands[i].verb) << c.name << how;
    EXPECT_EQ(commands[i].option, c.commands[i].option) << c.name << how;
    EXPECT_EQ(commands[i].payload, c.commands[i].payload) << c.name << how;
    EXPECT_EQ(commands[i].oversized, c.commands[i].oversized) << c.name << how;
  }
}

TEST(TelnetDecoder, DecodesEveryCaseWhereverTheStreamIsCut) {
  for (const DecodeCase& c : DecodeCases()) {
    // cut runs from 0 to size inclusive, so an empty first chunk, an empty second chunk and every
    // split inside a command or a subnegotiation are all tried.
    for (std::size_t cut = 0; cut <= c.wire.size(); ++cut) {
      TelnetDecoder decoder;
      std::string data;
      std::vector<TelnetCommand> commands;
      decoder.decode(std::string_view(c.wire).substr(0, cut), &data, &commands);
      decoder.decode(std::string_view(c.wire).substr(cut), &data, &commands);
      ExpectDecoded(c, data, commands, " cut at " + std::to_string(cut));
    }
    TelnetDecoder decoder;
    std::string data;
    std::vector<TelnetCommand> commands;
    // One byte per call makes every state transition cross a call boundary.
    for (char b : c.wire) decoder.decode(std::string_view(&b, 1), &data, &commands);
    ExpectDecoded(c, data, commands, " byte by byte");
  }
}

// 64 chunks of 64 KiB, 4 MiB in all, stay inside one subnegotiation. Nothing may come out until
// IAC SE; then the data after it appears along with one oversized command whose payload is empty.
TEST(TelnetDecoder, AnEndlessSubnegotiationYieldsNothingUntilItEnds) {
  TelnetDecoder decoder;
  std::string data;
  std::vector<TelnetCommand> commands;
  decoder.decode(Bytes({kIac, kSb, kComPortOption}), &data, &commands);
  const std::string chunk(64 * 1024, 'x');
  for (int i = 0; i < 64; ++i) decoder.decode(chunk, &data, &commands);
  EXPECT_TRUE(data.empty());
  EXPECT_TRUE(commands.empty());
  decoder.decode(Bytes({kIac, kSe}) + "ok", &data, &commands);
  EXPECT_EQ(data, "ok");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(commands[0].oversized);
  EXPECT_TRUE(commands[0].payload.empty());
}

TEST(ComPortClient, OffersBinaryAndComPortControlThenSetsTheLineOnceTheServerAgrees) {
  ComPortClient client;
  // WILL BINARY, DO BINARY and WILL COM-PORT-OPTION; a second call gives nothing because each of
  // them has already been asked for.
  EXPECT_EQ(client.start(),
            Bytes({kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kComPortOption}));
  EXPECT_EQ(client.start(), "") << "offered once";

  // DO BINARY and WILL BINARY agree to the client's own requests, so the only thing to come out is
  // the data byte.
  TelnetInput in = client.receive(Bytes({kIac, kDo, kBinary, kIac, kWill, kBinary}) + "a");
  EXPECT_EQ(in.data, "a");
  EXPECT_EQ(in.reply, "") << "answers to our own requests are not answered again";

  in = client.receive(Bytes({kIac, kDo, kComPortOption}));
  // The server's DO for COM-port control triggers the five settings.
  EXPECT_EQ(in.reply, LineSettings());
  in = client.receive(Bytes({kIac, kDo, kComPortOption}) + Answers());
  EXPECT_EQ(in.reply, "") << "the settings are sent once";
  EXPECT_TRUE(in.notes.empty());
}

TEST(ComPortClient, NamesEverySettingTheServerRefuses) {
  const struct {
    std::string answer, note;
  } cases[] = {
      {Set(101, 19200),
       "the serial device server refused baud rate 9600: it answered baud rate 19200"},
      {Set(102, 7), "the serial device server refused data size 8: it answered data size 7"},
      {Set(103, 2), "the serial device server refused parity 1: it answered parity 2"},
      {Set(104, 2), "the serial device server refused stop size 1: it answered stop size 2"},
      {Set(105, 3), "the serial device server refused control 1: it answered control 3"},
      {Sb({101, 0, 0}), "the serial device server answered baud rate 9600 with a malformed value"},
      {Bytes({kIac, kDont, kComPortOption}),
       "the serial device server refuses COM port control: the line runs with the server's own "
       "settings"},
      {Bytes({kIac, kWont, kBinary}),
       "the serial device server refuses 8-bit binary transfer; the line goes on unchanged"},
  };
  for (const auto& c : cases) {
    ComPortClient client;
    client.start();
    // c.answer[1] is the byte after IAC; for a subnegotiation answer the client is first taken to
    // the point where it has sent its settings.
    if (c.answer[1] == char(kSb)) client.receive(Bytes({kIac, kDo, kComPortOption}));
    // Each message is sent twice: two settings answers give two notes, while the second refusal of
    // an option is a repeat and is not noted again. Sb({101, 0, 0}) is a baud answer with two
    // value bytes instead of four.
    const TelnetInput in = client.receive(c.answer + c.answer);
    EXPECT_EQ(in.notes.size(), c.answer[1] == char(kSb) ? 2u : 1u)
        << c.note << ": a refusal of an option is noted once";
    ASSERT_FALSE(in.notes.empty());
    EXPECT_EQ(in.notes[0], c.note);
  }
}

TEST(ComPortClient, IgnoresNotificationsRefusesUnknownOptionsOnceAndDropsOversizedOnes) {
  ComPortClient client;
  client.start();
  // Line and modem state notifications, an unknown option's subnegotiation.
  TelnetInput in = client.receive(Sb({106, 0x60}) + Sb({107, 0x30}) +
                                  Bytes({kIac, kSb, 24, 1, kIac, kSe}) + "x");
  // Notifications 106 and 107 and a subnegotiation of option 24 pass without any reply or note;
  // only the data byte remains.
  EXPECT_EQ(in.data, "x");
  EXPECT_EQ(in.reply, "");
  EXPECT_TRUE(in.notes.empty());

  const std::string doEcho = Bytes({kIac, kWill, 1});
  const std::string doTerminal = Bytes({kIac, kDo, 24});
  in = client.receive(doEcho + doTerminal);
  // WILL 1 is answered with DONT and DO 24 with WONT, since the client supports neither option.
  EXPECT_EQ(in.reply, Bytes({kIac, kDont, 1, kIac, kWont, 24}));
  in = client.receive(doEcho + doTerminal + doEcho);
  EXPECT_EQ(in.reply, "") << "a repeated request is not answered again";
  in = client.receive(Bytes({kIac, kWont, 1, kIac, kDont, 24}));
  EXPECT_EQ(in.reply, "") << "switching off what is off needs no answer";
  in = client.receive(Bytes({kIac, kSb, kComPortOption}) + std::string(65, 'x') +
                      Bytes({kIac, kSe}) + "y");
  EXPECT_EQ(in.data, "y");
  EXPECT_EQ(in.notes, std::vector<std::string>{
                          "the serial device server sent a Telnet subnegotiation of more than 64 "
                          "bytes (option 44); it was dropped"});
}

TEST(ComPortClient, AcknowledgesAnOptionTheServerSwitchesOff) {
  ComPortClient client;
  client.start();
  // Both sides of BINARY are on after this; switching one off must be confirmed with the opposite
  // verb.
  client.receive(Bytes({kIac, kDo, kBinary, kIac, kWill, kBinary}));
  const TelnetInput in = client.receive(Bytes({kIac, kDont, kBinary}));
  EXPECT_EQ(in.reply, Bytes({kIac, kWont, kBinary}));
}

// The client and the server of this file talk to each other until neither has anything to say.
TEST(ComPortServer, AgreesWithTheClientAndReportsTheSettingsAskedFor) {
  ComPortClient client;
  ComPortServer server;
  // The client's data, which contains a 255, follows its offers in the same chunk and has to reach
  // the server unescaped.
  std::string toServer = client.start() + EscapeData("D\xff");
  std::string toClient;
  std::string serverData, clientData;
  std::vector<ComPortSetting> asked;
  std::vector<std::string> notes;
  int rounds = 0;
  while (!toServer.empty() || !toClient.empty()) {
    // Ten rounds are enough for the exchange; hitting the bound means the two sides keep answering
    // each other.
    ASSERT_LT(++rounds, 10) << "the negotiation does not end";
    ComPortServer::Input s = server.receive(toServer);
    TelnetInput c = client.receive(toClient);
    serverData += s.data;
    clientData += c.data;
    asked.insert(asked.end(), s.asked.begin(), s.asked.end());
    notes.insert(notes.end(), s.notes.begin(), s.notes.end());
    notes.insert(notes.end(), c.notes.begin(), c.notes.end());
    toServer = c.reply;
    toClient = s.reply;
    // The server sends its data only in the first round, alongside its negotiation replies.
    if (rounds == 1)
      toClient += EscapeData(
          "\xff"
          "U");
  }
  EXPECT_EQ(serverData, "D\xff");
  EXPECT_EQ(clientData,
            "\xff"
            "U");
  EXPECT_TRUE(notes.empty());
  std::vector<std::string> described;
  for (const ComPortSetting& s : asked) described.push_back(DescribeSetting(s));
  // The server reports the five settings in the order they were sent, in the form DescribeSetting
  // gives.
  EXPECT_EQ(described, (std::vector<std::string>{"baud rate 9600", "data size 8", "parity 1",
                                                 "stop size 1", "control 1"}));
}

TEST(ComPortServer, AnswersAQueryWithTheLineValueAndIgnoresSettingsBeforeAgreement) {
  ComPortServer server;
  // The server has not yet received WILL COM-PORT-OPTION, so this SET gets no answer and is not
  // reported.
  ComPortServer::Input in = server.receive(Set(kSetBaudRate, 9600));
  EXPECT_EQ(in.reply, "");
  EXPECT_TRUE(in.asked.empty());
  in = server.receive(Bytes({kIac, kWill, kComPortOption}) + Set(kSetBaudRate, 0) +
                      Set(kSetParity, 3));
  // The server's DO comes first; value 0 for the baud rate is a query, answered with the line's
  // 9600, while parity 3 is echoed as asked.
  EXPECT_EQ(in.reply, Bytes({kIac, kDo, kComPortOption}) + Set(101, 9600) + Set(103, 3));
  ASSERT_EQ(in.asked.size(), 2u);
  // The reported setting keeps the 0 of the query, not the value given in the answer.
  EXPECT_EQ(in.asked[0].value, 0u);
}

}  // namespace
}  // namespace vu1::telnet
