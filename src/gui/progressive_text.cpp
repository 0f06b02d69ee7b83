#include "gui/progressive_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

namespace vu1::gui {

namespace {

// About 20 ms of work for the text document: small enough that clicks and received data are
// handled between two slices.
constexpr qsizetype kSliceChars = 64 * 1024;

}  // namespace

ProgressiveText::ProgressiveText(QPlainTextEdit* view, QObject* parent)
    : QObject(parent), view_(view) {
  view_->setUndoRedoEnabled(false);
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &ProgressiveText::appendSlice);
}

void ProgressiveText::load(QString text) {
  next_.stop();
  text_ = std::move(text);
  pos_ = 0;
  view_->clear();
  appendSlice();
  view_->moveCursor(QTextCursor::Start);  // a new print job is read from its top
}

void ProgressiveText::appendSlice() {
  const qsizetype n = std::min(kSliceChars, text_.size() - pos_);
  QTextCursor end(view_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text_.mid(pos_, n));
  pos_ += n;
  if (loading()) {
    next_.start();
  } else {
    text_.clear();
    text_.squeeze();
    pos_ = 0;
  }
}

}  // namespace vu1::gui
