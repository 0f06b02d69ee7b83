#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <optional>

#include "host/secret.h"
#include "host/shell.h"

namespace vu1::gui {

// The password dialog Form2 ("VU1 Tool"): the label "Passwort", the box txtPasswort that shows
// one "*" per typed character, and the button "OK" (btPassword), which Enter in the box presses.
// It draws the core's Form2 state after every input: shown (not modal) and brought to the front
// at every show the core asks for, hidden when the core hides it. What is typed goes to
// txtPasswort_Change, OK to btPassword_Click; closing the dialog (Escape, the window's close
// button) runs Form2_Unload.
//
// What was typed is wiped where this program owns it: the core's copy, the copy handed to the
// core, and the box's text once the core has emptied it. Qt keeps copies of its own that no one
// can reach to wipe (the key events' text, the freed buffers of the box's earlier texts and undo
// steps), so a QString password is never wiped completely; the process is kept from being
// dumped while the box holds text to narrow who could read them.
class PasswordDialog : public QDialog {
  Q_OBJECT

 public:
  // shell (and its tool) must outlive the dialog.
  explicit PasswordDialog(host::Shell& shell, QWidget* parent = nullptr);

  void draw();

  QLineEdit* txtPasswort() const { return txtPasswort_; }
  QPushButton* btPassword() const { return btPassword_; }

 private:
  host::Shell& shell_;
  Tool& tool_;
  QLineEdit* txtPasswort_;
  QPushButton* btPassword_;
  uint64_t drawnShows_ = 0;
  // Held while the box holds text: the process is not dumpable meanwhile.
  std::optional<host::NotDumpable> notDumpable_;
};

}  // namespace vu1::gui
