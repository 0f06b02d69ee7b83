#include "extpc/access.h"

#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

class AccessTest : public ToolFixture {
 protected:
  AccessTest() { tool.passwordCheck = &password; }
  FakePasswordCheck password{"HV5"};
};

TEST_F(AccessTest, OnlyShiftF12OpensThePasswordDialogAndEveryKeyShowsTest) {
  const struct {
    const char* name;
    int key;
    int shift;
    bool opens;
  } cases[] = {
      {"shift_f12", 123, 1, true},       {"f12", 123, 0, false},
      {"ctrl_shift_f12", 123, 3, false}, {"alt_shift_f12", 123, 5, false},
      {"ctrl_f12", 123, 2, false},       {"shift_f11", 122, 1, false},
      {"shift_a", 65, 1, false},         {"enter", 13, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tool.form2 = Form2{};
    status() = "before";
    Form_KeyDown(tool, c.key, c.shift);
    EXPECT_EQ(status(), " Test ");
    EXPECT_EQ(tool.form2.window.visible, c.opens);
    EXPECT_EQ(tool.form2.window.shows, c.opens ? 1u : 0u);
    EXPECT_FALSE(tool.form3.window.visible);
  }
}

TEST_F(AccessTest, ShiftF12AgainBringsTheOpenDialogToTheFront) {
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  EXPECT_TRUE(tool.form2.window.visible);
  EXPECT_EQ(tool.form2.window.shows, 2u);
}

TEST_F(AccessTest, TheAccessPasswordShowsTheExternalPcWindow) {
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  txtPasswort_Change(tool, "HV5");
  btPassword_Click(tool);
  EXPECT_TRUE(tool.form3.window.visible);
  EXPECT_FALSE(tool.form2.window.visible);
  EXPECT_EQ(tool.form2.txtPasswort, "");
  EXPECT_EQ(password.asked, std::vector<std::string>{"HV5"});
}

TEST_F(AccessTest, AnyOtherTextClosesTheDialogSilently) {
  // The check gets the text exactly as typed: nothing trimmed, nothing folded.
  for (const char* typed : {"hv5", "HV5 ", " HV5", "HV", ""}) {
    SCOPED_TRACE(typed);
    password.asked.clear();
    Form_KeyDown(tool, kKeyF12, kShiftOnly);
    txtPasswort_Change(tool, typed);
    btPassword_Click(tool);
    EXPECT_EQ(password.asked, std::vector<std::string>{typed});
    EXPECT_FALSE(tool.form3.window.visible);
    EXPECT_FALSE(tool.form2.window.visible);
    EXPECT_EQ(tool.form2.txtPasswort, "");
    EXPECT_TRUE(op.boxes.empty());
    EXPECT_EQ(log.lines.back(), "external PC window: password refused");
  }
}

TEST_F(AccessTest, WithoutAPasswordCheckEveryPasswordIsRefused) {
  tool.passwordCheck = nullptr;
  txtPasswort_Change(tool, "HV5");
  btPassword_Click(tool);
  EXPECT_FALSE(tool.form3.window.visible);
  EXPECT_EQ(log.lines.back(), "external PC window: no password check set, refused");
}

TEST_F(AccessTest, ClosingTheDialogForgetsWhatWasTyped) {
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  txtPasswort_Change(tool, "HV");
  Form2_Unload(tool);
  EXPECT_FALSE(tool.form2.window.visible);
  EXPECT_EQ(tool.form2.txtPasswort, "");
  EXPECT_TRUE(password.asked.empty());
}

}  // namespace
}  // namespace vu1::test
