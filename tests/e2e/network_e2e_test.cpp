// The tool on the simulated unit over TCP on loopback, as a serial device server carries the
// unit's line: raw and with RFC 2217, the whole tool in process (core, shell, main window) with
// its network link behind COM1, and vu1ctl and vu1-sim --listen as processes.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "e2e/tool_on_link.h"
#include "e2e/unit_files.h"
#include "e2e/vu1ctl_run.h"
#include "extpc/ext_pc_commands.h"
#include "gui/gui_test_support.h"
#include "gui/monitor_window.h"
#include "link/port_search.h"
#include "sim/tcp_simulator.h"
#include "sim/unique_fd.h"
#include "support/read_available.h"
#include "texts/location_files.h"
#include "texts/location_table.h"

namespace vu1::gui::test {
namespace {

// The unit's location text of address a, 30 characters: umlauts, and a 255 (ÿ) in every fifth,
// which travels doubled with RFC 2217.
std::string UnitText(int a) {
  std::string text = (a % 5 == 0 ? "Fl\xFCr \xFFst " : "Halle ") + std::to_string(a);
  text.resize(30, ' ');
  return text;
}

// What the technician typed for address a before an upload: a 255 in every third.
std::string Typed(int a) {
  return (a % 3 == 0 ? "Gro\xDF"
                       "e Halle \xFF "
                     : "Keller ") +
         std::to_string(a);
}

// The simulated unit listening on a free loopback port, unpaced, with the texts of UnitText and
// offering the example entry of its test book; started before the tool that connects to it.
struct WithNetworkUnit {
  explicit WithNetworkUnit(bool rfc2217) : rfc2217(rfc2217) {
    sim::SimOptions options;
    options.paced = false;
    options.testBookOffer = 1;
    for (int a = 1; a <= kAddressCount; ++a) options.locationTexts.push_back(UnitText(a));
    std::string error;
    unit = sim::TcpSimulator::start(options, {.host = "127.0.0.1", .port = 0, .rfc2217 = rfc2217},
                                    nullptr, &error);
    EXPECT_TRUE(unit) << error;
  }
  // COM1 of the port map: "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
  QString device() const {
    if (!unit) return {};
    return QString::fromLatin1(rfc2217 ? "rfc2217://" : "tcp://") +
           QString::fromStdString(unit->address());
  }

  bool rfc2217;
  std::unique_ptr<sim::TcpSimulator> unit;
};

// Parameter: RFC 2217 (true) or raw TCP.
class NetworkUnitTest : public ::testing::TestWithParam<bool>,
                        protected WithNetworkUnit,
                        protected ToolOnLink {
 protected:
  NetworkUnitTest() : WithNetworkUnit(GetParam()), ToolOnLink(device()) {}
  void SetUp() override {
    ASSERT_TRUE(unit);
    shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
    });
  }
  const std::string& status() const { return tool.form1.lblStatus; }
  // Clicks the location text download and waits until it is complete.
  ::testing::AssertionResult download() {
    QTest::mouseClick(window.widgets().cmdUploadOrtstexte, Qt::LeftButton);
    return Eventually([&] { return status(); }, std::string(" Download komplett "),
                      kTransferPatienceMs);
  }
};

