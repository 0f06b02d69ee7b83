#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "app/tool.h"

namespace vu1::host {

class QtSerialLink;

// The glue between Qt and the core. Every input (a received chunk, a lost port, a click, a menu
// choice, a key, a due timer) is one call into the core through deliver(). The core is never
// re-entered: an input that arrives while another runs (a handler sits in a modal dialog, whose
// nested event loop keeps Qt going) is queued and run after it, in arrival order. After the
// inputs the shell sends what they wrote, arms its one timer for the core's next due timer and
// emits changed() so the window draws what changed.
class Shell : public QObject {
  Q_OBJECT

 public:
  using Input = std::function<void(Tool&)>;

  // link, when given, is the tool's port: its chunks and its loss become inputs, and it is
  // flushed after each input. tool (and link) must outlive the shell.
  Shell(Tool& tool, QtSerialLink* link, QObject* parent = nullptr);

  // Runs input now, or after the running one when called from inside a handler.
  void deliver(Input input);
  // True while an input runs.
  bool busy() const { return busy_; }

  Tool& tool() { return tool_; }
  // The timer that stands for the core's timers (tests look at it).
  const QTimer& timer() const { return timer_; }

 signals:
  // The inputs delivered so far have run; the window draws what changed.
  void changed();

 private:
  // Writes the status line to the log when the inputs changed it, so that a run can be followed
  // (and checked) from its log.
  void logStatus();
  void flushPort();
  void armTimer();

  Tool& tool_;
  QtSerialLink* link_;
  QTimer timer_;
  std::deque<Input> queue_;
  bool busy_ = false;
  std::string loggedStatus_;
};

}  // namespace vu1::host
