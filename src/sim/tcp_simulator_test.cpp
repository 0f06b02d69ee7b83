/*
 * Runs TcpSimulator on a free loopback port and checks it from the client's side: address parsing,
 * a port already bound, one client at a time, the exact bytes of printed reports paced and
 * unpaced, reports dropped while nobody is connected, hang-ups after a byte count, and the RFC
 * 2217 exchange. The unit serves on a thread of its own, so tests wait for its log lines
 * (connected, disconnected, refused, hung up) before the next step instead of assuming when it got
 * there.
 */
#include "sim/tcp_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/sim_report.h"
#include "sim/socket_test_support.h"

namespace vu1::sim {
namespace {

using namespace std::string_literals;
using net::UniqueSocket;
using test::connectClient;
using test::ConnectionEnds;
using test::LogRecorder;
using test::receiveBytes;
using test::sendAll;

// A unit listening on a free loopback port, and the clients a test connects.
struct Server {
  // A failed start is recorded without aborting, so each test checks sim with ASSERT_TRUE before
  // using it; connect() then yields an invalid socket rather than crashing.
  explicit Server(SimOptions options, bool rfc2217 = false) {
    std::string error;
    sim = TcpSimulator::start(options, {.host = "127.0.0.1", .port = 0, .rfc2217 = rfc2217},
                              log.fn(), &error);
    if (!sim) ADD_FAILURE() << error;
  }
  // A new client's connection, or none.
  UniqueSocket connect() const { return sim ? connectClient(sim->port()) : UniqueSocket(); }

