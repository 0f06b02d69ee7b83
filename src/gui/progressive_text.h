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
// under way. The text is read where it is, not copied (ten megabytes of fresh memory alone stall
// the window for tens of milliseconds): it must stay unchanged until loading() is false or the
// next load(). The view must outlive this object.
class ProgressiveText : public QObject {
  Q_OBJECT

 public:
  explicit ProgressiveText(QPlainTextEdit* view, QObject* parent = nullptr);

  // Bytes converted and shown per turn of the event loop (about 20 ms of work).
  static constexpr qsizetype kSliceBytes = 64 * 1024;

  // Replaces what the view shows with text (Windows-1252).
  void load(const std::string& text);
  // True while slices are still to come.
  bool loading() const { return text_ != nullptr; }

 private:
  void appendSlice();

  QPlainTextEdit* view_;
  const std::string* text_ = nullptr;
  size_t pos_ = 0;
  QTimer next_;
};

}  // namespace vu1::gui
