#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

namespace vu1::gui {

// Loads a long plain text into a QPlainTextEdit a slice per turn of the event loop, so that a
// printer capture of several megabytes never freezes the window. The first slice shows at once;
// a new load() replaces a load still under way. The view must outlive this object.
class ProgressiveText : public QObject {
  Q_OBJECT

 public:
  explicit ProgressiveText(QPlainTextEdit* view, QObject* parent = nullptr);

  // Replaces what the view shows with text.
  void load(QString text);
  // True while slices are still to come.
  bool loading() const { return pos_ < text_.size(); }

 private:
  void appendSlice();

  QPlainTextEdit* view_;
  QString text_;
  qsizetype pos_ = 0;
  QTimer next_;
};

}  // namespace vu1::gui
