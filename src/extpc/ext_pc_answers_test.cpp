/*
 * Drives each answer handler through the fixture's receive path after setting receiveMode. The
 * tests check the status label for every kind of piece, and that the mode and the main status stay
 * as they were. They also check the hex log line for a piece that is no number, and
 * DecimalNumber's digit-only parsing.
 */
#include "extpc/ext_pc_answers.h"

#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

using ExtPcAnswersTest = ToolFixture;

TEST_F(ExtPcAnswersTest, EachAnswerIsShownInTheWindowsStatus) {
  const struct {
    const char* name;
    int32_t mode;
    std::string piece;
    std::string shown;
  } cases[] = {
      {"connected", mode::kExtConnect, "u", "VU1 is connected"},
      {"not_connected", mode::kExtConnect, "x", "VU1 is not connectedx"},
      {"not_connected_upper_u", mode::kExtConnect, "U", "VU1 is not connectedU"},
      {"ready", mode::kExtStatus, "0", "VU1 is ready"},
      {"busy", mode::kExtStatus, "2", "VU1 is busy "},
      {"busy_9", mode::kExtStatus, "9", "VU1 is busy "},
      // A piece that is no number is no "ready".
      {"status_letter", mode::kExtStatus, "x", "VU1 is busy x"},
      {"status_blank", mode::kExtStatus, " ", "VU1 is busy  "},
      {"status_nul", mode::kExtStatus, std::string(1, '\0'), "VU1 is busy " + std::string(1, '\0')},
      {"check_started", mode::kExtStartCheck, "0", "Start Check ok"},
      {"check_error", mode::kExtStartCheck, "4", "Start Check error 4"},
      // A piece that is no number is no "ok".
      {"check_letter", mode::kExtStartCheck, "x", "Start Check error x"},
      {"check_minus", mode::kExtStartCheck, "-", "Start Check error -"},
  };
  // lblStatus1 and the main status are reset for each case, so each expectation sees the effect of
  // that one piece only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tool.g.receiveMode = c.mode;
    tool.form3.lblStatus1 = "- -";
    status() = "main";
    receive(c.piece);
    EXPECT_EQ(tool.form3.lblStatus1, c.shown);
    EXPECT_EQ(tool.g.receiveMode, c.mode);  // the mode stays for the next piece
    EXPECT_EQ(status(), "main");
  }
}

TEST_F(ExtPcAnswersTest, EveryFurtherPieceIsHandledAgain) {
  tool.g.receiveMode = mode::kExtStatus;
  receive("0");
  EXPECT_EQ(tool.form3.lblStatus1, "VU1 is ready");
  receive("3");
  EXPECT_EQ(tool.form3.lblStatus1, "VU1 is busy ");
  receive("0");
  EXPECT_EQ(tool.form3.lblStatus1, "VU1 is ready");
  // A number of several digits arrives one digit at a time, so "12" shows its digits in turn.
  tool.g.receiveMode = mode::kExtStartCheck;
  // receive hands over each character as a piece of its own: "1" shows "error 1", then "2"
  // overwrites it.
  receive("12");
  EXPECT_EQ(tool.form3.lblStatus1, "Start Check error 2");
}

TEST_F(ExtPcAnswersTest, PieceThatIsNoNumberIsLogged) {
  tool.g.receiveMode = mode::kExtStatus;
  // 0xFF is no digit, so it is logged as its two hex digits.
  receive("\xFF");
  EXPECT_EQ(log.lines.back(), "answer to Get Status is no number: FF");
  tool.g.receiveMode = mode::kExtStartCheck;
  receive("?");
  EXPECT_EQ(log.lines.back(), "answer to Start Check is no number: 3F");
}

TEST(DecimalNumberTest, DigitsOnly) {
  EXPECT_EQ(DecimalNumber("0"), 0);
  EXPECT_EQ(DecimalNumber("007"), 7);
  EXPECT_EQ(DecimalNumber("123456789"), 123456789);
  // A blank, a sign, a letter, a byte above 127 and ten digits (one beyond the nine-digit limit)
  // each give no number, as does the empty piece.
  for (const char* piece : {"", " ", "1 ", "+1", "-1", "1a", "\xB2", "1234567890"}) {
    EXPECT_EQ(DecimalNumber(piece), std::nullopt) << piece;
  }
}

}  // namespace
}  // namespace vu1::test
