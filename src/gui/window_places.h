#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

namespace vu1::gui {

// Where the windows open, and what is remembered of the windows of their own ("Übersicht", the
// external PC window, the monitor, "Betriebsbuch"). Every window it looks after opens fully
// inside the available area of a screen (without the task bar), shrunk to it where it is
// larger, at any scale. A window of its own takes, the first time in a run it is shown, the
// size and place the settings file remembers from an earlier run as long as its title bar
// still lies on a screen (a screen unplugged since, or a scale changed since, would hide it);
// otherwise it opens centred over the window it belongs to. Its size and place are written to
// the settings file whenever it is hidden or closed, and by rememberOpen() when the program
// ends. Every window is placed by Fit().
class WindowPlaces : public QObject {
 public:
  // settingsFile is the program's settings file (group "windows", one key per window's
  // objectName); empty remembers nothing and every window opens over its owner.
  explicit WindowPlaces(QString settingsFile, QObject* parent = nullptr);

  void setSettingsFile(const QString& path) { settingsFile_ = path; }
  // The screens' available areas to place the windows in, the first the one to fall back on,
  // instead of the real screens' (a test's screen of another size or scale); empty uses the
  // real screens again.
  void setAreas(QList<QRect> areas) { areas_ = std::move(areas); }

  // Looks after window, a window of its own that belongs to owner. Both are windows with an
  // objectName; owner must outlive window's first show.
  void manage(QWidget& window, QWidget& owner);
  // Keeps window fully on a screen at every show: where it would open (centred over the window
  // it belongs to for a dialog, in the middle of its screen for a window that nobody placed),
  // shrunk and moved into the screen as far as needed. Nothing of it is remembered.
  void keepOnScreen(QWidget& window);
  // Remembers every looked-after window that is open now (at the end of the program).
  void rememberOpen();

  // The frame (title bar and border included) a window opens in. remembered is where the
  // window was last, invalid when nothing is remembered; it is taken when the middle of its
  // title bar (titleBar pixels high) lies in one of areas, else the window keeps only its
  // remembered size, centred where otherwise is. The place is then shrunk to the area that holds
  // the middle of its title bar (or its centre, else the first area) and moved into it as little
  // as needed.
  // areas are the screens' available areas, the one to fall back on first; with none the
  // place is taken as it is.
  static QRect Fit(const QRect& remembered, const QRect& otherwise, const QList<QRect>& areas,
                   int titleBar);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Places window, which belongs to kin (nullptr for none): at remembered when that is on a
  // screen, else where it stands (whereItIs) or centred over kin or its screen; see Fit().
  void place(QWidget& window, const QWidget* kin, const QRect& remembered, bool whereItIs);
  void remember(const QWidget& window);
  // The available areas of the screens, that of window's screen first.
  QList<QRect> areasFor(const QWidget& window) const;

  QString settingsFile_;
  QList<QRect> areas_;
  QHash<QWidget*, QPointer<QWidget>> owners_;  // looked-after windows not yet placed this run
  QList<QPointer<QWidget>> windows_;
  QSet<QWidget*> kept_;  // windows kept on a screen at every show
};

// Keeps window (a dialog with a size of its own) fully on a screen at every show, as
// WindowPlaces::keepOnScreen() does, for as long as window lives.
void KeepOnScreen(QWidget& window);

}  // namespace vu1::gui
