#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace vu1::gui {

// Where the windows of their own ("Übersicht", the external PC window, the monitor) open, and
// what is remembered of them. The first time in a run a window is shown it takes the size and
// place the settings file remembers from an earlier run, as long as that place still lies on a
// screen (a screen unplugged since would hide the window); otherwise it opens centred over the
// window it belongs to, within that window's screen. Its size and place are written to the
// settings file whenever it is hidden or closed, and by rememberOpen() when the program ends.
class WindowPlaces : public QObject {
 public:
  // settingsFile is the program's settings file (group "windows", one key per window's
  // objectName); empty remembers nothing and every window opens over its owner.
  explicit WindowPlaces(QString settingsFile, QObject* parent = nullptr);

  void setSettingsFile(const QString& path) { settingsFile_ = path; }

  // Looks after window, which belongs to owner. Both are windows with an objectName; owner
  // must outlive window's first show.
  void manage(QWidget& window, QWidget& owner);
  // Remembers every looked-after window that is open now (at the end of the program).
  void rememberOpen();

  // The top-left corner that centres a window whose frame has size over owner (its frame on
  // the screen), kept within available (the owner's screen) where the window fits.
  static QPoint CentredOver(const QRect& owner, const QSize& size, const QRect& available);
  // True when the middle of the top edge of place (a window's frame) lies on a screen, so the
  // operator can reach the window's title bar.
  static bool OnAScreen(const QRect& place);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place(QWidget& window);
  void remember(const QWidget& window);

  QString settingsFile_;
  QHash<QWidget*, QPointer<QWidget>> owners_;  // looked-after windows not yet placed this run
  QList<QPointer<QWidget>> windows_;
};

}  // namespace vu1::gui
