/*
 * Tests readBoundedFile's limit, its failures and that it leaves *content untouched when it fails.
 * It then checks the bounds applied by loadTestBookFile, loadLocationTextFile and parseTestBook.
 * The fixture writes to a temporary file named after the process id and removes it when each test
 * ends.
 */
#include "sim/sim_files.h"

#include <gtest/gtest.h>
#include <unistd.h>  // getpid(), on Windows too (mingw-w64)

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/sim_location_texts.h"
#include "sim/sim_testbook.h"

namespace vu1::sim {
namespace {

class SimFilesTest : public ::testing::Test {
 protected:
  // Removes the temporary file when the test object is destroyed.
  ~SimFilesTest() override { std::filesystem::remove(path); }
  void write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  // The process id in the name gives separate files to test runs that happen at the same time.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vu1-sim-files-" + std::to_string(::getpid()) + ".txt"))
                               .string();
};

TEST_F(SimFilesTest, AFileUpToTheBoundIsReadWholeAndALargerOneIsRefused) {
  std::string content, error;
  // The file holds 100 + 2 = 102 bytes.
  write(std::string(100, 'a') + "\r\n");
  // A bound equal to the file's size is accepted.
  ASSERT_TRUE(readBoundedFile(path, 102, "a small file", &content, &error)) << error;
  EXPECT_EQ(content, std::string(100, 'a') + "\r\n");

  content = "kept";
  // One byte under the size is refused.
  EXPECT_FALSE(readBoundedFile(path, 101, "a small file", &content, &error));
  EXPECT_EQ(error, path + " is larger than 101 bytes, more than a small file can have");
  // A failed read leaves *content as it was.
  EXPECT_EQ(content, "kept");

  EXPECT_FALSE(readBoundedFile("/nonexistent/x.txt", 10, "a small file", &content, &error));
  EXPECT_EQ(error, "cannot open /nonexistent/x.txt");
  // A device without end is read only up to its bound (where there is one: not under Windows).
  if (std::filesystem::exists("/dev/zero")) {
    // /dev/zero never ends, so the read can only stop because it has gone past the bound.
    EXPECT_FALSE(readBoundedFile("/dev/zero", 1000, "a small file", &content, &error));
    EXPECT_NE(error.find("larger than 1000 bytes"), std::string::npos) << error;
  }
}

TEST_F(SimFilesTest, TheUnitsFilesAreRefusedAboveTheirBounds) {
  std::string error;
  // The header line pushes the file past kMaxTestBookFileBytes, so the bound rejects it before
  // parsing.
  write("# too large\n" + std::string(kMaxTestBookFileBytes, '#'));
  TestBook book = {"kept"};
  EXPECT_FALSE(loadTestBookFile(path, &book, &error));
  EXPECT_NE(error.find("more than a test book file can have"), std::string::npos) << error;
  EXPECT_EQ(book, TestBook{"kept"});

  write("Eins\r\n" + std::string(kMaxSimTextsFileBytes, ' '));
  std::vector<std::string> texts = {"kept"};
  EXPECT_FALSE(loadLocationTextFile(path, &texts, &error));
  EXPECT_NE(error.find("more than a location text file can have"), std::string::npos) << error;
  EXPECT_EQ(texts, std::vector<std::string>{"kept"});
}

TEST(SimTestBookBound, ABookOfMoreEntriesThanTheToolCanAskForIsRefused) {
  std::string text;
  // This writes kMaxTestBookEntries + 1 lines of 8 bytes each, one more than the limit.
  for (size_t i = 0; i <= kMaxTestBookEntries; ++i) text += "bytes 1\n";
  TestBook book = {"kept"};
  std::string error;
  EXPECT_FALSE(parseTestBook(text, &book, &error));
  // The error names the line that would hold the 65536th entry, and the book keeps its earlier
  // content.
  EXPECT_EQ(error, "line 65536: the book would hold more than 65535 entries or 67108864 bytes");
  EXPECT_EQ(book, TestBook{"kept"});
  // Dropping the last 8-byte line leaves exactly kMaxTestBookEntries entries, which are accepted.
  text.resize(text.size() - 8);  // one entry fewer: a book
  EXPECT_TRUE(parseTestBook(text, &book, &error)) << error;
  EXPECT_EQ(book.size(), kMaxTestBookEntries);
}

}  // namespace
}  // namespace vu1::sim
