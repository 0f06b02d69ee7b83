#include "host/tcp_line.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <string>

#include "host/qt_serial_link.h"
#include "platform/telnet_com_port.h"
#include "support/delay_relay.h"

// The network line through the serial link, against servers on the loopback address only.
namespace vu1::host {
namespace {

using namespace vu1::telnet;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += char(v);
  return out;
}

QByteArray Q(const std::string& bytes) { return QByteArray(bytes.data(), qsizetype(bytes.size())); }

// Runs the event loop until done() holds or timeoutMs has passed; true when it holds.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs = 30000) {  // ends as soon as done() holds
  QElapsedTimer since;
  since.start();
  QTimer wake;
  wake.start(10);
  while (!done()) {
    if (since.elapsed() >= timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A link with COM 5 on a loopback server, and what it reports.
struct NetworkLink {
  explicit NetworkLink(const QString& device) : link(Map(device)) {
    QObject::connect(&link, &QtSerialLink::received, [this](const QByteArray& c) { got += c; });
    QObject::connect(&link, &QtSerialLink::lost, [this](const QString& r) { lost.push_back(r); });
    QObject::connect(&link, &QtSerialLink::noted, [this](const QString& l) { notes.push_back(l); });
  }
  static PortMap Map(const QString& device) {
    PortMap map;
    map.set(5, device);
    return map;
  }
  Status open() {
    const Status s = link.selectPort(5);
    return s.ok() ? link.open() : s;
  }

  QtSerialLink link;
  QByteArray got;
  std::vector<QString> lost;
  std::vector<QString> notes;
};

// A server on 127.0.0.1 that takes one connection and collects what it receives.
struct LoopbackServer {
  LoopbackServer() {
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      peer = server.nextPendingConnection();
      QObject::connect(peer, &QTcpSocket::readyRead, [this] { got += peer->readAll(); });
    });
  }
  QString url(const char* scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server.serverPort());
  }
  void send(const std::string& bytes) {
    peer->write(Q(bytes));
    peer->flush();
  }
  bool receives(const QByteArray& expected) {
    return WaitUntil([&] { return got.size() >= expected.size(); }) && got == expected;
  }

  QTcpServer server;
  QTcpSocket* peer = nullptr;  // child of server
  QByteArray got;
};

TEST(TcpLineTest, ARefusedConnectionIsAPortThatCannotBeOpened) {
  QString url;
  {
    LoopbackServer gone;
    url = gone.url("tcp");
  }
  NetworkLink net(url);
  const Status s = net.open();
  EXPECT_EQ(s.kind(), Status::Kind::kIo);
  EXPECT_EQ(s.message(), "COM 5 (" + url.toStdString() + "): Connection refused");
  EXPECT_FALSE(net.link.isOpen());
  EXPECT_EQ(net.link.write("x").kind(), Status::Kind::kNotOpen);
}

TEST(TcpLineTest, AConnectionNobodyAcceptsEndsAtTheBound) {
#ifdef _WIN32
  GTEST_SKIP() << "a full listen queue answers with a reset on Windows, so no SYN goes unanswered";
#else
  // A listener whose queue is full lets the next SYN go unanswered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<std::unique_ptr<QTcpSocket> > fillers;
  for (int i = 0; i < 2; ++i) {
    fillers.push_back(std::make_unique<QTcpSocket>());
    fillers.back()->connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
    fillers.back()->waitForConnected(200);
  }
  TcpLine line;
  const Status s = line.open(
      {NetworkAddress::Protocol::kRaw, QStringLiteral("127.0.0.1"), ntohs(address.sin_port)},
      QStringLiteral("COM 5"), 300);
  ::close(listener);
  EXPECT_EQ(s.kind(), Status::Kind::kIo);
  EXPECT_EQ(s.message(), "COM 5: no connection within 0.3 s");
  EXPECT_FALSE(line.isOpen());
#endif
}

