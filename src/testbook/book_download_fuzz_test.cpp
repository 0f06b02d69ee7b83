// Bad input for the test-book download: cut-short exchanges and random bytes in modes 18 and 19.
// Run under AddressSanitizer and UndefinedBehaviorSanitizer by scripts/test.sh.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <string>

#include "support/tool_fixture.h"
#include "testbook/book_download.h"

namespace vu1::test {
namespace {

using namespace std::string_literals;

const std::string kReply = "\x00\x05\r"s;
const std::string kEntry = "\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00\xFF"s;
const std::string kName = "VU1_Buch_2012.12.03_14.05.txt";

class TestBookFuzzTest : public ToolFixture {
 protected:
  TestBookFuzzTest() {
    skipPortSearch();
    openPort();
  }
  void removeFiles() {
    for (const auto& e : std::filesystem::directory_iterator(files.dataDir())) {
      std::filesystem::remove_all(e.path());
    }
  }
};

TEST_F(TestBookFuzzTest, EveryTruncationOfTheExampleExchange) {
  const std::string exchange = kReply + kEntry;
  for (size_t n = 0; n <= exchange.size(); ++n) {
    SCOPED_TRACE(n);
    removeFiles();
    port.takeWritten();
    cmdDownloadTestBook_Click(tool);
    // The unit sends the entry once the tool has asked for it: after the reply's chunk.
    receive(exchange.substr(0, std::min(n, kReply.size())));
    if (n > kReply.size()) receive(exchange.substr(kReply.size(), n - kReply.size()));
    const int32_t expected = n < kReply.size()     ? mode::kTestBookHeader
                             : n < exchange.size() ? mode::kTestBookEntry
                                                   : mode::kIdle;
    EXPECT_EQ(tool.g.receiveMode, expected);
    EXPECT_EQ(port.takeWritten(), n < kReply.size() ? "\x12"s : "\x12\x13\x00\x05"s);
    EXPECT_EQ(files.exists("C:\\" + kName), n == exchange.size());
  }
  // A cut-short entry, then a new download: the new one starts afresh.
  cmdDownloadTestBook_Click(tool);
  receive(kReply);
  receive(kEntry.substr(0, 9));
  cmdDownloadTestBook_Click(tool);
  receive(kReply);
  receive(kEntry);
  EXPECT_TRUE(
      files.read(kName).ends_with("% Adr. : 003  Pr\374fresultat : Kein Fehler gemeldet\r\n"));
  EXPECT_EQ(tool.form1.lblStatus1, "- -");
}

// Random streams into modes 18 and 19, from any rxIndex a handler might find: whatever arrives,
// nothing reads or writes outside rxChars or entryResults, and every file written is an entry
// file with a proper name or a capture file of the printer emulator (where the bytes after an
// abandoned reply go).
TEST_F(TestBookFuzzTest, RandomBytesInModes18And19) {
  std::mt19937 random(20121203);
  const auto byte = [&](int lo, int hi) {
    return static_cast<char>(std::uniform_int_distribution<int>(lo, hi)(random));
  };
  const int32_t startIndexes[] = {0, 1, 3, 4, 1102, 1103, 5000, INT32_MAX};
  const std::regex entryFile(R"(VU1_Buch_\d+\.\d\d+\.\d\d+_\d\d+\.\d\d+\.txt)");
  const std::regex captureFile(R"(VU1_Emulator_[\d._]+\.txt)");
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const bool header = round % 2 == 0;
    tool.g.receiveMode = header ? mode::kTestBookHeader : mode::kTestBookEntry;
    tool.g.rxIndex = startIndexes[size_t(round / 2) % std::size(startIndexes)];
    std::string bytes;
    if (!header && round % 4 == 1) {
      // A plausible entry: small address ranges, some codes, the end marker.
      const int first = byte(0, 3), last = byte(0, 12);
      bytes = std::string{byte(0, 254), byte(0, 70), byte(0, 40), byte(0, 14), byte(0, 8),
                          byte(0, 254), 0,           char(first), 0,           char(last),
                          byte(0, 9),   byte(0, 9)};
      for (int k = byte(0, 14); k > 0; --k) bytes += byte(0, 40);
      bytes += '\xFF';
    } else {
      bytes.resize(size_t(std::uniform_int_distribution<int>(0, 1500)(random)));
      for (char& b : bytes) b = byte(0, 255);
    }
    receive(bytes);
    EXPECT_GE(tool.g.rxIndex, 0);
    EXPECT_EQ(tool.g.testBook.entryResults.size(), 1003u);
  }
  for (const auto& e : std::filesystem::directory_iterator(files.dataDir())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(std::regex_match(name, entryFile) || std::regex_match(name, captureFile)) << name;
  }
  size_t entryFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(files.dataDir())) {
    entryFiles += std::regex_match(e.path().filename().string(), entryFile);
  }
  EXPECT_GT(entryFiles, 0u);  // the plausible entries did reach the decoder and its file
}

TEST_F(TestBookFuzzTest, RandomRepliesSendOnlyWholeSelections) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    port.takeWritten();
    cmdDownloadTestBook_Click(tool);
    std::string reply(size_t(std::uniform_int_distribution<int>(0, 6)(random)), '\0');
    for (char& b : reply) b = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    if (round % 3 == 0) reply.insert(std::min<size_t>(reply.size(), 2), "\r");
    receive(reply.substr(0, 4));  // at most four pieces: the reply is decided after them
    const std::string written = port.takeWritten();
    if (tool.g.receiveMode == mode::kTestBookEntry) {
      ASSERT_EQ(written.size(), 4u) << round;
      EXPECT_EQ(written.substr(0, 3), "\x12\x13\x00"s);
      EXPECT_EQ(static_cast<unsigned char>(written[3]), tool.g.testBook.entryCount);
    } else {
      EXPECT_EQ(written, "\x12") << round;
    }
  }
}

}  // namespace
}  // namespace vu1::test
