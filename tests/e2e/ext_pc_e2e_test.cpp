// The external PC mode end to end: the whole tool in process (core, shell, main window,
// password dialog, external PC window) with the real serial link on the simulated unit's
// pseudo-terminal, and the password checked against its stored hash.

#include <gtest/gtest.h>
#include <poll.h>

#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "e2e/tool_on_link.h"
#include "e2e/unit_files.h"
#include "extpc/ext_pc_commands.h"
#include "extpc/result_file.h"
#include "gui/ext_pc_window.h"
#include "gui/gui_test_support.h"
#include "gui/password_dialog.h"
#include "host/password_store.h"
#include "host/qt_text.h"
#include "sim/pty_simulator.h"

namespace vu1::gui::test {
namespace {

// The simulated unit, unpaced, started before the tool that opens its pseudo-terminal.
struct WithUnit {
  explicit WithUnit(sim::SimOptions options) {
    options.paced = false;
    std::string error;
    unit = sim::PtySimulator::start(options, nullptr, &error);
    EXPECT_TRUE(unit) << error;
  }
  QString device() const { return unit ? QString::fromStdString(unit->devicePath()) : QString(); }

  std::unique_ptr<sim::PtySimulator> unit;
};

// The tool on the unit, with its two secondary windows and the password in a settings file of
// its own (holding nothing yet: the default password counts).
class ExtPcOnUnit : public ::testing::Test, protected WithUnit, protected ToolOnLink {
 protected:
  explicit ExtPcOnUnit(sim::SimOptions options)
      : WithUnit(std::move(options)), ToolOnLink(device()) {
    tool.passwordCheck = &password;
  }
  void SetUp() override {
    ASSERT_TRUE(unit);
    ASSERT_TRUE(settings.isValid());
    shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);  // the port is chosen by hand here
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Shift+F12 in the main window, the password typed and Enter, COM1 in the external PC
  // window's port menu.
  void openExternalPcWindowOnCom1() {
    QTest::keyClick(window.windowHandle(), Qt::Key_F12, Qt::ShiftModifier);
    ASSERT_TRUE(form2.isVisible());
    QTest::keyClicks(form2.txtPasswort(), QStringLiteral("HV5"));
    QTest::keyClick(form2.txtPasswort(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return form3.isVisible(); }));
    EXPECT_FALSE(form2.isVisible());
    form3.widgets().mnuCom[1]->trigger();
    ASSERT_TRUE(tool.g.extPortOpen);
    EXPECT_EQ(window.widgets().lblCOM->text(), QStringLiteral("COM 1"));
  }
  void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  QString status1() const { return form3.widgets().lblStatus1->text(); }

  QTemporaryDir settings;
  const host::StoredPassword password{settings.filePath(QStringLiteral("vu1tool.ini"))};
  PasswordDialog form2{shell, &window};
  ExtPcWindow form3{shell};
};

class ExtPcWithWorkingUnitTest : public ExtPcOnUnit {
 protected:
  ExtPcWithWorkingUnitTest() : ExtPcOnUnit(sim::SimOptions{}) {}
};

TEST_F(ExtPcWithWorkingUnitTest, PasswordPortAllFourCommandsAndTheResultFile) {
  openExternalPcWindowOnCom1();
  const ExtPcWindow::Widgets& w = form3.widgets();

  click(w.btConnect);
  EXPECT_TRUE(Eventually([&] { return status1(); }, QStringLiteral("VU1 is connected")));
  click(w.btGetStatus);
  EXPECT_TRUE(Eventually([&] { return status1(); }, QStringLiteral("VU1 is ready")));
  click(w.btstartCheck);
  EXPECT_EQ(status1(), QStringLiteral(" Start Check"));
  EXPECT_TRUE(Eventually([&] { return status1(); }, QStringLiteral("Start Check ok")));

  click(w.btGetResult);
  ASSERT_TRUE(WaitUntil([&] { return !w.rtfVU1->toPlainText().isEmpty(); }));
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);

  const std::string expected = DefaultResultFile();
  const std::string file = folder.read("VU1_Result.txt");
  EXPECT_EQ(file, expected);
  for (const char* line : {"% Adresse 001 : A :  Kein Fehler gemeldet\r\n",
                           "% Adresse 007 : B :  Leuchtmittelfehler  \r\n",
                           "% Adresse 042 : D :  Ladefehler!         \r\n",
                           "% Adresse 999 : N :  Verbraucherfehler   \r\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(w.rtfVU1->toPlainText(), host::PlainTextFromWin1252(file));
  EXPECT_TRUE(op.boxes.empty());
}

TEST_F(ExtPcWithWorkingUnitTest, GetResultTakesNothingOfAnEarlierExchange) {
  // Bytes of an earlier exchange have reached the port but not the tool when the operator's
  // next clicks open the port again and ask for the result.
  openExternalPcWindowOnCom1();
  unit->print(
      std::string("\x09"
                  "B\x05",
                  3));
  pollfd waiting{link.findChild<QSerialPort*>()->handle(), POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 5000), 1);
  shell.deliver([](Tool& t) {
    Form3_mnuCom_Click(t, 1);
    btGetResult_Click(t);
  });
  ASSERT_TRUE(WaitUntil([&] { return tool.g.receiveMode == mode::kIdle; }));
  EXPECT_EQ(folder.read("VU1_Result.txt"), DefaultResultFile());

  // After the main window's connect request and its answer, the same port opened again.
  window.widgets().mnuCom[1]->trigger();
  ASSERT_TRUE(WaitUntil([&] { return tool.jobs.latest(Job::kConnect).outcome == Outcome::kDone; }));
  form3.widgets().mnuCom[1]->trigger();
  click(form3.widgets().btGetResult);
  ASSERT_TRUE(WaitUntil([&] { return tool.g.receiveMode == mode::kIdle; }));
  EXPECT_EQ(folder.read("VU1_Result.txt"), DefaultResultFile());
}

class ExtPcWithTroubledUnitTest : public ExtPcOnUnit {
 protected:
  static sim::SimOptions Troubled() {
    sim::SimOptions options;
    options.extConnect = "n";
    options.extStatus = "x";  // no number: must not read as ready
    options.extCheck = "7";
    return options;
  }
  ExtPcWithTroubledUnitTest() : ExtPcOnUnit(Troubled()) {}
};

TEST_F(ExtPcWithTroubledUnitTest, AnswersThatAreNoSuccessAreShownAsSuch) {
  openExternalPcWindowOnCom1();
  const ExtPcWindow::Widgets& w = form3.widgets();
  click(w.btConnect);
  EXPECT_TRUE(Eventually([&] { return status1(); }, QStringLiteral("VU1 is not connectedn")));
  click(w.btGetStatus);
  EXPECT_TRUE(Eventually([&] { return status1(); }, QStringLiteral("VU1 is busy x")));
  click(w.btstartCheck);
  EXPECT_TRUE(Eventually([&] { return status1(); }, QStringLiteral("Start Check error 7")));
}

}  // namespace
}  // namespace vu1::gui::test