TEST_P(NetworkUnitTest, ConnectTextsBothWaysTestBookAndResult) {
  window.widgets().mnuCom[1]->trigger();  // COM1 chosen in the port menu
  ASSERT_TRUE(Eventually([&] { return status(); }, std::string(" TQ-1 is connect ")));

  ASSERT_TRUE(download());
  std::string file;
  for (int a = 1; a <= kAddressCount; ++a) file += " " + UnitText(a) + "\r\n";
  EXPECT_TRUE(folder.read("VU1_Orte.txt") == file) << "the download differs";
  EXPECT_EQ(LocationText(tool, 5), std::string(Trim(UnitText(5))));
  EXPECT_EQ(tool.jobs.latest(Job::kTextsDownload).outcome, Outcome::kDone);

  // Uploaded, then a fresh table downloaded: the unit keeps every byte it was sent.
  std::vector<std::string> fields;
  shell.deliver([&fields](Tool& t) {
    for (int a = 1; a <= kAddressCount; ++a) {
      SetLocationText(t, a, Typed(a));
      fields.push_back(LocationField(t, a).substr(0, 30));
    }
  });
  QTest::mouseClick(window.widgets().cmdSendOrts, Qt::LeftButton);
  ASSERT_TRUE(Eventually([&] { return status(); }, std::string("999 Ortstexte wurden geladen "),
                         kTransferPatienceMs));
  EXPECT_EQ(tool.jobs.latest(Job::kTextsUpload).outcome, Outcome::kDone);
  shell.deliver(mnuNeu_Click);
  ASSERT_TRUE(download());
  file.clear();
  for (const std::string& field : fields) file += " " + field + "\r\n";
  EXPECT_TRUE(folder.read("VU1_Orte.txt") == file) << "the upload differs";

  // The example entry ends with a 255.
  QTest::mouseClick(window.widgets().cmdDownloadTestBook, Qt::LeftButton);
  EXPECT_TRUE(
      Eventually([&] { return folder.read("VU1_Buch_2012.12.03_14.05.txt"); }, kExampleEntryFile));
  EXPECT_EQ(tool.jobs.latest(Job::kTestBook).outcome, Outcome::kDone);

  // The external PC window's port menu opens the line again (in the background, as the main
  // window's does); Get Result once it is open.
  shell.deliver([](Tool& t) { Form3_mnuCom_Click(t, 1); });
  ASSERT_TRUE(Eventually([&] { return tool.g.extPortOpen; }, true));
  shell.deliver(btGetResult_Click);
  EXPECT_TRUE(Eventually([&] { return folder.read("VU1_Result.txt"); }, DefaultResultFile()));
  EXPECT_EQ(tool.jobs.latest(Job::kGetResult).outcome, Outcome::kDone);
}

