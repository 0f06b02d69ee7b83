#include "gui/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

namespace vu1::gui {

namespace {

bool IsEscape(const QEvent& event) {
  return static_cast<const QKeyEvent&>(event).matches(QKeySequence::Cancel);
}

// Follows each Escape through the program: whether a list (a window of its own: a drop-down's,
// a completer's, a calendar, a menu) was open when it was pressed. Qt announces a key to the
// control it goes to (as a shortcut override) before it delivers it; a drop-down closes on that
// announcement already, and the key itself then goes on to the window beneath it.
class EscapeWatch : public QObject {
 public:
  // The one watch of the program, made with the first window that closes on Escape.
  static const EscapeWatch& get() {
    static QPointer<EscapeWatch> watch;
    if (!watch) watch = new EscapeWatch(*QCoreApplication::instance());
    return *watch;
  }
  // The Escape being pressed now was pressed while a list was open.
  bool listHadIt() const { return listOpen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride && IsEscape(*event)) {
      // Announced to each control on the way up, and a list may close at the first of them:
      // once one found a list open, this Escape was the list's.
      const auto pressed =
          static_cast<unsigned long long>(static_cast<QKeyEvent*>(event)->timestamp());
      if (pressed != pressed_) listOpen_ = false;
      pressed_ = pressed;
      listOpen_ = listOpen_ || QApplication::activePopupWidget() != nullptr;
    } else if (event->type() == QEvent::KeyRelease && IsEscape(*event)) {
      listOpen_ = false;  // the key is over
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  explicit EscapeWatch(QCoreApplication& app) : QObject(&app) { app.installEventFilter(this); }

  bool listOpen_ = false;
  unsigned long long pressed_ = 0;  // when the Escape announced last was pressed
};

// Closes its window on an Escape that none of the window's controls took, unless a list had it
// (see EscapeWatch): that Escape closed the list.
class EscapeCloses : public QObject {
 public:
  explicit EscapeCloses(QWidget& window)
      : QObject(&window), window_(window), watch_(EscapeWatch::get()) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_ || event->type() != QEvent::KeyPress || !IsEscape(*event)) {
      return false;
    }
    if (!watch_.listHadIt()) window_.close();
    return true;
  }

 private:
  QWidget& window_;
  const EscapeWatch& watch_;
};

}  // namespace

QGroupBox* Frame(const char* name, const QString& caption) {
  return Captioned(new QGroupBox(caption), name, caption);
}

QPushButton* Button(const char* name, const QString& caption) {
  return Captioned(new QPushButton(caption), name, WithoutMnemonic(caption));
}

QLabel* Label(const char* name, const QString& text) {
  QLabel* label = Named(new QLabel(text), name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* WrappingLabel(const char* name, const QString& text) {
  QLabel* label = Label(name, text);
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

void CloseOnEscape(QWidget& window) { new EscapeCloses(window); }

bool SwitchTab(QTabWidget& tabs, const QKeyEvent& key) {
  if (!(key.modifiers() & Qt::ControlModifier) || tabs.count() < 2) return false;
  const bool back = key.key() == Qt::Key_Backtab ||
                    (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier));
  if (!back && key.key() != Qt::Key_Tab) return false;
  tabs.setCurrentIndex((tabs.currentIndex() + (back ? tabs.count() - 1 : 1)) % tabs.count());
  return true;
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
