#include "gui/progressive_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "gui/qt_text.h"

namespace vu1::gui {

ProgressiveText::ProgressiveText(QPlainTextEdit* view, QObject* parent)
    : QObject(parent), view_(view) {
  view_->setUndoRedoEnabled(false);
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &ProgressiveText::appendSlice);
}

void ProgressiveText::load(std::string text) {
  next_.stop();
  text_ = std::move(text);
  pos_ = 0;
  view_->clear();
  appendSlice();
  view_->moveCursor(QTextCursor::Start);  // a new print job is read from its top
}

void ProgressiveText::appendSlice() {
  size_t n = std::min(size_t(kSliceBytes), text_.size() - pos_);
  // A CR LF pair is one line break: it must not be split between two slices.
  if (n > 0 && text_[pos_ + n - 1] == '\r' && pos_ + n < text_.size()) ++n;
  QTextCursor end(view_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(PlainTextFromWin1252(std::string_view(text_).substr(pos_, n)));
  pos_ += n;
  if (loading()) {
    next_.start();
  } else {
    text_.clear();
    text_.shrink_to_fit();
    pos_ = 0;
  }
}

}  // namespace vu1::gui