TEST(TcpLineTest, InTheBackgroundTheOpeningEndsAsASignalOrIsGivenUp) {
  LoopbackServer server;
  QString refused;
  {
    LoopbackServer gone;
    refused = gone.url("tcp");
  }
  struct Case {
    const char* name;
    QString url;
    bool giveUp;           // close() while the connection is being made
    Status::Kind outcome;  // of openEnded; kPending: none comes
  };
  const Case cases[] = {{"made", server.url("tcp"), false, Status::Kind::kOk},
                        {"refused", refused, false, Status::Kind::kIo},
                        {"given up", server.url("tcp"), true, Status::Kind::kPending}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkLink net(c.url);
    net.link.setOpenInBackground(true);
    std::vector<Status> ended;
    QObject::connect(&net.link, &QtSerialLink::openEnded,
                     [&](const Status& s) { ended.push_back(s); });
    const quint64 before = net.link.openings();
    EXPECT_EQ(net.open().kind(), Status::Kind::kPending);
    EXPECT_FALSE(net.link.isOpen());
    // Not while it connects. (A refusal may come within the connect itself, as under wine: then
    // the opening has ended already and its end is on its way.)
    if (ended.empty()) {
      EXPECT_EQ(net.link.selectPort(5).kind(), Status::Kind::kBusy);
    }
    if (c.giveUp) {
      net.link.close();
      EXPECT_NE(net.link.openings(), before + 1);  // an end that was queued is known as stale
      RunEventsFor(200);
      EXPECT_TRUE(ended.empty());
      EXPECT_FALSE(net.link.isOpen());
      continue;
    }
    ASSERT_TRUE(WaitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended.front().kind(), c.outcome) << ended.front().message();
    EXPECT_EQ(net.link.isOpen(), c.outcome == Status::Kind::kOk);
    EXPECT_EQ(net.link.openings(), before + 1);
  }
}

// The answer's round trip through a relay that delays every byte 100 ms each way: the
// connection is made at once (the relay accepts it), so the allowance is TCP's first one until
// an answer has been timed, then what the answer took, at least the 200 ms of the way.
TEST(TcpLineTest, TheAllowanceFollowsTheTimedAnswers) {
#ifdef _WIN32
  GTEST_SKIP() << "the delaying relay speaks POSIX sockets";
#else
  LoopbackServer server;
  std::string error;
  const auto relay = test::DelayRelay::start(
      {.targetHost = "127.0.0.1", .targetPort = server.server.serverPort(), .delayMs = 100},
      &error);
  ASSERT_TRUE(relay) << error;
  NetworkLink net(QStringLiteral("tcp://127.0.0.1:%1").arg(relay->port()));
  ASSERT_TRUE(net.open().ok());
  ASSERT_TRUE(WaitUntil([&] { return server.peer != nullptr; }));
  EXPECT_EQ(net.link.answerAllowanceMs(), RoundTrip::kFirstAllowanceMs);

  QObject::connect(server.peer, &QTcpSocket::readyRead, [&] { server.send("\x09"); });
  ASSERT_TRUE(net.link.write("\x03@\x04").ok());
  net.link.flush();
  ASSERT_TRUE(WaitUntil([&] { return !net.got.isEmpty(); }));
  EXPECT_GE(net.link.answerAllowanceMs(), 200);
  EXPECT_NE(net.link.answerAllowanceMs(), RoundTrip::kFirstAllowanceMs);

  net.link.close();
  EXPECT_EQ(net.link.answerAllowanceMs(), 0);  // no line open: nothing to allow for
#endif
}

TEST(TcpLineTest, RawLinePassesEveryByteAndHoldsWhatArrivesWhileHeld) {
  LoopbackServer server;
  NetworkLink net(server.url("tcp"));
  ASSERT_TRUE(net.open().ok());
  ASSERT_TRUE(WaitUntil([&] { return server.peer != nullptr; }));
  EXPECT_EQ(net.link.deviceName(5), server.url("tcp").toStdString());

  ASSERT_TRUE(net.link.write(Bytes({3, '@', 255, 4})).ok());
  net.link.flush();
  EXPECT_TRUE(server.receives(Q(Bytes({3, '@', 255, 4})))) << server.got.toHex().toStdString();

  net.link.holdInput(true);
  server.send(Bytes({'P', 255, 255, 0}));
  RunEventsFor(100);
  EXPECT_TRUE(net.got.isEmpty());
  net.link.holdInput(false);
  EXPECT_EQ(net.got, Q(Bytes({'P', 255, 255, 0})));
  EXPECT_TRUE(net.notes.empty());
}

