// The location texts between the window and the simulated unit, through the real serial link.

#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "e2e/tool_on_link.h"
#include "gui/gui_test_support.h"
#include "link/port_search.h"
#include "texts/location_files.h"
#include "texts/location_table.h"

namespace vu1::gui::test {
namespace {

class LocationTextsOverPtyTest : public ::testing::Test, protected WithUnit, protected ToolOnLink {
 protected:
  LocationTextsOverPtyTest() : ToolOnLink(device()) {}
  void SetUp() override {
    ASSERT_TRUE(unit);
    shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
      mnuCom_Click(t, 1);  // opens COM1 and asks the unit to connect
    });
    ASSERT_TRUE(Eventually([&] { return tool.form1.lblStatus; }, " TQ-1 is connect "));
  }
  const std::string& status() const { return tool.form1.lblStatus; }
};

// What the technician typed for address a: umlauts, sharp s, texts of exactly 30 characters and
// longer ones, blanks at either end, empty ones.
std::string Typed(int a) {
  switch (a % 7) {
    case 0:
      return "Gro\xDF"
             "e Halle " +
             std::to_string(a);
    case 1:
      return "T\xFCr " + std::to_string(a) +
             " K\xFC"
             "che \xC4\xD6\xDC";
    case 2:
      return std::string(30, char('A' + a % 26));
    case 3:
      return "Notausgang Treppenhaus Nord " + std::to_string(a) + " bis zum Dach";  // over 30
    case 4:
      return "  Keller  ";
    case 5:
      return "";
    default:
      return "Flur " + std::to_string(a);
  }
}

TEST_F(LocationTextsOverPtyTest, UploadThenDownloadGivesTheSameTable) {
  std::vector<std::string> fields;  // the 30-character fields the unit receives
  shell.deliver([&fields](Tool& t) {
    for (int a = 1; a <= kAddressCount; ++a) {
      SetLocationText(t, a, Typed(a));
      fields.push_back(LocationField(t, a).substr(0, 30));
    }
  });

  QTest::mouseClick(window.widgets().cmdSendOrts, Qt::LeftButton);
  ASSERT_TRUE(
      Eventually([&] { return status(); }, "999 Ortstexte wurden geladen ", kTransferPatienceMs));

  shell.deliver(mnuNeu_Click);  // a fresh table
  ASSERT_EQ(LocationText(tool, 3), "Keine Ortsangabe");
  QTest::mouseClick(window.widgets().cmdUploadOrtstexte, Qt::LeftButton);
  ASSERT_TRUE(Eventually([&] { return status(); }, " Download komplett ", kTransferPatienceMs));

  std::string file;
  for (int a = 1; a <= kAddressCount; ++a) {
    const std::string& field = fields[size_t(a - 1)];
    EXPECT_EQ(LocationText(tool, a), std::string(Trim(field))) << "address " << a;
    file += " " + field + "\r\n";
  }
  EXPECT_EQ(folder.read("VU1_Orte.txt"), file);
  EXPECT_EQ(window.widgets().STprogressBar1->value(), 999);
}

}  // namespace
}  // namespace vu1::gui::test
