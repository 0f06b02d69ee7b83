/*
 * Tests the external PC window against the fixture's fake port and operator. They cover its frames
 * and captions, the message boxes shown when no port is open, choosing a port from its menu and
 * sending a command, drawing untrusted text as plain text, resetting on close, and device names in
 * the port menu. The fixture builds a MainWindow and the ExtPcWindow on one Shell. SetUp shows
 * Form3 through the core and waits until it is exposed, so every test starts with the window
 * visible.
 */
#include "gui/ext_pc_window.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QMenuBar>
#include <QTest>
#include <map>

#include "extpc/ext_pc_commands.h"
#include "gui/controls.h"
#include "gui/gui_test_support.h"
#include "gui/main_window.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

using vu1::test::ToolFixture;

class ExtPcWindowTest : public ToolFixture {
 protected:
  void SetUp() override {
    shell.deliver([](Tool& t) { t.form3.window.show(); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form3));
  }
  // Returns the objectName of the nearest enclosing group box, or an empty string if there is
  // none.
  QString parentFrame(const QWidget* w) const {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (qobject_cast<const QGroupBox*>(p)) return p->objectName();
    }
    return {};
  }

  host::Shell shell{tool, nullptr};
  // Members start in declaration order, so the Shell exists before both windows. The main window
  // is there so the port tests can check its COM label and automatic mark.
  MainWindow window{shell};
  ExtPcWindow form3{shell};
};

TEST_F(ExtPcWindowTest, ControlsAndCaptions) {
  EXPECT_EQ(form3.windowTitle(), QStringLiteral("VU1 Tool ext. PC"));
  const struct {
    const char* name;
    QString caption;
    QString frame;
  } frames[] = {{"Frame2", QStringLiteral("VU1 "), {}},
                {"Frame8", QStringLiteral("Status "), {}},
                {"Frame3", QStringLiteral("VU1 Commands "), {}}};
  for (const auto& f : frames) {
    const auto* frame = form3.findChild<QGroupBox*>(QLatin1String(f.name));
    ASSERT_NE(frame, nullptr) << f.name;
    EXPECT_EQ(frame->title(), f.caption);
  }
  const ExtPcWindow::Widgets& w = form3.widgets();
  EXPECT_EQ(w.lblStatus1->text(), QStringLiteral("- -"));
  EXPECT_EQ(w.lblStatus1->textFormat(), Qt::PlainText);
  EXPECT_EQ(parentFrame(w.lblStatus1), QStringLiteral("Frame8"));
  const std::map<QPushButton*, QString> buttons = {{w.btConnect, QStringLiteral("Connect")},
                                                   {w.btGetStatus, QStringLiteral("Get Status")},
                                                   {w.btGetResult, QStringLiteral("Get Result")},
                                                   {w.btstartCheck, QStringLiteral("Start Check")}};
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(WithoutMnemonic(button->text()), caption);
    EXPECT_EQ(parentFrame(button), QStringLiteral("Frame3"));
  }
  EXPECT_EQ(parentFrame(w.rtfVU1), QStringLiteral("Frame2"));
  EXPECT_TRUE(w.rtfVU1->isReadOnly());
  const QFontMetrics metrics(w.rtfVU1->font());
  // A monospaced font gives 'i' and 'W' the same advance.
  EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));

  ASSERT_EQ(form3.menuBar()->actions().size(), 1);
  EXPECT_EQ(WithoutMnemonic(w.mnuComPort->title()), QStringLiteral("COM Port"));
  const QList<QAction*> entries = w.mnuComPort->actions();
  ASSERT_EQ(entries.size(), 15);
  for (int n = 1; n <= 15; ++n) {
    // The caption; the device behind it stands in the menu's second column, after a tab.
    EXPECT_EQ(WithoutMnemonic(entries[n - 1]->text().section('\t', 0, 0)),
              QStringLiteral("COM%1").arg(n));
    EXPECT_TRUE(entries[n - 1]->isCheckable());
    EXPECT_FALSE(entries[n - 1]->isChecked());
  }
}

