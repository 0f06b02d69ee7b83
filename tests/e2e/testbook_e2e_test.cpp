// The test-book download end to end: the tool in process with its real serial link (QSerialPort)
// on the simulated unit's pseudo-terminal, driven by clicks on the main window.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "e2e/tool_on_link.h"
#include "e2e/unit_files.h"
#include "gui/gui_test_support.h"
#include "sim/pty_simulator.h"

namespace vu1::gui::test {
namespace {

using namespace std::string_literals;

// The simulated unit with its built-in test book, unpaced, offering entry Offer (0: the newest,
// the 999-address function test; 1: the example entry).
template <int Offer>
struct UnitOffering {
  static std::unique_ptr<sim::PtySimulator> StartUnit() {
    sim::SimOptions options;
    options.paced = false;
    options.testBookOffer = Offer;
    std::string error;
    auto unit = sim::PtySimulator::start(options, nullptr, &error);
    EXPECT_TRUE(unit) << error;
    return unit;
  }
  QString device() const { return unit ? QString::fromStdString(unit->devicePath()) : QString(); }

  std::unique_ptr<sim::PtySimulator> unit = StartUnit();
};

template <int Offer>
class TestBookOverPty : public ::testing::Test,
                        protected UnitOffering<Offer>,
                        protected ToolOnLink {
 protected:
  TestBookOverPty() : ToolOnLink(this->device()) {}
  void SetUp() override {
    ASSERT_TRUE(this->unit);
    shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
      ASSERT_TRUE(t.port.selectPort(1).ok());
      ASSERT_TRUE(t.port.open().ok());
    });
  }
  void clickLabel(const char* name) {
    QLabel* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_TRUE(label);
    QTest::mouseClick(label, Qt::LeftButton);
  }
  // Clicks "Download (VU1 -> PC)" and waits until the file holds exactly expected.
  ::testing::AssertionResult downloadAs(const std::string& name, const std::string& expected) {
    QTest::mouseClick(window.widgets().cmdDownloadTestBook, Qt::LeftButton);
    return Eventually([&] { return QByteArray::fromStdString(folder.read(name)); },
                      QByteArray::fromStdString(expected), 10000);
  }
};

using ExampleEntryOverPtyTest = TestBookOverPty<1>;
using LargeEntryOverPtyTest = TestBookOverPty<0>;

TEST_F(ExampleEntryOverPtyTest, ArrivesAsItsEntryFileByteForByte) {
  EXPECT_TRUE(downloadAs("VU1_Buch_2012.12.03_14.05.txt", kExampleEntryFile));
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(tool.g.testBook.entryCount, 1);
  EXPECT_EQ(window.widgets().lblStatus1->text(), QStringLiteral("- -"));
}

TEST_F(ExampleEntryOverPtyTest, BytesWaitingAtTheOpenNeverReachTheTool) {
  // The port closed, the unit's bytes of an earlier exchange wait in the line; then the operator
  // chooses COM1 (connect request) and, once the unit has answered, fetches the entry.
  shell.deliver([](Tool& t) { t.port.close(); });
  unit->print("\x00\x09\r"s);
  ASSERT_TRUE(BytesWaitAt(device()));
  window.widgets().mnuCom[1]->trigger();
  ASSERT_TRUE(WaitUntil([&] { return tool.jobs.latest(Job::kConnect).outcome == Outcome::kDone; }));
  EXPECT_TRUE(downloadAs("VU1_Buch_2012.12.03_14.05.txt", kExampleEntryFile));
  // Read in the connect mode, the old bytes would have started a print job of their own.
  EXPECT_EQ(tool.g.captureFileName, "");
}

TEST_F(LargeEntryOverPtyTest, FehlerListsExactlyTheFaultyAddresses) {
  const std::string name = "VU1_Buch_2013.01.14_06.30.txt";
  const std::string heading =
      "% Name : C:\\VU1_Buch_2013.01.14_06.30.txt\r\n"
      "% Typ : Autopr\374fung V2.7\r\n"
      "% Pr\374fdatum : 14.01.2013 Uhrzeit : 06:30\r\n"
      "%\r\n"
      "% Erste Adresse : 1 letzte Adresse : 999\r\n";
  const std::map<int, std::string> faults = {
      {7, " Leuchtmittelfehler  "},   {120, " Ladefehler!         "},
      {256, " Kapazitaetsfehler!  "}, {512, " Netzfehler          "},
      {998, " Verbraucherfehler   "}, {999, " Ger\xE4t unbekannt     "}};
  const auto line = [](int address, const std::string& text) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", address);
    return "% Adr. : " + std::string(number) + "  Pr\374fresultat :" + text + "\r\n";
  };

  clickLabel("Label3");  // "Fehler"
  std::string faulty = heading;
  for (const auto& [address, text] : faults) faulty += line(address, text);
  EXPECT_TRUE(downloadAs(name, faulty));
  EXPECT_TRUE(window.widgets().Option2->isChecked());
  EXPECT_TRUE(op.boxes.empty());

  // "Standard" lists every address; the second download meets the file of the first, of the same
  // name, and replaces it once the overwrite question is answered OK.
  clickLabel("Label2");
  std::string all = heading;
  for (int address = 1; address <= 999; ++address) {
    const auto fault = faults.find(address);
    all += line(address, fault != faults.end() ? fault->second : " Kein Fehler gemeldet");
  }
  op.answers = {kAnswerOk};
  EXPECT_TRUE(downloadAs(name, all));
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);
  EXPECT_EQ(tool.g.testBook.entryCount, 2);
}

}  // namespace
}  // namespace vu1::gui::test
