/*
 * Tests the location text exchanges through a SimUnit. It covers a request with customised texts,
 * a full upload of 999 records followed by a download, a record whose 31st byte is not 02, and an
 * upload abandoned when the line falls quiet. It also covers loading texts from a file with mixed
 * line endings.
 */
#include "sim/sim_location_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace vu1::sim {
namespace {

using namespace std::string_literals;

// 16 characters plus 14 blanks make the 30-character default field.
const std::string kDefault = "Keine Ortsangabe" + std::string(14, ' ');

// log is declared before unit, so it exists before the unit's logging lambda can append to it.
struct LoggedUnit {
  explicit LoggedUnit(SimOptions options = {})
      : unit(std::move(options), [this](std::string_view line) { log.emplace_back(line); }) {}
  std::vector<std::string> log;
  SimUnit unit;
};

// Pads the text with blanks to the 30-character upload field.
std::string Field(std::string text) {
  text.resize(30, ' ');
  return text;
}

TEST(SimLocationTexts, RequestSendsEveryTextThenTheEnd) {
  SimOptions options;
  options.locationTexts = defaultLocationTexts();
  options.locationTexts[0] = "Treppenhaus EG";
  // The literal is split so that the hex escape does not take the letters after it as more hex
  // digits.
  options.locationTexts[998] =
      "K\xFC"
      "che";
  LoggedUnit u(options);
  u.unit.receive("\x07");
  std::string expected = "\x05Treppenhaus EG\r";
  // Addresses 2 to 998 keep the default text.
  for (int a = 2; a <= 998; ++a) expected += "\x05" + kDefault + "\r";
  expected +=
      "\x05K\xFC"
      "che\r\x06\x03";
  EXPECT_EQ(u.unit.takeOutput(), expected);
  ASSERT_EQ(u.log.size(), 1u);
  EXPECT_EQ(u.log[0],
            "received 07: location text request, answered 999 records, then 06 03 (end of "
            "texts)");
}

TEST(SimLocationTexts, UploadTakesRecordByRecordAndADownloadReturnsThem) {
  LoggedUnit u;
  std::string upload = "\x01";
  for (int a = 1; a <= 999; ++a) {
    const std::string field = Field(a == 5 ? "Gro\xDF"
                                             "e Halle"
                                           : "Raum " + std::to_string(a));
    // The first piece carries the 01; afterwards upload is empty, so each later piece sends only
    // the field.
    u.unit.receive(upload + field);
    upload.clear();
    // The unit sends no 08 until the record's 02 arrives.
    EXPECT_EQ(u.unit.takeOutput(), "") << "no answer before 02, address " << a;
    u.unit.receive("\x02");
    ASSERT_EQ(u.unit.takeOutput(), "\x08") << a;
  }
  u.unit.receive("\x05");
  EXPECT_EQ(u.log[0], "received 01: location text upload begins");
  // log[0] is the line saying the upload begins, followed by one line per record, so address 5 is
  // at index 5. The log shows the field converted to UTF-8.
  EXPECT_EQ(u.log[5],
            "location text 005 taken: \"Gro\xC3\x9F"
            "e Halle" +
                std::string(19, ' ') + "\", answered 08 (record taken)");
  EXPECT_EQ(u.log.back(), "received 05: location text upload ended, 999 texts taken");
  EXPECT_FALSE(u.unit.frameOpen());

  u.unit.receive("\x07");
  const std::string records = u.unit.takeOutput();
  // The first record is 05, 30 field characters and CR, 32 bytes in all.
  EXPECT_EQ(records.substr(0, 32), "\x05" + Field("Raum 1") + "\r");
  EXPECT_NE(records.find("\x05" +
                         Field("Gro\xDF"
                               "e Halle") +
                         "\r"),
            std::string::npos);
}

TEST(SimLocationTexts, RecordWithoutItsEndIsDroppedAndLaterCommandsStillWork) {
  LoggedUnit u;
  // Y stands where the 02 should be, so the record breaks. The 03 @ 04 after it is read as a
  // connect request and answered 09.
  u.unit.receive("\x01" + std::string(30, 'x') + "Y\x03@\x04");
  EXPECT_EQ(u.unit.takeOutput(), "\x09");  // the connect request after the broken record
  // The broken record stored nothing.
  EXPECT_EQ(u.unit.locationTexts()[0], kDefault);
}

TEST(SimLocationTexts, AbandonedUploadKeepsWhatWasTaken) {
  LoggedUnit u;
  u.unit.receive("\x01" + Field("Flur") + "\x02");
  EXPECT_EQ(u.unit.takeOutput(), "\x08");
  // lineQuiet closes the open upload frame, but the record already taken stays stored.
  u.unit.lineQuiet();  // the tool sent no further record
  EXPECT_FALSE(u.unit.frameOpen());
  EXPECT_EQ(u.unit.locationTexts()[0], Field("Flur"));
}

TEST(SimLocationTexts, FileGivesTheFirstTextsAndTheDefaultsTheRest) {
  const auto path = std::filesystem::temp_directory_path() / "vu1-sim-texts-test.txt";
  // This writes four lines ending in CR LF, LF, CR and CR LF; the last holds 40 L's, which are cut
  // to 32.
  std::ofstream(path, std::ios::binary) << "Eins\r\nZwei\nDrei\r" << std::string(40, 'L') << "\r\n";
  std::vector<std::string> texts;
  std::string error;
  ASSERT_TRUE(loadLocationTextFile(path.string(), &texts, &error));
  std::filesystem::remove(path);
  ASSERT_EQ(texts.size(), 999u);
  EXPECT_EQ(texts[0], "Eins");
  EXPECT_EQ(texts[1], "Zwei");
  EXPECT_EQ(texts[2], "Drei");
  EXPECT_EQ(texts[3], std::string(32, 'L'));
  // The fifth address has no line in the file and keeps its default.
  EXPECT_EQ(texts[4], kDefault);
  EXPECT_FALSE(loadLocationTextFile("/nonexistent/texts.txt", &texts, &error));
  EXPECT_NE(error.find("/nonexistent/texts.txt"), std::string::npos);
}

}  // namespace
}  // namespace vu1::sim