TEST_F(ExtPcWindowTest, ButtonsWithoutTheWindowsPortSayItIsNotOpen) {
  const ExtPcWindow::Widgets& w = form3.widgets();
  for (QPushButton* b : {w.btConnect, w.btGetStatus, w.btGetResult, w.btstartCheck}) {
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Each of the four clicks shows one message box, and nothing is written to the port.
  ASSERT_EQ(op.boxes.size(), 4u);
  for (const auto& box : op.boxes) EXPECT_EQ(box.text, " COM Port is not open ! ");
  EXPECT_EQ(port.written, "");
}

TEST_F(ExtPcWindowTest, PortMenuOpensThePortAndTheCommandsGoOut) {
  // Only port 2 exists in the fake, so choosing COM2 opens it.
  port.existing = {2};
  const ExtPcWindow::Widgets& w = form3.widgets();
  w.mnuCom[2]->trigger();
  EXPECT_TRUE(w.mnuCom[2]->isChecked());
  EXPECT_FALSE(window.widgets().mnuAutomatisch->isChecked());
  EXPECT_EQ(window.widgets().lblCOM->text(), QStringLiteral("COM 2"));
  w.mnuCom[2]->trigger();  // chosen again: Qt would clear the mark, the core keeps it
  EXPECT_TRUE(w.mnuCom[2]->isChecked());

  QTest::mouseClick(w.btstartCheck, Qt::LeftButton);
  // Start Check sends "SC".
  EXPECT_EQ(port.takeWritten(), "SC");
  EXPECT_EQ(w.lblStatus1->text(), QStringLiteral(" Start Check"));
  // The unit answering "4" turns the status into "Start Check error 4".
  shell.deliver([](Tool& t) { ReceiveChunk(t, "4"); });
  EXPECT_EQ(w.lblStatus1->text(), QStringLiteral("Start Check error 4"));
}

TEST_F(ExtPcWindowTest, ResultTextIsPlainAndClosingDiscardsIt) {
  const ExtPcWindow::Widgets& w = form3.widgets();
  shell.deliver([](Tool& t) {
    // The tags must stay as literal text, the Win1252 byte 0xC4 must show as "Ä", and CR LF
    // becomes a single line break.
    t.form3.setRtfVU1("% Adresse 001 : <b> : \r\n% Adresse 002 : \xC4 : \r\n");
    t.form3.lblStatus1 = "<i>x</i>";
  });
  EXPECT_EQ(w.rtfVU1->toPlainText(),
            QStringLiteral("% Adresse 001 : <b> : \n% Adresse 002 : \u00c4 : \n"));
  EXPECT_EQ(w.lblStatus1->text(), QStringLiteral("<i>x</i>"));

  // close() returns true because closeEvent accepts the event.
  EXPECT_TRUE(form3.close());
  EXPECT_FALSE(tool.form3.window.visible);
  shell.deliver([](Tool& t) { t.form3.window.show(); });
  EXPECT_TRUE(form3.isVisible());
  EXPECT_EQ(w.lblStatus1->text(), QStringLiteral("- -"));
  EXPECT_EQ(w.rtfVU1->toPlainText(), QString());
}

// A port whose device names the test sets.
class NamedPort : public vu1::test::FakeSerialPort {
 public:
  std::map<int, std::string> names;
  std::string deviceName(int n) const override {
    const auto it = names.find(n);
    return it == names.end() ? std::string() : it->second;
  }
};

// This test builds its own Tool on a NamedPort, because the fixture's port gives no device names.
// Form_Load runs before the window is built.
TEST(ExtPcWindowPortMenuTest, EntriesTellTheDeviceBehindTheNumberWhenTheMenuOpens) {
  NamedPort port;
  vu1::test::TempFileStore files;
  vu1::test::FakeClock clock;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  Tool tool(port, files, clock, op, log);
  Form_Load(tool);
  host::Shell shell(tool, nullptr);
  ExtPcWindow form3(shell);
  const ExtPcWindow::Widgets& w = form3.widgets();
  // The window's constructor already fills the device column, which shows "kein Gerät" when the
  // port gives no name.
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[15]->text()), QStringLiteral("COM15\tkein Ger\u00e4t"));
  port.names[15] = "/dev/ttyUSB1";
  // Emitting the signal refreshes the entries the same way opening the menu does.
  emit w.mnuComPort->aboutToShow();
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[15]->text()), QStringLiteral("COM15\t/dev/ttyUSB1"));
  EXPECT_EQ(w.mnuCom[15]->toolTip(), QStringLiteral("COM15: /dev/ttyUSB1"));
  // Opened from this menu, it is the port in use.
  port.existing.insert(15);
  w.mnuCom[15]->trigger();
  emit w.mnuComPort->aboutToShow();
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[15]->text()),
            QStringLiteral("COM15\t/dev/ttyUSB1 \u2013 in Verwendung"));
  EXPECT_TRUE(w.mnuCom[15]->font().bold());
}

}  // namespace
}  // namespace vu1::gui