INSTANTIATE_TEST_SUITE_P(Network, NetworkUnitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Rfc2217" : "Raw"; });

// Binds socket, a new TCP socket, to a free port of the loopback address, which address then
// holds; the port, 0 (after a failure is added) when none could be had.
std::uint16_t BindLoopback(sim::UniqueFd& socket, sockaddr_in& address) {
  socket = sim::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* a = reinterpret_cast<sockaddr*>(&address);
  if (::bind(socket.get(), a, length) != 0 || ::getsockname(socket.get(), a, &length) != 0) {
    ADD_FAILURE() << "no loopback socket";
    return 0;
  }
  return ntohs(address.sin_port);
}

// A loopback socket that listens and never accepts, its queue of connections already full: the
// tool's connection is never answered. Or, with queueFull false, a port nobody listens on (the
// socket bound, not listening), where the connection is refused at once.
struct DeafServer {
  explicit DeafServer(bool queueFull) : port(BindLoopback(listener, address)) {
    if (port == 0 || !queueFull) return;
    EXPECT_EQ(::listen(listener.get(), 0), 0);
    // The queue holds one; the second waits for an answer that never comes, as the tool will.
    for (sim::UniqueFd& filler : fillers) {
      filler = sim::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
  }

  sim::UniqueFd listener;
  sockaddr_in address{};
  std::uint16_t port = 0;
  sim::UniqueFd fillers[2];
};

TEST(NetworkPortTest, AServerThatDoesNotAnswerIsAPortThatCannotBeOpened) {
  const struct {
    const char* name;
    const char* scheme;
    bool queueFull;
  } cases[] = {{"raw, no answer", "tcp", true}, {"RFC 2217, refused", "rfc2217", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeafServer server(c.queueFull);
    ASSERT_NE(server.port, 0);
    struct Rig : ToolOnLink {
      using ToolOnLink::op;
      using ToolOnLink::shell;
      using ToolOnLink::tool;
      explicit Rig(const QString& device) : ToolOnLink(device) {}
      using ToolOnLink::window;
    } rig(QString::fromLatin1(c.scheme) + QStringLiteral("://127.0.0.1:") +
          QString::number(server.port));
    rig.shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
    });

    QElapsedTimer took;
    took.start();
    rig.window.widgets().mnuCom[1]->trigger();
    ASSERT_TRUE(Eventually([&] { return rig.tool.form1.lblStatus; },
                           std::string("COM 1 kann nicht ge\xF6"
                                       "ffnet werden ! "),
                           10 * 4000));  // ten times the link's bound: a hang never ends
    const JobReport& report = rig.tool.jobs.latest(Job::kPortOpen);
    EXPECT_EQ(report.outcome, Outcome::kPortError);
    EXPECT_FALSE(report.why.empty());
    ASSERT_EQ(rig.op.boxes.size(), 1u);
    EXPECT_FALSE(rig.tool.port.isOpen());
    std::printf("%s: port not opened after %lld ms: %s\n", c.name,
                static_cast<long long>(took.elapsed()), report.why.c_str());
  }
}

// A loopback server slow to take a connection: it listens with room for one waiting
// connection, and one is waiting already, so the system drops the tool's connection request
// until room is made (accept()), and the tool's system sends it again 1 s and 3 s after the first.
struct SlowServer {
  SlowServer() : port(BindLoopback(listener, address)) {
    if (port == 0) return;
    EXPECT_EQ(::listen(listener.get(), 0), 0);
    filler = sim::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
  }
  // Takes the waiting connection (a blocking accept): the next request of the tool gets
  // through.
  void makeRoom() { taken = sim::UniqueFd(::accept(listener.get(), nullptr, nullptr)); }
  // The tool's connection, once it is made (at most kPatienceMs).
  sim::UniqueFd acceptTool() {
    pollfd p{listener.get(), POLLIN, 0};
    if (::poll(&p, 1, kPatienceMs) != 1) return sim::UniqueFd();
    return sim::UniqueFd(::accept(listener.get(), nullptr, nullptr));
  }

  sim::UniqueFd listener;
  sockaddr_in address{};
  std::uint16_t port = 0;
  sim::UniqueFd filler, taken;
};

struct NetworkRig : ToolOnLink {
  using ToolOnLink::link;
  using ToolOnLink::running;
  using ToolOnLink::shell;
  using ToolOnLink::tool;
  using ToolOnLink::window;
  explicit NetworkRig(std::uint16_t port)
      : ToolOnLink(QStringLiteral("tcp://127.0.0.1:") + QString::number(port)) {
    shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
    });
  }
};

TEST(NetworkWindowTest, TheWindowGoesOnWhileAServerTakesThreeSecondsToAccept) {
  SlowServer server;
  ASSERT_NE(server.port, 0);
  NetworkRig rig(server.port);
  rig.window.show();
  MonitorWindow monitor(rig.running.traffic());
  QElapsedTimer since;
  since.start();

  rig.window.widgets().mnuCom[1]->trigger();
  const QString connecting = QStringLiteral("verbinde mit 127.0.0.1:%1 …").arg(server.port);
  EXPECT_EQ(rig.window.widgets().lblStatus->text(), connecting);
  // While the connection is being made the event loop runs: a timer ticks, the window repaints,
  // and a window of its own opens and closes on Escape.
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    rig.window.repaint();
  });
  tick.start(100);
  QTest::qWait(1000);
  monitor.showAndRaise();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&monitor));
  QTest::keyClick(&monitor, Qt::Key_Escape);
  EXPECT_FALSE(monitor.isVisible());
  EXPECT_GE(ticks, 5);
  QTest::qWait(int(std::max<qint64>(0, 2500 - since.elapsed())));
  EXPECT_EQ(rig.tool.g.opening.then, GlobalState::PortOpening::Then::kConnect);

  server.makeRoom();  // the next time the tool's system asks, the connection is made
  const sim::UniqueFd toolSide = server.acceptTool();
  ASSERT_GE(toolSide.get(), 0);
  ASSERT_TRUE(
      Eventually([&] { return rig.tool.jobs.latest(Job::kPortOpen).outcome; }, Outcome::kDone));
  EXPECT_GE(since.elapsed(), 2500);
  EXPECT_EQ(vu1::test::ReadAvailable(toolSide.get(), 5000).substr(0, 3), "\x03@\x04");
  EXPECT_EQ(rig.tool.form1.lblStatus, " Try to conect VU1 ");
}

