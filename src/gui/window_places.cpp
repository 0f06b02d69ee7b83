#include "gui/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <algorithm>

namespace vu1::gui {

namespace {

// The frame a window system adds around a window whose frame is not known yet (before the main
// window is first shown on X11): room for a title bar and a thin border.
const QMargins kAssumedFrame(4, 36, 4, 4);

QString KeyOf(const QWidget& window) { return QStringLiteral("windows/") + window.objectName(); }

// The frame around window as the window system drew it; null while it has drawn none.
QMargins FrameOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

// The frame window will get: that of the window it belongs to once that one is on the screen
// (windows of one program get the same frame), else what the window system says of window, else
// an assumed one.
QMargins ExpectedFrame(const QWidget& window, const QWidget* kin) {
  if (kin && kin->isVisible()) return FrameOf(*kin);
  if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull()) {
    return handle->frameMargins();
  }
  return kAssumedFrame;
}

// The area of areas that holds point; nullptr for none.
const QRect* AreaHolding(const QList<QRect>& areas, const QPoint& point) {
  const auto found = std::find_if(areas.begin(), areas.end(),
                                  [&](const QRect& area) { return area.contains(point); });
  return found == areas.end() ? nullptr : &*found;
}

QPoint TitleBarMiddle(const QRect& frame, int titleBar) {
  return {frame.center().x(), frame.top() + titleBar / 2};
}

}  // namespace

WindowPlaces::WindowPlaces(QString settingsFile, QObject* parent)
    : QObject(parent), settingsFile_(std::move(settingsFile)) {}

void WindowPlaces::manage(QWidget& window, QWidget& owner) {
  owners_.insert(&window, &owner);
  windows_.append(&window);
  window.installEventFilter(this);
}

void WindowPlaces::keepOnScreen(QWidget& window) {
  kept_.insert(&window);
  window.installEventFilter(this);
  connect(&window, &QObject::destroyed, this, [this, w = &window] { kept_.remove(w); });
}

QRect WindowPlaces::Fit(const QRect& remembered, const QRect& otherwise, const QList<QRect>& areas,
                        int titleBar) {
  if (areas.isEmpty()) return remembered.isValid() ? remembered : otherwise;
  QRect place = otherwise;
  const QRect* area = nullptr;
  if (remembered.isValid()) {
    area = AreaHolding(areas, TitleBarMiddle(remembered, titleBar));
    if (area) {
      place = remembered;
    } else {
      // Lost: the size the operator gave it still counts.
      place.setSize(remembered.size());
      place.moveCenter(otherwise.center());
    }
  }
  if (!area) area = AreaHolding(areas, TitleBarMiddle(place, titleBar));
  if (!area) area = AreaHolding(areas, place.center());
  if (!area) area = &areas.front();
  place.setSize(place.size().boundedTo(area->size()));
  place.moveLeft(std::clamp(place.left(), area->left(), area->right() + 1 - place.width()));
  place.moveTop(std::clamp(place.top(), area->top(), area->bottom() + 1 - place.height()));
  return place;
}

QList<QRect> WindowPlaces::areasFor(const QWidget& window) const {
  if (!areas_.isEmpty()) return areas_;
  QList<QRect> areas;
  const QScreen* home = window.screen();
  if (home) areas.append(home->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != home) areas.append(screen->availableGeometry());
  }
  return areas;
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWidget*>(watched);
  if (!window || !window->isWindow()) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::Show && owners_.contains(window)) {
    const QPointer<QWidget> owner = owners_.take(window);
    QRect remembered;
    if (!settingsFile_.isEmpty()) {
      remembered = QSettings(settingsFile_, QSettings::IniFormat).value(KeyOf(*window)).toRect();
    }
    place(*window, owner, remembered, false);
  } else if (event->type() == QEvent::Show && kept_.contains(window)) {
    // A dialog Qt has placed over its window, or a window the program moved, stays near there.
    place(*window, window->parentWidget() ? window->parentWidget()->window() : nullptr, QRect(),
          window->testAttribute(Qt::WA_Moved));
  } else if (event->type() == QEvent::Hide && windows_.contains(window) &&
             !owners_.contains(window)) {
    remember(*window);
  }
  return QObject::eventFilter(watched, event);
}

void WindowPlaces::place(QWidget& window, const QWidget* kin, const QRect& remembered,
                         bool whereItIs) {
  // The window's own frame is not known before it is first on the screen.
  const QMargins frame = ExpectedFrame(window, kin);
  const QList<QRect> areas = areasFor(kin ? *kin : window);
  QRect otherwise(QPoint(0, 0), window.size().grownBy(frame));
  if (whereItIs) {
    otherwise.moveTopLeft(window.frameGeometry().topLeft());
  } else if (kin && kin->isVisible()) {
    otherwise.moveCenter(kin->frameGeometry().center());
  } else if (!areas.isEmpty()) {
    otherwise.moveCenter(areas.front().center());
  }
  const QRect inner = Fit(remembered, otherwise, areas, frame.top()).marginsRemoved(frame);
  // A window never gets smaller than its controls need; where the screen is smaller still, its
  // title bar and top-left corner stay on it.
  window.setGeometry(QRect(inner.topLeft(), inner.size().expandedTo(window.minimumSizeHint())));
}

void WindowPlaces::remember(const QWidget& window) {
  if (settingsFile_.isEmpty()) return;
  QSettings settings(settingsFile_, QSettings::IniFormat);
  settings.setValue(KeyOf(window), window.frameGeometry());
}

void WindowPlaces::rememberOpen() {
  for (const QPointer<QWidget>& window : windows_) {
    if (window && window->isVisible()) remember(*window);
  }
}

void KeepOnScreen(QWidget& window) {
  // Lives and goes with the window.
  (new WindowPlaces(QString(), &window))->keepOnScreen(window);
}

}  // namespace vu1::gui
