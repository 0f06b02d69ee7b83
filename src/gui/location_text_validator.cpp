#include "gui/location_text_validator.h"

#include <string>
#include <utility>

#include "host/qt_text.h"
#include "texts/location_editor.h"

namespace vu1::gui {

LocationTextValidator::LocationTextValidator(QLineEdit* box, std::function<void()> onEdit)
    : QValidator(box), onEdit_(std::move(onEdit)), accepted_(box->text()) {
  box->setValidator(this);
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
    accepted_ = text;
    cut_.clear();
  });
}

QValidator::State LocationTextValidator::validate(QString& input, int& pos) const {
  if (!host::IsWin1252(input)) return Invalid;
  // The box validates its text again after taking over a cut, and whenever it is asked whether
  // its text is acceptable: neither is an edit.
  if (input == accepted_ || (!cut_.isNull() && input == cut_)) return Acceptable;
  // Windows-1252 has one character per byte, so positions carry over between the two texts.
  const EditorEdit edit =
      LimitEditorEdit(host::ToWin1252(accepted_), host::ToWin1252(input), size_t(pos));
  dropped_ = int(edit.dropped);
  if (edit.dropped > 0) {
    input = host::FromWin1252(edit.text);
    pos = int(edit.cursor);
    cut_ = input;
  }
  if (onEdit_) onEdit_();
  return Acceptable;
}

void LocationTextValidator::accept(const QString& text) {
  accepted_ = text;
  cut_.clear();
  dropped_ = 0;
}

}  // namespace vu1::gui
