// The whole tool (core, shell, window) with the real QtSerialLink on a pseudo-terminal, and a
// scripted unit on the far end.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include "app/tool.h"
#include "e2e/pty_peer.h"
#include "e2e/tool_on_link.h"
#include "gui/gui_test_support.h"
#include "gui/main_window.h"
#include "host/qt_clock.h"
#include "host/qt_serial_link.h"
#include "host/shell.h"
#include "support/fakes.h"

namespace vu1::gui::test {
namespace {

const QByteArray kConnectRequest("\x03@\x04");

// The scripted far end, made before the tool that opens it.
struct WithPeer {
  PtyPeer peer;
};

class ToolOverPtyTest : public ::testing::Test, protected WithPeer, protected ToolOnLink {
 protected:
  ToolOverPtyTest() : ToolOnLink(peer.devicePath()) {}
  void SetUp() override {
    ASSERT_TRUE(peer.ok()) << peer.error().toStdString();
    shell.deliver(Form_Load);
  }
  // Stops the start-up search, for tests that choose the port by hand.
  void withoutSearch() {
    shell.deliver([](Tool& t) { t.timers.setEnabled(TimerId::Timer6, false); });
  }
  void chooseCom1() { window.widgets().mnuCom[1]->trigger(); }
  QString status() const { return window.widgets().lblStatus->text(); }
};

TEST_F(ToolOverPtyTest, TheStartUpSearchFindsTheUnitAndConnects) {
  peer.answer("\x06", "\x07");
  peer.answer(kConnectRequest, "\x09");
  EXPECT_TRUE(Eventually([&] { return status(); }, QStringLiteral(" TQ-1 is connect ")));
  EXPECT_EQ(peer.received(), "\x06" + kConnectRequest);
  EXPECT_EQ(window.widgets().lblCOM->text(), QStringLiteral("COM 1"));
  EXPECT_TRUE(op.boxes.empty());
}

TEST_F(ToolOverPtyTest, ConnectSendsTheRequestAndNineMeansConnected) {
  withoutSearch();
  chooseCom1();
  peer.poll();  // sent at once, not left in a buffer
  EXPECT_EQ(peer.take(), kConnectRequest);
  EXPECT_EQ(status(), QStringLiteral(" Try to conect VU1 "));

  QTest::mouseClick(window.widgets().cmdConnect, Qt::LeftButton);
  peer.poll();
  EXPECT_EQ(peer.take(), kConnectRequest);

  peer.send("\x09");
  EXPECT_TRUE(Eventually([&] { return status(); }, QStringLiteral(" TQ-1 is connect ")));
}

TEST_F(ToolOverPtyTest, SilenceMeansNotConnectedAfterHalfASecond) {
  withoutSearch();
  QElapsedTimer since;
  since.start();
  chooseCom1();
  EXPECT_TRUE(Eventually([&] { return status(); }, QStringLiteral("VU1 is not connect ! ")));
  EXPECT_GE(since.elapsed(), 500);
  EXPECT_EQ(peer.received(), kConnectRequest);
}

TEST_F(ToolOverPtyTest, AHangUpClosesThePortSaysSoAndLeavesTheToolIdle) {
  withoutSearch();
  chooseCom1();
  ASSERT_TRUE(tool.port.isOpen());
  QSignalSpy errors(link.findChild<QSerialPort*>(), &QSerialPort::errorOccurred);
  QSignalSpy inputs(&shell, &host::Shell::changed);

  peer.hangUp();
  ASSERT_TRUE(Eventually([&] { return status(); }, QStringLiteral(" COM 1 lost, port closed ")));
  EXPECT_FALSE(tool.port.isOpen());
  const qsizetype errorsSoFar = errors.count();
  const qsizetype inputsSoFar = inputs.count();

  RunEventsFor(300);
  EXPECT_EQ(errors.count(), errorsSoFar);
  EXPECT_EQ(inputs.count(), inputsSoFar);
  EXPECT_LE(inputsSoFar, 2);

  // Further commands find no port and say so instead of failing silently.
  QTest::mouseClick(window.widgets().cmdLichtOn, Qt::LeftButton);
  EXPECT_TRUE(status().contains(QStringLiteral("No COM port open"))) << status().toStdString();
}

TEST_F(ToolOverPtyTest, WritingWithNoPortOpenSaysNoPortIsOpen) {
  withoutSearch();
  QTest::mouseClick(window.widgets().cmdConnect, Qt::LeftButton);
  EXPECT_TRUE(status().contains(QStringLiteral("No COM port open"))) << status().toStdString();
  QTest::mouseClick(window.widgets().cmdUhrzeit, Qt::LeftButton);
  EXPECT_TRUE(status().contains(QStringLiteral("No COM port open"))) << status().toStdString();
  EXPECT_TRUE(peer.received().isEmpty());
}

TEST_F(ToolOverPtyTest, APrintJobShowsInThePrinterTabWhenItEnds) {
  withoutSearch();
  chooseCom1();
  // Received text goes through the capture file to rtfDrucker once the job has been silent for
  // 2 s: decoded from Windows-1252, one line break per CR LF.
  peer.send("AB\r\nCD \xC4\r\nE\r");
  QPlainTextEdit* rtf = window.widgets().rtfDrucker;
  EXPECT_TRUE(WaitUntil([&] { return !rtf->toPlainText().isEmpty(); }, 6000));
  EXPECT_TRUE(rtf->toPlainText().endsWith(QStringLiteral("\nCD \u00c4\n\nE\n")))
      << rtf->toPlainText().toStdString();
}

}  // namespace
}  // namespace vu1::gui::test
