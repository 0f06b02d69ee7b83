#include "gui/controls.h"

#include <QKeySequence>
#include <QShortcut>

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

QString PortCaption(int n) {
  QString caption = QStringLiteral("COM%1").arg(n);
  caption.insert(caption.size() - 1, QLatin1Char('&'));
  return caption;
}

QString WithoutMnemonic(const QString& caption) {
  QString plain;
  plain.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    plain += caption.at(i);
  }
  return plain;
}

void CloseOnEscape(QWidget& window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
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
