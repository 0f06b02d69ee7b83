#include "extpc/access.h"

namespace vu1 {

void MainKeyDown(Tool& t, int keyCode, int shift) {
  t.form1.lblStatus = " Test ";
  if (keyCode == kKeyF12 && shift == kShiftOnly) t.form2.window.show();
}

void txtPasswort_Change(Tool& t, std::string_view text) {
  // The old text is wiped before the box takes the new one, so that a growing text does not
  // leave its earlier buffer behind unwiped.
  WipeText(t.form2.txtPasswort);
  t.form2.txtPasswort.assign(text);
}

void btPassword_Click(Tool& t) {
  using Verdict = PasswordCheck::Verdict;
  std::string why;
  Verdict verdict = Verdict::kCannotCheck;
  if (t.passwordCheck) {
    verdict = t.passwordCheck->check(t.form2.txtPasswort, &why);
  } else {
    why = "no password check set";
  }
  WipeText(t.form2.txtPasswort);
  t.form2.verdict = verdict;
  t.form2.window.hide();
  switch (verdict) {
    case Verdict::kRight:
      t.form3.window.show();
      break;
    case Verdict::kWrong:
      // Silent, as ever: a wrong guess teaches the guesser nothing.
      t.log.line("external PC window: password refused");
      break;
    case Verdict::kCannotCheck:
      // No password can be right until the store is repaired: the operator must learn that, or
      // the right password would look wrong.
      t.log.line("external PC window: password cannot be checked, refused: " + why);
      t.op.msgBox(
          " Passwort kann nicht gepr\xFC"
          "ft werden ! ",
          kMsgCritical, kAppTitle, why);
      break;
  }
}

void Form2_Unload(Tool& t) {
  t.form2.window.hide();
  WipeText(t.form2.txtPasswort);
}

}  // namespace vu1
