#include "gui/controls.h"

namespace vu1::gui {

QGroupBox* Frame(const char* name, const QString& caption) {
  return Captioned(new QGroupBox(caption), name, caption);
}

QPushButton* Button(const char* name, const QString& caption) {
  return Captioned(new QPushButton(caption), name, caption);
}

QLabel* Label(const char* name, const QString& text) {
  QLabel* label = Named(new QLabel(text), name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QProgressBar* ProgressBar(const char* name) {
  QProgressBar* bar = Named(new QProgressBar, name);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

bool DrawShown(QWidget& window, const WindowShown& state, uint64_t& drawnShows) {
  if (!state.visible) {
    if (window.isVisible()) window.hide();
    return false;
  }
  if (state.shows == drawnShows && window.isVisible()) return false;
  drawnShows = state.shows;
  window.show();
  window.raise();
  window.activateWindow();
  return true;
}

}  // namespace vu1::gui
