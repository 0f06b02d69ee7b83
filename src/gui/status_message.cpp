#include "gui/status_message.h"

#include <QRect>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>

namespace vu1::gui {

namespace {

const QChar kEllipsis(0x2026);

bool Fits(const QString& text, const QFontMetrics& metrics, int width, int lines) {
  const QRect r = metrics.boundingRect(QRect(0, 0, width, metrics.lineSpacing() * (lines + 8)),
                                       Qt::TextWordWrap, text);
  return r.width() <= width && r.height() <= metrics.lineSpacing() * lines;
}

// The text cut in its middle until it fits: the start (what happened) and the end (how much)
// stay.
QString CutInTheMiddle(const QString& text, const QFontMetrics& metrics, int width, int lines) {
  int low = 0, high = int(text.size());  // characters kept: low fits (nearly nothing always does)
  while (low < high) {
    const int keep = (low + high + 1) / 2;
    const QString cut = text.left(keep - keep / 2) + kEllipsis + text.right(keep / 2);
    if (Fits(cut, metrics, width, lines)) {
      low = keep;
    } else {
      high = keep - 1;
    }
  }
  return text.left(low - low / 2) + kEllipsis + text.right(low / 2);
}

}  // namespace

QString FitMessage(const QString& message, const QString& path, const QFontMetrics& metrics,
                   int width, int lines) {
  if (width <= 0 || Fits(message, metrics, width, lines)) return message;
  const qsizetype sep =
      std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString folder = sep > 0 ? path.left(sep) : QString();
  if (folder.isEmpty() || !message.contains(folder)) {
    return CutInTheMiddle(message, metrics, width, lines);
  }
  // The folder's start that is kept: binary search for the longest that fits.
  const auto shortened = [&](int keep) {
    QString text = message;
    return text.replace(folder, folder.left(keep) + kEllipsis);
  };
  int low = 0, high = int(folder.size()) - 1;
  if (!Fits(shortened(0), metrics, width, lines)) {
    return CutInTheMiddle(shortened(0), metrics, width, lines);
  }
  while (low < high) {
    const int keep = (low + high + 1) / 2;
    if (Fits(shortened(keep), metrics, width, lines)) {
      low = keep;
    } else {
      high = keep - 1;
    }
  }
  return shortened(low);
}

StatusMessage::StatusMessage(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // A long message must not widen the window: it is fitted to the width there is. Its height is
  // the lines it needs (sizeHint), which the status bar gives it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize StatusMessage::sizeHint() const {
  const QMargins m = contentsMargins();
  return {fontMetrics().averageCharWidth() * 20,
          fontMetrics().lineSpacing() * lines_ + m.top() + m.bottom()};
}

QSize StatusMessage::minimumSizeHint() const { return sizeHint(); }

void StatusMessage::setMessage(const QString& message, const QString& path) {
  if (message == message_ && path == path_) return;
  message_ = message;
  path_ = path;
  setToolTip(message);
  fit();
}

void StatusMessage::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) fit();
}

void StatusMessage::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  fit();
}

void StatusMessage::fit() {
  // A hidden bar has no width of its own yet: it holds the whole message until it is shown.
  const int width = isVisible() ? contentsRect().width() : 0;
  const QString shown = FitMessage(message_, path_, fontMetrics(), width, kLines);
  if (text() != shown) setText(shown);
  // Two lines only while the message needs them: the bar keeps its height otherwise.
  const int lines = width <= 0 || Fits(shown, fontMetrics(), width, 1) ? 1 : kLines;
  if (lines != lines_) {
    lines_ = lines;
    updateGeometry();
  }
}

}  // namespace vu1::gui
