#include "texts/location_transfer.h"

#include "link/port_search.h"
#include "support/tool_fixture.h"
#include "texts/location_table.h"

namespace vu1::test {
namespace {

const std::string kDefaultField = "Keine Ortsangabe" + std::string(14, ' ');

class LocationTransferTest : public ToolFixture {
 protected:
  LocationTransferTest() {
    skipPortSearch();
    openPort();
  }
  // The unit's record: 05, the text, CR.
  static std::string record(std::string_view text) { return "\x05" + std::string(text) + "\r"; }
  std::string downloadFile() { return files.read("VU1_Orte.txt"); }
  const std::string& cell(int row) { return tool.form1.MSFlexGrid1.cell(row, 1); }
};

TEST_F(LocationTransferTest, DownloadFillsTableAndFileRecordByRecord) {
  cmdUploadOrtstexte_Click(tool);
  EXPECT_EQ(port.takeWritten(), "\x07");
  EXPECT_EQ(status(), "Ortstexte Download gestartet ");
  EXPECT_EQ(tool.g.receiveMode, mode::kLocationDownload);
  EXPECT_EQ(tool.form1.STprogressBar1.max, 999);
  EXPECT_TRUE(files.isOpen(tool.g.outFileNo));

  receive(record("ABC"));
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(downloadFile(), " ABC\r\n");  // on disk as soon as its chunk is handled
  receive(record("DEF") + record(""));
  EXPECT_EQ(cell(1), " ABC");
  EXPECT_EQ(cell(2), " DEF");
  EXPECT_EQ(cell(3), " ");
  EXPECT_EQ(cell(4), " Keine Ortsangabe ");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 3);
  EXPECT_EQ(tool.g.transferAddress, 4);

  receive("\x06");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 999);
  EXPECT_EQ(status(), "Ortstexte Download beendet ");
  EXPECT_EQ(tool.form1.txtOrt, "ABC");  // the current cell, address 1
  EXPECT_FALSE(files.isOpen(tool.g.outFileNo));
  EXPECT_EQ(downloadFile(), " ABC\r\n DEF\r\n \r\n");
  receive("\x03");
  EXPECT_EQ(status(), " Ende erreicht ");
  advance(1700);
  EXPECT_EQ(status(), " Download komplett ");
}

TEST_F(LocationTransferTest, ControlCodesInsideARecordAreText) {
  cmdUploadOrtstexte_Click(tool);
  receive(record("a\x06\x08\x09\x05z"));
  EXPECT_EQ(cell(1), " a\x06\x08\x09\x05z");
}

TEST_F(LocationTransferTest, RecordOf33CharactersWithoutCrIsDropped) {
  cmdUploadOrtstexte_Click(tool);
  receive("\x05" + std::string(33, 'x'));
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(tool.g.transferAddress, 1);
  receive(record("Flur"));
  EXPECT_EQ(cell(1), " Flur");  // nothing of the 33 characters ran into it
  receive("\x06");
  EXPECT_EQ(downloadFile(), " Flur\r\n");

  cmdUploadOrtstexte_Click(tool);  // 32 characters and CR are still a record
  receive(record(std::string(32, 'y')));
  EXPECT_EQ(cell(1), " " + std::string(32, 'y'));
}

TEST_F(LocationTransferTest, RecordsBeyond999StayInTheFileOnly) {
  cmdUploadOrtstexte_Click(tool);
  std::string stream, expected;
  for (int n = 1; n <= 1001; ++n) {
    stream += record("R" + std::to_string(n));
    expected += " R" + std::to_string(n) + "\r\n";
  }
  receive(stream + "\x06");
  EXPECT_EQ(cell(999), " R999");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(0, 1), "Ortsangabe");
  EXPECT_EQ(tool.g.transferAddress, 1000);
  EXPECT_EQ(downloadFile(), expected);
}

TEST_F(LocationTransferTest, ChoosingAPortDuringADownloadKeepsTheDownloadFile) {
  port.existing.insert(2);
  cmdUploadOrtstexte_Click(tool);
  receive(record("vorher"));
  mnuCom_Click(tool, 2);  // writes the port memory file
  receive(record("nachher") + "\x06");
  EXPECT_EQ(downloadFile(), " vorher\r\n nachher\r\n");
  EXPECT_EQ(files.read("PLW.txt"), "COM Port : 2\r\n");
}

TEST_F(LocationTransferTest, UnwritableDownloadFileStillFillsTheTable) {
  files.failWrites = true;
  cmdUploadOrtstexte_Click(tool);
  receive(record("Halle") + "\x06");
  EXPECT_EQ(cell(1), " Halle");
  EXPECT_EQ(status(), "Ortstexte Download beendet, VU1_Orte.txt fehlerhaft ");
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.front().find("download file"), std::string::npos);
}

TEST_F(LocationTransferTest, UploadSendsEveryAddressOneAckAtATime) {
  tool.form1.MSFlexGrid1.setCell(2, 1, " " + std::string(35, 'L'));
  tool.form1.MSFlexGrid1.setCell(3, 1, "  Treppe  ");
  tool.g.receiveMode = mode::kConnect;
  port.writes.clear();
  cmdSendOrts_Click(tool);
  EXPECT_EQ(port.takeWritten(), "\x01" + kDefaultField + "\x02");
  EXPECT_EQ(port.writes.size(), 32u);  // code 1, then each character and code 2 on its own
  EXPECT_EQ(status(), " Go 1");

  receive("\x08");
  EXPECT_EQ(port.takeWritten(), std::string(30, 'L') + "\x02");  // 35 characters cut to 30
  EXPECT_EQ(status(), "Ortstexte Upload gestartet ");
  receive("\x08");
  EXPECT_EQ(port.takeWritten(), "Treppe" + std::string(24, ' ') + "\x02");
  for (int n = 4; n < 999; ++n) receive("\x08");
  EXPECT_EQ(port.takeWritten().size(), size_t(995) * 31);
  EXPECT_EQ(status(), "Ortstexte Upload gestartet ");

  receive("\x08");  // asks for address 999, the last one
  EXPECT_EQ(port.takeWritten(), kDefaultField + "\x02\x05");
  EXPECT_EQ(status(), "998 Ortstexte wurden geladen ");
  EXPECT_EQ(tool.form1.STprogressBar1.value, 999);
  receive("\x08");
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_EQ(status(), "999 Ortstexte wurden geladen ");
}

TEST_F(LocationTransferTest, UploadInPrinterModeStopsAfterTheFirstRecord) {
  ASSERT_EQ(tool.g.receiveMode, mode::kPrinter);
  cmdSendOrts_Click(tool);
  port.takeWritten();
  receive("\x08");
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_EQ(tool.g.transferAddress, 2);
}

TEST_F(LocationTransferTest, StrayAckWithoutUploadSendsNothing) {
  for (int16_t address : {int16_t(0), int16_t(1000)}) {  // after start; after a download
    tool.g.receiveMode = mode::kIdle;
    tool.g.transferAddress = address;
    receive("\x08");
    EXPECT_EQ(port.takeWritten(), "") << address;
    EXPECT_EQ(tool.form1.MSFlexGrid1.cell(0, 1), "Ortsangabe");
  }
}

}  // namespace
}  // namespace vu1::test
