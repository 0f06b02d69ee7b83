#include "gui/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <algorithm>

namespace vu1::gui {

namespace {

QString KeyOf(const QWidget& window) { return QStringLiteral("windows/") + window.objectName(); }

}  // namespace

WindowPlaces::WindowPlaces(QString settingsFile, QObject* parent)
    : QObject(parent), settingsFile_(std::move(settingsFile)) {}

void WindowPlaces::manage(QWidget& window, QWidget& owner) {
  owners_.insert(&window, &owner);
  windows_.append(&window);
  window.installEventFilter(this);
}

QPoint WindowPlaces::CentredOver(const QRect& owner, const QSize& size, const QRect& available) {
  QRect r(QPoint(0, 0), size);
  r.moveCenter(owner.center());
  if (available.isValid()) {
    // Within the screen where it fits; where it does not, its top-left corner stays visible.
    r.moveLeft(std::max(available.left(), std::min(r.left(), available.right() + 1 - r.width())));
    r.moveTop(std::max(available.top(), std::min(r.top(), available.bottom() + 1 - r.height())));
  }
  return r.topLeft();
}

bool WindowPlaces::OnAScreen(const QRect& place) {
  const QPoint topMiddle(place.center().x(), place.top());
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(),
                     [&](const QScreen* s) { return s->availableGeometry().contains(topMiddle); });
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWidget*>(watched);
  if (window && event->type() == QEvent::Show && owners_.contains(window)) {
    place(*window);
  } else if (window && event->type() == QEvent::Hide && !owners_.contains(window)) {
    remember(*window);
  }
  return QObject::eventFilter(watched, event);
}

void WindowPlaces::place(QWidget& window) {
  const QPointer<QWidget> owner = owners_.take(&window);
  QRect remembered;
  if (!settingsFile_.isEmpty()) {
    remembered = QSettings(settingsFile_, QSettings::IniFormat).value(KeyOf(window)).toRect();
  }
  const QScreen* screen = owner ? owner->screen() : window.screen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  // The window's frame is not known before it is first shown; the owner's is the same kind.
  const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize(0, 0);
  QSize size = remembered.isValid() ? remembered.size() : window.size();
  if (available.isValid()) size = size.boundedTo(available.size() - frame);
  window.resize(size.expandedTo(window.minimumSizeHint()));
  if (remembered.isValid() && OnAScreen(remembered)) {
    window.move(remembered.topLeft());
  } else if (owner) {
    window.move(CentredOver(owner->frameGeometry(), window.size() + frame, available));
  }
}

void WindowPlaces::remember(const QWidget& window) {
  if (settingsFile_.isEmpty()) return;
  QSettings settings(settingsFile_, QSettings::IniFormat);
  settings.setValue(KeyOf(window), QRect(window.pos(), window.size()));
}

void WindowPlaces::rememberOpen() {
  for (const QPointer<QWidget>& window : windows_) {
    if (window && window->isVisible()) remember(*window);
  }
}

}  // namespace vu1::gui
