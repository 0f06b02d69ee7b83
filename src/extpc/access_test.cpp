/*
 * Tests the password dialog with a fake check that accepts "HV5". Form_KeyDown opens the dialog
 * only for Shift+F12, and txtPasswort_Change fills the box. btPassword_Click passes the typed text
 * to the check, then hides the dialog and wipes the box in every case. Its verdict then opens the
 * external PC window, writes a log line, or shows a message box. One test watches the box's own
 * buffer to show that its bytes are zeroed, not only dropped.
 */
#include "extpc/access.h"

#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

class AccessTest : public ToolFixture {
 protected:
  // The check points at a fixture member, so a test can change what it answers or break it.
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
    // A fresh Form2 per case, so visible and shows start from false and 0.
    tool.form2 = Form2{};
    status() = "before";
    Form_KeyDown(tool, c.key, c.shift);
    // Every key shows the test text, whether it opens the dialog or not.
    EXPECT_EQ(status(), " Test ");
    EXPECT_EQ(tool.form2.window.visible, c.opens);
    EXPECT_EQ(tool.form2.window.shows, c.opens ? 1u : 0u);
    EXPECT_FALSE(tool.form3.window.visible);
  }
}

TEST_F(AccessTest, ShiftF12AgainBringsTheOpenDialogToTheFront) {
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  // A second Shift+F12 shows the dialog again instead of toggling it: it stays visible and shows
  // counts 2.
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
  // The check was asked exactly once, with the text as it stood in the box.
  EXPECT_EQ(password.asked, std::vector<std::string>{"HV5"});
}

TEST_F(AccessTest, AnyOtherTextClosesTheDialogSilently) {
  // The check gets the text exactly as typed: nothing trimmed, nothing folded.
  for (const char* typed : {"hv5", "HV5 ", " HV5", "HV", ""}) {
    SCOPED_TRACE(typed);
    // Cleared per text so that asked holds only this click's question.
    password.asked.clear();
    Form_KeyDown(tool, kKeyF12, kShiftOnly);
    txtPasswort_Change(tool, typed);
    btPassword_Click(tool);
    EXPECT_EQ(password.asked, std::vector<std::string>{typed});
    EXPECT_FALSE(tool.form3.window.visible);
    EXPECT_FALSE(tool.form2.window.visible);
    EXPECT_EQ(tool.form2.txtPasswort, "");
    EXPECT_EQ(tool.form2.verdict, PasswordCheck::Verdict::kWrong);
    // A wrong password shows no message box; only the log records it.
    EXPECT_TRUE(op.boxes.empty());
    EXPECT_EQ(log.lines.back(), "external PC window: password refused");
  }
}

TEST_F(AccessTest, APasswordThatCannotBeCheckedIsRefusedWithAMessage) {
  // The store cannot be read: even the right password is refused, and the operator is told why
  // instead of being left to think the password wrong.
  password.broken = "cannot read /cfg/vu1tool.ini: Permission denied";
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  txtPasswort_Change(tool, "HV5");
  btPassword_Click(tool);
  EXPECT_FALSE(tool.form3.window.visible);
  EXPECT_FALSE(tool.form2.window.visible);
  EXPECT_EQ(tool.form2.txtPasswort, "");
  EXPECT_EQ(tool.form2.verdict, PasswordCheck::Verdict::kCannotCheck);
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text,
            " Passwort kann nicht gepr\xFC"
            "ft werden ! ");
  // flags 16 is what btPassword_Click passes as kMsgCritical.
  EXPECT_EQ(op.boxes[0].flags, 16);
  EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
  // The detail is the check's reason word for word, the same text that ends the log line.
  EXPECT_EQ(op.boxes[0].detail, password.broken);
  EXPECT_EQ(log.lines.back(),
            "external PC window: password cannot be checked, refused: " + password.broken);

  // The verdict of each click is its own: the store repaired, the right password opens.
  password.broken.clear();
  txtPasswort_Change(tool, "HV5");
  btPassword_Click(tool);
  EXPECT_EQ(tool.form2.verdict, PasswordCheck::Verdict::kRight);
  EXPECT_TRUE(tool.form3.window.visible);
  // Still one box: the successful click added none.
  EXPECT_EQ(op.boxes.size(), 1u);
}

TEST_F(AccessTest, WithoutAPasswordCheckEveryPasswordIsRefusedWithAMessage) {
  // No check at all takes the same path as a broken store, with a fixed reason.
  tool.passwordCheck = nullptr;
  txtPasswort_Change(tool, "HV5");
  btPassword_Click(tool);
  EXPECT_FALSE(tool.form3.window.visible);
  EXPECT_EQ(tool.form2.verdict, PasswordCheck::Verdict::kCannotCheck);
  EXPECT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(log.lines.back(),
            "external PC window: password cannot be checked, refused: no password check set");
}

// What was typed does not linger in the box's memory: every way the box is emptied wipes the
// bytes it held (the buffer is still the box's own, so it can be looked at).
TEST_F(AccessTest, TheTypedTextIsWipedNotJustEmptied) {
  // Long enough to be held in a heap buffer, so that the capacity left after emptying is memory
  // the box still owns.
  const std::string typed = "a password long enough to live on the heap";
  const struct {
    const char* name;
    void (*empty)(Tool&);
  } ways[] = {
      {"ok", btPassword_Click},
      {"unload", Form2_Unload},
      {"typed_over", [](Tool& t) { txtPasswort_Change(t, "x"); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    txtPasswort_Change(tool, typed);
    // A reference, so box.data() below reads the box as it is after emptying.
    const std::string& box = tool.form2.txtPasswort;
    const char* bytes = box.data();
    const size_t capacity = box.capacity();
    w.empty(tool);
    // Had the box moved to a new buffer, the old bytes could not be looked at, so the test stops
    // here.
    ASSERT_EQ(box.data(), bytes) << "the box kept its buffer";
    // Starts just past the terminator at size(); every later byte up to capacity must be zero.
    for (size_t i = box.size() + 1; i < capacity; ++i) EXPECT_EQ(bytes[i], 0) << i;
  }
}

TEST_F(AccessTest, ClosingTheDialogForgetsWhatWasTyped) {
  Form_KeyDown(tool, kKeyF12, kShiftOnly);
  txtPasswort_Change(tool, "HV");
  // Closed without OK: the check is never asked.
  Form2_Unload(tool);
  EXPECT_FALSE(tool.form2.window.visible);
  EXPECT_EQ(tool.form2.txtPasswort, "");
  EXPECT_TRUE(password.asked.empty());
}

}  // namespace
}  // namespace vu1::test
