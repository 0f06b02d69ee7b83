#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <string>

class QPlainTextEdit;

namespace vu1::gui {

// Loads a long Windows-1252 text into a QPlainTextEdit a slice per turn of the event loop, each
// slice converted as it goes in (PlainTextFromWin1252), so that a printer capture of megabytes
// never freezes the window. The first slice shows at once; a new load() replaces a load still
// under way. The view must outlive this object.
class ProgressiveText : public QObject {
  Q_OBJECT

 public:
  explicit ProgressiveText(QPlainTextEdit* view, QObject* parent = nullptr);

  // Bytes converted and shown per turn of the event loop (about 20 ms of work).
  static constexpr qsizetype kSliceBytes = 64 * 1024;

  // Replaces what the view shows with text (Windows-1252).
  void load(std::string text);
  // True while slices are still to come.
  bool loading() const { return pos_ < text_.size(); }

 private:
  void appendSlice();

  QPlainTextEdit* view_;
  std::string text_;
  size_t pos_ = 0;
  QTimer next_;
};

}  // namespace vu1::gui
