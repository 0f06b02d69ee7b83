#include "gui/progressive_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "host/qt_text.h"

namespace vu1::gui {

ProgressiveText::ProgressiveText(QPlainTextEdit* view, QObject* parent)
    : QObject(parent), view_(view) {
  view_->setUndoRedoEnabled(false);
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &ProgressiveText::appendSlice);
}

void ProgressiveText::load(const std::string& text) {
  next_.stop();
  text_ = &text;
  pos_ = 0;
  view_->clear();
  appendSlice();
  view_->moveCursor(QTextCursor::Start);  // a new print job is read from its top
}

void ProgressiveText::appendSlice() {
  const std::string_view text = *text_;
  size_t n = std::min(size_t(kSliceBytes), text.size() - pos_);
  // A CR LF pair is one line break: it must not be split between two slices.
  if (n > 0 && text[pos_ + n - 1] == '\r' && pos_ + n < text.size()) ++n;
  QTextCursor end(view_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(host::PlainTextFromWin1252(text.substr(pos_, n)));
  pos_ += n;
  if (pos_ < text.size()) {
    next_.start();
  } else {
    text_ = nullptr;
    pos_ = 0;
  }
}

}  // namespace vu1::gui
