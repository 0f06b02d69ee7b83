#include "extpc/access.h"

#include <utility>

namespace vu1 {

void MainKeyDown(Tool& t, int keyCode, int shift) {
  t.form1.lblStatus = " Test ";
  if (keyCode == kKeyF12 && shift == kShiftOnly) t.form2.window.show();
}

void txtPasswort_Change(Tool& t, std::string text) { t.form2.txtPasswort = std::move(text); }

void btPassword_Click(Tool& t) {
  if (t.passwordCheck && t.passwordCheck->matches(t.form2.txtPasswort)) {
    t.form3.window.show();
  } else {
    t.log.line(t.passwordCheck ? "external PC window: password refused"
                               : "external PC window: no password check set, refused");
  }
  t.form2.window.hide();
  t.form2.txtPasswort.clear();
}

void Form2_Unload(Tool& t) {
  t.form2.window.hide();
  t.form2.txtPasswort.clear();
}

}  // namespace vu1
