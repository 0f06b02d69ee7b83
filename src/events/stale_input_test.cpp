// Bytes of an earlier exchange (an answer still waiting in the port, the tail of a chunk that
// came before a request) never become part of the next collection. The fake port's pending bytes
// stand for what waits in the driver: the test hands over what is left of them after the request.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "extpc/ext_pc_commands.h"
#include "support/tool_fixture.h"
#include "testbook/book_download.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

using namespace std::string_literals;

class StaleInputTest : public ToolFixture {
 protected:
  StaleInputTest() {
    skipPortSearch();
    port.existing.insert(1);
  }
  // The unit's answer arrives behind whatever the port still holds of the earlier exchange.
  void answer(const std::string& bytes) {
    const std::string left = std::exchange(port.pending, {});
    receive(left + bytes);
  }
};

TEST_F(StaleInputTest, GetResultStartsWithTheFirstCodeOfItsOwnAnswer) {
  Form3_mnuCom_Click(tool, 1);
  ASSERT_TRUE(tool.g.extPortOpen);
  std::string codes(999, 'A');
  codes[7 - 1] = 'B';
  codes[999 - 1] = 'N';
  port.pending = "\x09";  // the unit's answer to the connect request of the port search
  btGetResult_Click(tool);
  answer(codes);
  const std::string file = files.read("VU1_Result.txt");
  EXPECT_NE(file.find("% Adresse 001 : A : "), std::string::npos);
  EXPECT_NE(file.find("% Adresse 007 : B : "), std::string::npos);
  EXPECT_NE(file.find("% Adresse 999 : N : "), std::string::npos);
  EXPECT_EQ(port.discards, 1);
}

TEST_F(StaleInputTest, LocationTextDownloadStartsWithItsOwnFirstRecord) {
  ASSERT_TRUE(port.selectPort(1).ok());
  ASSERT_TRUE(port.open().ok());
  port.pending = "\x05Keller\r"s;  // a record of an earlier download, still in the port
  cmdUploadOrtstexte_Click(tool);
  answer("\x05"s + "Flur\r\x05Treppe\r\x06");
  EXPECT_EQ(LocationText(tool, 1), "Flur");
  EXPECT_EQ(LocationText(tool, 2), "Treppe");
  // Two of 999 records: they are in the download's own file, which its outcome names.
  const std::string file = job(Job::kTextsDownload).file;
  ASSERT_EQ(file.rfind("c:\\VU1_Orte_unvollstaendig_", 0), 0u) << file;
  EXPECT_EQ(files.read(file.substr(3)), " Flur\r\n Treppe\r\n");
}

TEST_F(StaleInputTest, TestBookHeaderAndEntryTakeOnlyTheirOwnAnswers) {
  ASSERT_TRUE(port.selectPort(1).ok());
  ASSERT_TRUE(port.open().ok());
  port.pending = "\x00\x09\r"s;  // the header of an earlier request
  cmdDownloadTestBook_Click(tool);
  EXPECT_EQ(port.takeWritten(), "\x12");
  // Bytes behind the header's CR were sent before the tool asked for the entry.
  answer("\x00\x05\r"s + "\x09\x09"s);
  EXPECT_EQ(port.takeWritten(), "\x13\x00\x05"s);
  receive("\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00\xFF"s);
  EXPECT_EQ(job(Job::kTestBook).file, "C:\\VU1_Buch_2012.12.03_14.05.txt");
  EXPECT_NE(files.read("VU1_Buch_2012.12.03_14.05.txt").find("% Erste Adresse : 1 letzte"),
            std::string::npos);
  EXPECT_EQ(port.discards, 2);
}

}  // namespace
}  // namespace vu1::test
