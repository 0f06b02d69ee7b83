/*
 * Tests for the report helpers: line ends normalised by withCrLf, the sample's Windows-1252 text
 * and layout, the exact line counts and byte sizes of generated reports, and loading a file from a
 * temporary folder. Two local helpers check the line-end rule and count lines, and each test
 * builds its own input.
 */
#include "sim/sim_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace vu1::sim {
namespace {

using namespace std::string_literals;

// Every CR is followed by LF, every LF follows a CR, and the text ends with CR LF (or is empty).
::testing::AssertionResult hasCrLfLines(const std::string& text) {
  // Each byte is checked against its neighbours, and the failure names the byte, so a failing
  // EXPECT_TRUE shows where the bad line end sits.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crWithoutLf = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
    const bool lfWithoutCr = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    if (crWithoutLf || lfWithoutCr) {
      return ::testing::AssertionFailure() << "bad line end at byte " << i;
    }
  }
  if (!text.empty() && !text.ends_with("\r\n")) {
    return ::testing::AssertionFailure() << "last line not ended by CR LF";
  }
  return ::testing::AssertionSuccess();
}

std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  // Stepping by 2 counts "\r\n\r\n" as two lines, and this count only agrees with the line count
  // when the text already passed hasCrLfLines.
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  return count;
}

TEST(SimReport, LineEndsBecomeCrLf) {
  struct Case {
    std::string in;
    std::string out;
  };
  // "a\r\r\nb" and "a\n\r\nb" each hold two line ends, not one; the last case is built with the s
  // suffix so the embedded NUL byte stays in the string.
  const Case cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"a\n\r\nb", "a\r\n\r\nb\r\n"},
      {"\xFC\t\x00\xFF\n"s, "\xFC\t\x00\xFF\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(withCrLf(c.in), c.out);
  }
}

TEST(SimReport, SampleIsWindows1252WithCrLf) {
  const std::string sample = sampleReport();
  EXPECT_TRUE(hasCrLfLines(sample));
  EXPECT_GE(lineCount(sample), 20u);
  EXPECT_TRUE(sample.starts_with("----------------------------------------\r\n"));
  for (const char* word : {"Pr\374fprotokoll", "Erdgescho\337", "Gesch\344ftsf\374hrung",
                           "gest\366rt", "\334bergang", "\326ltank"}) {
    EXPECT_NE(sample.find(word), std::string::npos) << word;
  }
  // UTF-8 writes these umlauts and sharp s with the lead byte 0xC3, so its absence shows they are
  // single bytes.
  EXPECT_EQ(sample.find('\xC3'), std::string::npos) << "no UTF-8 sequences";
  // "B\374ro Gesch\344ftsf\374hrung" is 21 bytes: 3 blanks pad it to 24 and the separator adds a
  // fourth before the result.
  EXPECT_NE(sample.find("Adr. 003  B\374ro Gesch\344ftsf\374hrung    Lampe defekt\r\n"),
            std::string::npos)
      << "place padded to 24 characters of one byte each";
}

TEST(SimReport, GeneratedReportsHaveTheExactSize) {
  // 0 gives an empty report, 8 uses each place once, and 1000 runs past address 999.
  for (const std::size_t lines : {0u, 1u, 8u, 1000u}) {
    SCOPED_TRACE(lines);
    const std::string report = generateReportLines(lines);
    EXPECT_TRUE(hasCrLfLines(report));
    EXPECT_EQ(lineCount(report), lines);
  }
  const std::string many = generateReportLines(1000);
  // Index 998 gives address 999, and index 999 wraps to 999 % 999 + 1 = 1.
  EXPECT_NE(many.find("Adr. 999  "), std::string::npos);
  EXPECT_EQ(many.find("Adr. 000"), std::string::npos) << "addresses wrap from 999 to 001";
  EXPECT_NE(many.find("Gro\337k\374che"), std::string::npos);

  // Every size up to a few lines, so each way the last line can be cut comes up.
  for (std::size_t bytes = 0; bytes <= 300; ++bytes) {
    SCOPED_TRACE(bytes);
    const std::string report = generateReportBytes(bytes);
    // ASSERT stops at the first wrong size, since the checks after it would only repeat the fault
    // for every larger size.
    ASSERT_EQ(report.size(), bytes);
    if (bytes >= 2) {
      EXPECT_TRUE(hasCrLfLines(report));
    }
  }
  // One byte cannot hold CR LF, so the report is a single blank.
  EXPECT_EQ(generateReportBytes(1), " ");
  EXPECT_EQ(generateReportBytes(1 << 20).size(), 1u << 20);
}

TEST(SimReport, LoadsFilesWithCrLf) {
  // The steady clock count makes a folder name that earlier or parallel runs are unlikely to have
  // taken.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("vu1-sim-report-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string dir = folder.string();
  const std::string path = dir + "/bericht.txt";
  // Written in binary so the LF stays a lone LF; the text ends without a line end and holds 0xFC
  // and 0x03, so the load must keep those bytes and add the final CR LF.
  std::ofstream(path, std::ios::binary) << "Zeile 1\nZeile 2 \xFC\x03";

  std::string report;
  std::string error;
  ASSERT_TRUE(loadReportFile(path, &report, &error)) << error;
  EXPECT_EQ(report, "Zeile 1\r\nZeile 2 \xFC\x03\r\n");

  const std::string missing = std::string(dir) + "/fehlt.txt";
  EXPECT_FALSE(loadReportFile(missing, &report, &error));
  // The error message must name the missing path.
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vu1::sim
