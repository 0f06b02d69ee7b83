// The real QtSerialLink over a pseudo-terminal: bytes both ways, a port in use, and a far end
// that hangs up.

#include <gtest/gtest.h>
#include <poll.h>

#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include "e2e/pty_peer.h"
#include "gui/gui_test_support.h"
#include "host/qt_serial_link.h"

namespace vu1::gui::test {
namespace {

class SerialLinkPtyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peer.ok()) << peer.error().toStdString(); }

  host::PortMap mapCom1() {
    host::PortMap map;
    map.set(1, peer.devicePath());
    return map;
  }

  PtyPeer peer;
};

TEST_F(SerialLinkPtyTest, BytesGoOutUnchangedAndChunksComeBackInOrder) {
  host::QtSerialLink link(mapCom1());
  ASSERT_TRUE(link.selectPort(1).ok());
  const Status open = link.open();
  ASSERT_TRUE(open.ok()) << open.message();
  EXPECT_EQ(link.selectPort(2).kind(), Status::Kind::kBusy);  // select while open

  // Every byte value passes, none translated (CR, LF, XON/XOFF, 0xFF among them).
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  ASSERT_TRUE(link.write("\x03").ok());
  ASSERT_TRUE(link.write("\xA7").ok());
  ASSERT_TRUE(link.write(all).ok());
  link.flush();
  EXPECT_TRUE(Eventually([&] { return peer.received(); },
                         QByteArray("\x03\xA7", 2) + QByteArray::fromStdString(all)));

  QSignalSpy chunks(&link, &host::QtSerialLink::received);
  const auto joined = [&chunks] {
    QByteArray all;
    for (const QList<QVariant>& args : chunks) all += args[0].toByteArray();
    return all;
  };
  peer.send(QByteArray("\x09\r\n\x11\x13\xFF", 6));
  EXPECT_TRUE(Eventually(joined, QByteArray("\x09\r\n\x11\x13\xFF", 6)));
}

TEST_F(SerialLinkPtyTest, BytesWaitingAtTheOpenOrAtADiscardNeverReachTheTool) {
  // An answer of an earlier run still waits in the device when the port opens.
  peer.send("stale answer");
  host::QtSerialLink link(mapCom1());
  ASSERT_TRUE(link.selectPort(1).ok());
  ASSERT_TRUE(link.open().ok());
  auto* serial = link.findChild<QSerialPort*>();
  ASSERT_NE(serial, nullptr);
  QSignalSpy chunks(&link, &host::QtSerialLink::received);
  const auto joined = [&chunks] {
    QByteArray all;
    for (const QList<QVariant>& args : chunks) all += args[0].toByteArray();
    return all;
  };
  peer.send("A");
  EXPECT_TRUE(Eventually(joined, QByteArray("A")));

  // Bytes that have reached the device but not the tool when a request discards them.
  peer.send("late");
  pollfd readable{serial->handle(), POLLIN, 0};
  ASSERT_EQ(::poll(&readable, 1, 5000), 1);
  link.discardInput();
  peer.send("B");
  EXPECT_TRUE(Eventually(joined, QByteArray("AB")));
}

TEST_F(SerialLinkPtyTest, HeldBytesStayInThePortAndAllComeInOrderWhenReleased) {
  host::QtSerialLink link(mapCom1());
  ASSERT_TRUE(link.selectPort(1).ok());
  ASSERT_TRUE(link.open().ok());
  QSignalSpy chunks(&link, &host::QtSerialLink::received);
  const auto joined = [&chunks] {
    QByteArray all;
    for (const QList<QVariant>& args : chunks) all += args[0].toByteArray();
    return all;
  };
  QByteArray bytes;  // what fits the pseudo-terminal's buffer while nobody reads
  for (int i = 0; i < 3000; ++i) bytes += char(i % 251);

  link.holdInput(true);
  peer.send(bytes);
  RunEventsFor(200);
  EXPECT_EQ(chunks.count(), 0);  // kept, not announced
  link.holdInput(false);
  EXPECT_GE(chunks.count(), 1);  // what the port kept comes at once, not at the next byte
  EXPECT_TRUE(Eventually(joined, bytes));
}

TEST_F(SerialLinkPtyTest, APortOpenInAnotherProgramIsBusy) {
  host::QtSerialLink first(mapCom1());
  ASSERT_TRUE(first.selectPort(1).ok());
  ASSERT_TRUE(first.open().ok());

  host::QtSerialLink second(mapCom1());
  ASSERT_TRUE(second.selectPort(1).ok());
  const Status s = second.open();
  EXPECT_EQ(s.kind(), Status::Kind::kBusy) << s.message();
  EXPECT_NE(s.message().find("in use by another program"), std::string::npos) << s.message();
  EXPECT_FALSE(second.isOpen());
  EXPECT_TRUE(first.isOpen());
}

TEST_F(SerialLinkPtyTest, AHangUpClosesThePortAndIsReportedOnceWithoutAFlood) {
  host::QtSerialLink link(mapCom1());
  ASSERT_TRUE(link.selectPort(1).ok());
  ASSERT_TRUE(link.open().ok());
  auto* serial = link.findChild<QSerialPort*>();
  ASSERT_NE(serial, nullptr);
  QSignalSpy lost(&link, &host::QtSerialLink::lost);
  QSignalSpy errors(serial, &QSerialPort::errorOccurred);

  peer.hangUp();
  ASSERT_TRUE(lost.wait(kPatienceMs));
  EXPECT_FALSE(link.isOpen());
  const QString reason = lost.front().front().toString();
  EXPECT_TRUE(reason.startsWith(QStringLiteral("COM 1 (") + peer.devicePath() + ")"))
      << reason.toStdString();

  // A dead descriptor left open would raise an error on every turn of the event loop.
  const qsizetype errorsAtLoss = errors.count();
  RunEventsFor(300);
  EXPECT_EQ(lost.count(), 1);
  EXPECT_EQ(errors.count(), errorsAtLoss);
  EXPECT_LE(errorsAtLoss, 3);

  // The link stays usable: writing reports that no port is open, and the vanished device cannot
  // be opened again.
  EXPECT_EQ(link.write("\x06").kind(), Status::Kind::kNotOpen);
  ASSERT_TRUE(link.selectPort(1).ok());
  EXPECT_EQ(link.open().kind(), Status::Kind::kNotFound);
}

}  // namespace
}  // namespace vu1::gui::test