TEST(NetworkWindowTest, NeuVerbindenOpensTheLostLineAgain) {
  SlowServer server;
  ASSERT_NE(server.port, 0);
  server.makeRoom();  // no delay here
  NetworkRig rig(server.port);
  QPushButton* reconnect = rig.window.reconnectButton();
  rig.window.widgets().mnuCom[1]->trigger();
  sim::UniqueFd toolSide = server.acceptTool();
  ASSERT_GE(toolSide.get(), 0);
  ASSERT_TRUE(
      Eventually([&] { return rig.tool.form1.lblStatus; }, std::string(" Try to conect VU1 ")));
  EXPECT_TRUE(reconnect->isHidden());

  toolSide.reset();  // the server drops the line
  ASSERT_TRUE(Eventually([&] { return rig.tool.form1.lblStatus; },
                         std::string(" COM 1 lost, port closed ")));
  EXPECT_FALSE(reconnect->isHidden());
  pollfd next{server.listener.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&next, 1, 300), 0) << "the tool connected again on its own";

  QTest::mouseClick(reconnect, Qt::LeftButton);
  toolSide = server.acceptTool();
  ASSERT_GE(toolSide.get(), 0);
  ASSERT_TRUE(Eventually([&] { return reconnect->isHidden(); }, true));
  EXPECT_EQ(rig.tool.form1.lblStatus, " Try to conect VU1 ");
  EXPECT_EQ(vu1::test::ReadAvailable(toolSide.get(), 5000).substr(0, 3), "\x03@\x04");
}

TEST(NetworkProcessTest, Vu1ctlReachesVu1SimListeningWithRfc2217) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Program sim(QStringLiteral(VU1_SIM_PATH),
              {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
               QStringLiteral("--rfc2217"), QStringLiteral("--unpaced")});
  const QByteArray listening = "listening on 127.0.0.1:";
  const qsizetype at = sim.waitFor(listening);
  ASSERT_GE(at, 0) << sim.output().data();
  ASSERT_GE(sim.waitFor(" (RFC 2217, unencrypted)", at), 0) << sim.output().data();
  const QString device = QStringLiteral("rfc2217://127.0.0.1:") +
                         QString::number(sim.output().mid(at).split(' ').front().toInt());

  const CtlRun find = RunCtl({QStringLiteral("--device"), device, QStringLiteral("--data-dir"),
                              dir.path(), QStringLiteral("find")});
  EXPECT_EQ(find.exitCode, 0) << find.err.toStdString();
  EXPECT_EQ(find.out, "COM1 " + device.toUtf8() + " TQ-1\n");
  // The tool set the line, each setting one line of the unit's log.
  for (const char* asked : {"client asks for baud rate 9600\n", "client asks for data size 8\n",
                            "client asks for parity 1\n", "client asks for stop size 1\n",
                            "client asks for control 1\n"}) {
    EXPECT_GE(sim.waitFor(asked, at), 0) << asked << sim.output().data();
  }

  // The next connection is served as well: the location texts, the unit's default, a 30-character
  // field each.
  const CtlRun texts =
      RunCtl({QStringLiteral("--device"), device, QStringLiteral("--data-dir"), dir.path(),
              QStringLiteral("texts"), QStringLiteral("download"), QStringLiteral("-")});
  EXPECT_EQ(texts.exitCode, 0) << texts.err.toStdString();
  QByteArray expected;
  for (int a = 1; a <= kAddressCount; ++a)
    expected += QByteArray("Keine Ortsangabe").leftJustified(30) + "\r\n";
  EXPECT_EQ(texts.out, expected);
}

}  // namespace
}  // namespace vu1::gui::test