TEST(TcpLineTest, AServerThatClosesMidTransferIsALostPortReportedOnce) {
  LoopbackServer server;
  NetworkLink net(server.url("tcp"));
  ASSERT_TRUE(net.open().ok());
  ASSERT_TRUE(WaitUntil([&] { return server.peer != nullptr; }));
  server.send("O001Treppe");
  server.peer->close();
  ASSERT_TRUE(WaitUntil([&] { return !net.lost.empty(); }));
  EXPECT_EQ(net.got, QByteArray("O001Treppe")) << "the bytes before the end are handed on";
  EXPECT_FALSE(net.link.isOpen());
  EXPECT_TRUE(net.lost[0].startsWith(QStringLiteral("COM 5 (%1): ").arg(server.url("tcp"))))
      << net.lost[0].toStdString();
  RunEventsFor(100);
  EXPECT_EQ(net.lost.size(), 1u);
  EXPECT_EQ(net.link.write("x").kind(), Status::Kind::kNotOpen);

  // The number opens again once the server is back.
  ASSERT_TRUE(net.open().ok());
  EXPECT_TRUE(net.link.isOpen());
}

// The server's part of the negotiation, as a serial device server answers it.
std::string ServerAgrees() {
  return Bytes({kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kDo, kComPortOption});
}

std::string Setting(int code, std::initializer_list<int> value) {
  std::string out = Bytes({kIac, kSb, kComPortOption, code}) + Bytes(value);
  return out + Bytes({kIac, kSe});
}

TEST(TcpLineTest, Rfc2217NegotiatesTheLineAndEscapesDataBothWays) {
  LoopbackServer server;
  NetworkLink net(server.url("rfc2217"));
  ASSERT_TRUE(net.open().ok());
  const std::string offer =
      Bytes({kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kComPortOption});
  ASSERT_TRUE(server.receives(Q(offer))) << server.got.toHex().toStdString();

  server.send(ServerAgrees());
  const std::string settings = Setting(1, {0, 0, 0x25, 0x80}) + Setting(2, {8}) + Setting(3, {1}) +
                               Setting(4, {1}) + Setting(5, {1});
  ASSERT_TRUE(server.receives(Q(offer + settings))) << server.got.toHex().toStdString();

  // The answers, an unknown option and data with a 255 in it: only the data reaches the tool.
  server.send(Setting(101, {0, 0, 0x25, 0x80}) + Setting(102, {8}) + Setting(103, {1}) +
              Setting(104, {1}) + Setting(105, {1}) + Bytes({kIac, kWill, 1}) + "O" +
              Bytes({kIac, kIac}) + "\r");
  ASSERT_TRUE(WaitUntil([&] { return net.got.size() >= 3; }));
  EXPECT_EQ(net.got, Q("O\xff\r"));

  ASSERT_TRUE(net.link.write(Bytes({3, 255, 4})).ok());
  net.link.flush();
  EXPECT_TRUE(
      server.receives(Q(offer + settings + Bytes({kIac, kDont, 1}) + Bytes({3, 255, 255, 4}))))
      << server.got.toHex().toStdString();
  EXPECT_TRUE(net.notes.empty());
}

TEST(TcpLineTest, ASettingTheServerRefusesIsLogged) {
  LoopbackServer server;
  NetworkLink net(server.url("rfc2217"));
  ASSERT_TRUE(net.open().ok());
  ASSERT_TRUE(WaitUntil([&] { return server.peer != nullptr; }));
  server.send(ServerAgrees() + Setting(101, {0, 0, 0x4B, 0x00}) + Setting(105, {3}));
  ASSERT_TRUE(WaitUntil([&] { return net.notes.size() >= 2; }));
  const QString where = QStringLiteral("COM 5 (%1): ").arg(server.url("rfc2217"));
  EXPECT_EQ(net.notes[0], where + QStringLiteral("the serial device server refused baud rate "
                                                 "9600: it answered baud rate 19200"));
  EXPECT_EQ(net.notes[1], where + QStringLiteral("the serial device server refused control 1: it "
                                                 "answered control 3"));
  EXPECT_TRUE(net.got.isEmpty());
}

}  // namespace
}  // namespace vu1::host
