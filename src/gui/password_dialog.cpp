#include "gui/password_dialog.h"

#include <QGridLayout>
#include <QLabel>

#include "extpc/access.h"
#include "gui/controls.h"
#include "host/qt_text.h"

namespace vu1::gui {

PasswordDialog::PasswordDialog(host::Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), tool_(shell.tool()) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("VU1 Tool"));
  setModal(false);

  auto* label = new QLabel(QStringLiteral("Passwort"));
  label->setObjectName(QStringLiteral("Label2"));
  label->setTextFormat(Qt::PlainText);
  txtPasswort_ = new QLineEdit;
  txtPasswort_->setObjectName(QStringLiteral("txtPasswort"));
  txtPasswort_->setAccessibleName(QStringLiteral("Passwort"));
  txtPasswort_->setEchoMode(QLineEdit::Password);
  // "*" for every character, whatever the style would draw instead.
  txtPasswort_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  btPassword_ = Button("btPassword", QStringLiteral("&OK"));
  btPassword_->setDefault(true);  // Enter in the box presses it
  label->setBuddy(txtPasswort_);

  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0);
  layout->addWidget(txtPasswort_, 0, 1);
  layout->addWidget(btPassword_, 1, 1, Qt::AlignRight);

  connect(txtPasswort_, &QLineEdit::textEdited, this, [this](const QString& text) {
    shell_.deliver([typed = host::ToWin1252(text)](Tool& t) mutable {
      txtPasswort_Change(t, typed);
      WipeText(typed);
    });
  });
  connect(btPassword_, &QPushButton::clicked, this, [this] { shell_.deliver(btPassword_Click); });
  connect(this, &QDialog::rejected, this, [this] { shell_.deliver(Form2_Unload); });
  connect(&shell_, &host::Shell::changed, this, &PasswordDialog::draw);
  draw();
}

void PasswordDialog::draw() {
  const Form2& f = tool_.form2;
  if (f.txtPasswort.empty()) {
    if (!txtPasswort_->text().isEmpty()) {
      // The box shares its text with what text() returns; once the box has let go (setText
      // also drops its undo history), held owns the buffer alone and can be wiped in place.
      QString held = txtPasswort_->text();
      txtPasswort_->setText(QString());
      host::WipeIfOwned(held);
    }
    notDumpable_.reset();
  } else {
    if (!notDumpable_) notDumpable_.emplace();
    QString text = host::FromWin1252(f.txtPasswort);
    if (txtPasswort_->text() != text) txtPasswort_->setText(text);
    host::WipeIfOwned(text);
  }
  if (DrawShown(*this, f.window, drawnShows_)) txtPasswort_->setFocus();
}

}  // namespace vu1::gui