  LogRecorder log;  // declared first: it outlives the unit that logs into it
  std::unique_ptr<TcpSimulator> sim;
};

// Port 0 is accepted, an IPv6 host needs brackets so "::1:4000" is refused, and 65536, a sign,
// trailing letters or an empty port are all rejected.
TEST(SimTcp, ParsesTheListenAddress) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {{"127.0.0.1:2217", true, "127.0.0.1", 2217},
               {"localhost:0", true, "localhost", 0},
               {"[::1]:65535", true, "::1", 65535},
               {"127.0.0.1", false, "", 0},
               {":4000", false, "", 0},
               {"::1:4000", false, "", 0},
               {"127.0.0.1:65536", false, "", 0},
               {"127.0.0.1:-1", false, "", 0},
               {"127.0.0.1:80x", false, "", 0},
               {"127.0.0.1:", false, "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TcpServeOptions out;
    std::string error;
    EXPECT_EQ(parseListenAddress(c.text, &out, &error), c.ok) << error;
    if (!c.ok) {
      // Every rejection must quote the text it rejected, so a user sees which argument was wrong.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(out.host, c.host);
    EXPECT_EQ(out.port, c.port);
  }
}

// Asking for port 0 must yield a real port, and the address is reported numerically; a second
// start on that same port must fail with the system's bind error in the message.
TEST(SimTcp, RefusesAnAddressInUse) {
  Server first({.paced = false});
  ASSERT_TRUE(first.sim);
  EXPECT_NE(first.sim->port(), 0);
  EXPECT_EQ(first.sim->address(), "127.0.0.1:" + std::to_string(first.sim->port()));
  std::string error;
  const auto second =
      TcpSimulator::start({}, {.host = "127.0.0.1", .port = first.sim->port()}, nullptr, &error);
  EXPECT_FALSE(second);
  EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + std::to_string(first.sim->port()) +
                       ": Address already in use");
}

TEST(SimTcp, ServesOneClientAtATimeAndTheNextAfterItLeaves) {
  Server server({.paced = false});
  ASSERT_TRUE(server.sim);
  {
    const UniqueSocket first = server.connect();
    ASSERT_TRUE(first.valid());
    // The probe's one-byte answer shows this client is being served before the second one tries.
    ASSERT_TRUE(sendAll(first, "\x03@\x04"));
    EXPECT_EQ(receiveBytes(first, 1), "\x09");

    // A second client is accepted and closed at once; the first goes on being served.
    const UniqueSocket second = server.connect();
    ASSERT_TRUE(second.valid());
    std::string got;
    // The refused client sees its connection end having received nothing at all.
    EXPECT_TRUE(ConnectionEnds(second, &got));
    EXPECT_EQ(got, "");
    // The log line tells the refusal apart from a connection merely left waiting.
    EXPECT_TRUE(server.log.waitFor("refused: the unit is busy with 127.0.0.1:"));
    ASSERT_TRUE(sendAll(first, "\x06"));
    EXPECT_EQ(receiveBytes(first, 1), "\x07");
    // A frame cut short by the client leaving must not swallow the next client's first bytes.
    ASSERT_TRUE(sendAll(first, "\x03\x25\x0E"));
  }
  // Waiting for the disconnect ensures the unit is free again; connecting earlier could be refused
  // as busy.
  EXPECT_TRUE(server.log.waitFor(" disconnected"));
  const UniqueSocket next = server.connect();
  ASSERT_TRUE(next.valid());
  ASSERT_TRUE(sendAll(next, "\x06"));
  EXPECT_EQ(receiveBytes(next, 1), "\x07");
}

// The paced case carries non-ASCII bytes and 255s, which raw mode passes unchanged; the unpaced
// case is large enough to force partial socket writes.
TEST(SimTcp, PrintedReportsArriveByteForByteInOrder) {
  const struct {
    const char* name;
    bool paced;
    std::string report;
  } cases[] = {
      {"paced", true, "Pr\374fbericht\r\n\x03\x06\x07\x09\xFF\xFF\r\n"},
      // Far more than the socket buffers take at once: partial writes.
      {"unpaced", false, generateReportBytes(3'000'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server({.paced = c.paced});
    ASSERT_TRUE(server.sim);
    const UniqueSocket client = server.connect();
    ASSERT_TRUE(client.valid());
    ASSERT_TRUE(server.log.waitFor(" connected"));
    server.sim->print(c.report);
    server.sim->printSample();
    // print and printSample are queued in call order, so the client must see them concatenated.
    const std::string expected = c.report + sampleReport();
    const std::string got = receiveBytes(client, expected.size());
    ASSERT_EQ(got.size(), expected.size());
    // Only the offset of the first differing byte is shown, not multi-megabyte strings.
    EXPECT_TRUE(got == expected) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                        got.begin();
  }
}

TEST(SimTcp, NothingIsPrintedWithoutAClient) {
  Server server({.paced = false});
  ASSERT_TRUE(server.sim);
  server.sim->printSample();
  EXPECT_TRUE(server.log.waitFor("no client connected: sample report not printed"));
  const UniqueSocket client = server.connect();
  ASSERT_TRUE(server.log.waitFor(" connected"));
  ASSERT_TRUE(sendAll(client, "\x06"));
  // Asking for two bytes with a timeout but getting only the one-byte answer proves the earlier
  // sample report was dropped, not held for this client.
  EXPECT_EQ(receiveBytes(client, 2, std::chrono::milliseconds(500)), "\x07");
}

TEST(SimTcp, HangUpAfterSendsExactlyThatManyBytesAndServesTheNextClient) {
  const std::string report = generateReportBytes(200'000);
  const struct {
    const char* name;
    bool paced;
    bool fromStart;  // set in the options instead of asked for while connected
    std::size_t after;
  } cases[] = {{"unpaced, one byte", false, false, 1},
               {"unpaced, beyond the socket buffers", false, false, 150'000},
               {"unpaced, from the start", false, true, 3'000},
               {"paced", true, false, 5},
               {"at once", false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the from-start case puts the count in the options; the others set it on the live
    // connection.
    Server server({.paced = c.paced, .hangUpAfter = c.fromStart ? c.after : 0});
    ASSERT_TRUE(server.sim);
    {
      const UniqueSocket client = server.connect();
      ASSERT_TRUE(client.valid());
      ASSERT_TRUE(server.log.waitFor(" connected"));
      if (!c.fromStart) server.sim->hangUpAfter(c.after);
      // With a count of 0 nothing is printed: the hang-up must come at once, with no bytes.
      if (c.after > 0) server.sim->print(report);
      std::string got;
      EXPECT_TRUE(ConnectionEnds(client, &got));
      // Exactly the first after bytes arrive, even when the count exceeds what the socket buffers
      // take at once.
      EXPECT_EQ(got.size(), c.after);
      EXPECT_TRUE(got == report.substr(0, c.after));
      EXPECT_TRUE(server.log.waitFor("hung up: connection to 127.0.0.1:"));
      if (c.after > 0) {
        // The rest is reported as unsent, e.g. 200000 - 150000 = 50000 bytes for the second case.
        EXPECT_TRUE(server.log.waitFor(" closed, " + std::to_string(report.size() - c.after) +
                                       " bytes not sent"));
      }
    }
    // The hang-up is spent; the next client is served normally.
    const UniqueSocket next = server.connect();
    ASSERT_TRUE(next.valid());
    ASSERT_TRUE(sendAll(next, "\x06"));
    EXPECT_EQ(receiveBytes(next, 1), "\x07");
  }
}

// One connection to a server with RFC 2217, step by step: what the client sends, what comes back
// on the wire, and the log line it leaves.
TEST(SimTcp, AnswersTheComPortNegotiationAndEscapesDataByte255BothWays) {
  // The steps share one connection, so Telnet state carries over: an offer already answered is not
  // answered again, and a subnegotiation split across two sends is answered only once its
  // remainder arrives.
  const struct {
    const char* name;
    std::string send;
    std::string print;  // the unit prints this instead, when not empty
    std::string reply;
    const char* log;
  } steps[] = {
      {"binary offered", "\xFF\xFB\x00\xFF\xFD\x00"s, "", "\xFF\xFD\x00\xFF\xFB\x00"s,
       "client 127.0.0.1:"},
      {"COM port control offered", "\xFF\xFB\x2C", "", "\xFF\xFD\x2C", nullptr},
      {"offer repeated: not answered again", "\xFF\xFB\x2C\x06", "", "\x07",
       "search probe, answered 07"},
      {"baud rate set", "\xFF\xFA\x2C\x01\x00\x00\x25\x80\xFF\xF0"s, "",
       "\xFF\xFA\x2C\x65\x00\x00\x25\x80\xFF\xF0"s, "client asks for baud rate 9600"},
      {"data size asked, answered with the line's", "\xFF\xFA\x2C\x02\x00\xFF\xF0"s, "",
       "\xFF\xFA\x2C\x66\x08\xFF\xF0", "client asks for data size 0 (query)"},
      {"parity, stop size and control in one chunk, cut in a subnegotiation",
       "\xFF\xFA\x2C\x03\x01\xFF\xF0\xFF\xFA\x2C\x04\x01\xFF\xF0\xFF\xFA\x2C\x05", "",
       "\xFF\xFA\x2C\x67\x01\xFF\xF0\xFF\xFA\x2C\x68\x01\xFF\xF0", "client asks for stop size 1"},
      {"the rest of it", "\x01\xFF\xF0", "", "\xFF\xFA\x2C\x69\x01\xFF\xF0",
       "client asks for control 1"},
      {"a doubled 255 reaches the unit as one byte", "\xFF\xFF\x06", "", "\x07",
       "unknown byte FF ignored"},
      {"the unit's 255 goes out doubled", "",
       "A\xFF\xFF"
       "B",
       "A\xFF\xFF\xFF\xFF"
       "B",
       nullptr},
  };
  // The whole exchange runs paced and unpaced, as Telnet bytes are not paced either way.
  for (const bool paced : {false, true}) {
    SCOPED_TRACE(paced ? "paced" : "unpaced");
    Server server({.paced = paced}, true);
    ASSERT_TRUE(server.sim);
    const UniqueSocket client = server.connect();
    ASSERT_TRUE(client.valid());
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      if (!step.send.empty()) {
        ASSERT_TRUE(sendAll(client, step.send));
      }
      if (!step.print.empty()) server.sim->print(step.print);
      // Each step's reply must arrive in full and nothing else in its place.
      EXPECT_EQ(receiveBytes(client, step.reply.size()), step.reply);
      if (step.log) {
        EXPECT_TRUE(server.log.waitFor(step.log));
      }
    }
    // Nothing more came than the replies above.
    EXPECT_EQ(receiveBytes(client, 1, std::chrono::milliseconds(100)), "");
  }
}

}  // namespace
}  // namespace vu1::sim
