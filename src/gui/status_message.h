#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace vu1::gui {

// The text shown for message in width pixels of metrics' font, in at most lines lines: message
// itself when it fits; else message with the folder of path (a file path it names, empty when it
// names none) cut short in the middle wherever it stands, "/home/…/VU1_Buch.txt", keeping as
// much of the folder's start as fits and the file name whole, so that the outcome and the counts
// around the path stay readable. Only when even that does not fit is the text itself cut in its
// middle.
QString FitMessage(const QString& message, const QString& path, const QFontMetrics& metrics,
                   int width, int lines);

// The message of a status bar: shown in up to two lines of the width the bar gives it (as
// FitMessage makes it fit), the whole text in its tool tip and, while the bar is hidden, in its
// text. Drawn as plain text.
class StatusMessage : public QLabel {
 public:
  explicit StatusMessage(QWidget* parent = nullptr);

  // Shows message, which may name the file path (empty for none).
  void setMessage(const QString& message, const QString& path);
  // The whole message, as it is in the tool tip.
  const QString& message() const { return message_; }

  static constexpr int kLines = 2;

  // As high as the lines the message takes as shown.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The height does not follow the width the layout tries (a word-wrapped label's would): the
  // message is fitted to the width it gets.
  bool hasHeightForWidth() const override { return false; }
  int heightForWidth(int) const override { return sizeHint().height(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fit();

  QString message_;
  QString path_;
  int lines_ = 1;  // lines the message takes as shown
};

}  // namespace vu1::gui
