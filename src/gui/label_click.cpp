/*
 * Turns a left-button release over a QLabel into a call of a stored function, using an event
 * filter that the label owns and that watches only that label.
 */
#include "gui/label_click.h"

#include <QEvent>
#include <QMouseEvent>
#include <utility>

#include "host/qt_compat.h"

namespace vu1::gui {

namespace {

class LabelClickFilter : public QObject {
 public:
  LabelClickFilter(QLabel* label, std::function<void()> act)
      : QObject(label), label_(label), act_(std::move(act)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A release outside the label's rectangle does not count, so pressing and then dragging off
      // the label gives no click.
      if (mouse->button() == Qt::LeftButton && label_->rect().contains(compat::MousePoint(*mouse)))
        act_();
    }
    // Returning false passes every event on, so the label still handles the release as usual.
    return false;
  }

 private:
  QLabel* label_;
  std::function<void()> act_;
};

}  // namespace

void OnLabelClicked(QLabel* label, std::function<void()> act) {
  if (!label) return;
  label->installEventFilter(new LabelClickFilter(label, std::move(act)));
}

}  // namespace vu1::gui
