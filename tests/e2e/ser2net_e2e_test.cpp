// vu1ctl as a process against the unit behind Debian's ser2net, the serial device server the tool
// is tested with, over a network with a round trip of 600 ms: vu1-sim on a pseudo-terminal at the
// real line rate, ser2net carrying that line over TCP (raw, and Telnet with RFC 2217), and the
// delaying relay in front of ser2net. Skipped where ser2net is not installed.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "app/wire.h"
#include "e2e/program.h"
#include "e2e/unit_files.h"
#include "e2e/vu1ctl_run.h"
#include "sim/unique_fd.h"
#include "support/delay_relay.h"

namespace vu1::gui::test {
namespace {

using vu1::test::DelayRelay;

// Each way; a remote installation reached through a mobile or satellite link.
constexpr int kOneWayDelayMs = 300;

// The unit's location text of address a, 30 characters: umlauts, a 255 (ÿ) in every fifth and
// nothing but 255s in the last, each of which RFC 2217 carries doubled.
std::string UnitText(int a) {
  if (a == kAddressCount) return std::string(30, '\xFF');
  std::string text = (a % 5 == 0 ? "Fl\xFCr \xFFst " : "Halle ") + std::to_string(a);
  text.resize(30, ' ');
  return text;
}

QString Ser2netPath() {
  const QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
  if (!found.isEmpty()) return found;
  return QStandardPaths::findExecutable(
      QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

// A loopback port nobody uses now (bound, read and let go again).
std::uint16_t FreePort() {
  sim::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  auto* p = reinterpret_cast<sockaddr*>(&a);
  if (::bind(fd.get(), p, length) != 0 || ::getsockname(fd.get(), p, &length) != 0) return 0;
  return ntohs(a.sin_port);
}

// The states of the kernel's TCP sockets on 127.0.0.1:port ("0A" listening, "06" closed and
// waiting), asked of the kernel rather than by connecting: a connection would make ser2net open
// the unit's line.
QList<QByteArray> SocketStates(std::uint16_t port) {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return {};
  const QByteArray local =
      "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  QList<QByteArray> states;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 3 && fields[1] == local) states.append(fields[3]);
  }
  return states;
}

bool Listening(std::uint16_t port) { return SocketStates(port).contains("0A"); }

// Whether ser2net holds no connection on port. It learns of a client's close only a network
// delay after the client closed, and until then answers a new client with "Port already in
// use" (as data, then closes): each run waits for the line to be free, as a technician would.
bool Released(std::uint16_t port) {
  for (const QByteArray& state : SocketStates(port)) {
    if (state != "0A" && state != "06") return false;
  }
  return true;
}

// The unit on a pseudo-terminal, paced, holding the texts of UnitText; ser2net with a raw and
// an RFC 2217 connection to its line; a delaying relay in front of each.
class Ser2netTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString ser2net = Ser2netPath();
    if (ser2net.isEmpty()) GTEST_SKIP() << "ser2net is not installed (Debian package ser2net)";
    ASSERT_TRUE(dir.isValid());
    const QString texts = path("texts.txt");
    QFile file(texts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int a = 1; a <= kAddressCount; ++a) {
      file.write(QByteArray::fromStdString(UnitText(a) + "\r\n"));
    }
    file.close();
    const QString link = path("vu1");
    unit = std::make_unique<Program>(
        QStringLiteral(VU1_SIM_PATH),
        QStringList{QStringLiteral("--link"), link, QStringLiteral("--texts"), texts});
    ASSERT_GE(unit->waitFor("simulated unit on "), 0) << unit->output().data();

    rawPort = FreePort();
    rfc2217Port = FreePort();
    ASSERT_TRUE(rawPort && rfc2217Port);
    QFile config(path("ser2net.yaml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    const QByteArray line = "  connector: serialdev," + link.toUtf8() + ",9600n81,local\n";
    config.write("connection: &vu1raw\n  accepter: tcp,127.0.0.1," + QByteArray::number(rawPort) +
                 "\n" + line +
                 "connection: &vu1rfc2217\n  accepter: telnet(rfc2217),tcp,127.0.0.1," +
                 QByteArray::number(rfc2217Port) + "\n" + line);
    config.close();
    // In the foreground, without UUCP lock files (a test may not write /var/lock), its pid file
    // in the test's folder.
    server = std::make_unique<Program>(
        ser2net, QStringList{QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-u"),
                             QStringLiteral("-P"), path("ser2net.pid"), QStringLiteral("-c"),
                             config.fileName()});
    ASSERT_TRUE(WaitUntil([&] { return Listening(rawPort) && Listening(rfc2217Port); }))
        << "ser2net: " << server->output().data();

    raw = StartRelay(rawPort);
    rfc2217 = StartRelay(rfc2217Port);
    ASSERT_TRUE(raw && rfc2217);
  }

  // vu1ctl with args once ser2net has let go of the connection before (see Released): both of
  // its connections lead to the one line, which serves one client at a time.
  CtlRun Run(const QStringList& args, const QByteArray& input = {}, const QString& configHome = {},
             int patienceMs = 2 * kPatienceMs) const {
    EXPECT_TRUE(WaitUntil([&] { return Released(rawPort) && Released(rfc2217Port); }))
        << "ser2net holds a connection";
    return RunCtl(args, input, configHome, {}, patienceMs);
  }

  QString path(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }

  static std::unique_ptr<DelayRelay> StartRelay(std::uint16_t port) {
    std::string error;
    auto relay = DelayRelay::start(
        {.targetHost = "127.0.0.1", .targetPort = port, .delayMs = kOneWayDelayMs}, &error);
    EXPECT_TRUE(relay) << error;
    return relay;
  }

  static QString Device(const char* scheme, const DelayRelay& relay) {
    return QLatin1String(scheme) + QStringLiteral("://127.0.0.1:") + QString::number(relay.port());
  }

  QTemporaryDir dir;
  std::unique_ptr<Program> unit;
  std::unique_ptr<Program> server;
  std::uint16_t rawPort = 0;
  std::uint16_t rfc2217Port = 0;
  std::unique_ptr<DelayRelay> raw;
  std::unique_ptr<DelayRelay> rfc2217;
};

TEST_F(Ser2netTest, PortSearchConnectAndGetResultOverRawAndRfc2217) {
  QTemporaryDir config;  // no password set: the default one counts
  ASSERT_TRUE(config.isValid());
  const struct {
    const char* scheme;
    const DelayRelay& relay;
  } ways[] = {{"tcp", *raw}, {"rfc2217", *rfc2217}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.scheme);
    const QString device = Device(way.scheme, way.relay);
    const QString data = path(way.scheme);

    const CtlRun search = Run({QStringLiteral("--port"), QStringLiteral("COM1=") + device,
                               QStringLiteral("--data-dir"), data, QStringLiteral("find")});
    EXPECT_EQ(search.exitCode, 0) << search.err.toStdString();
    EXPECT_EQ(search.out, "COM1 " + device.toUtf8() + " TQ-1\n");

    const CtlRun connect = Run({QStringLiteral("--device"), device, QStringLiteral("--data-dir"),
                                data, QStringLiteral("find")});
    EXPECT_EQ(connect.exitCode, 0) << connect.err.toStdString();
    EXPECT_EQ(connect.out, "COM1 " + device.toUtf8() + " TQ-1\n");

    const CtlRun result = Run({QStringLiteral("--device"), device, QStringLiteral("--data-dir"),
                               data, QStringLiteral("result")},
                              "HV5\n", config.path());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(ReadFile(QDir(data).filePath(QStringLiteral("VU1_Result.txt"))) ==
                QByteArray::fromStdString(DefaultResultFile()))
        << "the result file differs";
    std::printf("%s, %d ms each way: search %lld ms, connect %lld ms, Get Result %lld ms\n",
                way.scheme, kOneWayDelayMs, static_cast<long long>(search.ms),
                static_cast<long long>(connect.ms), static_cast<long long>(result.ms));
  }
}

// One paced download (about 33 s of line time), over RFC 2217, where every 255 travels doubled.
TEST_F(Ser2netTest, PacedTextsDownloadOverRfc2217KeepsEveryByte) {
  const QString device = Device("rfc2217", *rfc2217);
  const CtlRun run = Run({QStringLiteral("--device"), device, QStringLiteral("--data-dir"),
                          dir.path(), QStringLiteral("texts"), QStringLiteral("download")},
                         {}, {}, kTransferPatienceMs);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QByteArray expected;
  for (int a = 1; a <= kAddressCount; ++a) {
    expected += QByteArray::fromStdString(" " + UnitText(a) + "\r\n");
  }
  const QByteArray got = ReadFile(path("VU1_Orte.txt"));
  qsizetype differsAt = 0;
  while (differsAt < got.size() && differsAt < expected.size() &&
         got[differsAt] == expected[differsAt]) {
    ++differsAt;
  }
  EXPECT_TRUE(got == expected) << "VU1_Orte.txt differs from byte " << differsAt << " of "
                               << got.size();
  std::printf("paced download over RFC 2217, %d ms each way: %lld ms\n", kOneWayDelayMs,
              static_cast<long long>(run.ms));
}

}  // namespace
}  // namespace vu1::gui::test
