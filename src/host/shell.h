#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "app/tool.h"

namespace vu1::host {

class QtSerialLink;

// The glue between Qt and the core. Every input (a received chunk, a lost port, a click, a menu
// choice, a key, a due timer) is one call into the core through deliver() or receive(). The core
// is never re-entered: an input that arrives while another runs (a handler sits in a modal
// dialog, whose nested event loop keeps Qt going) is queued and run after it, in arrival order.
// Received bytes that wait are merged and held up to a bound; beyond it the source is asked to
// keep the rest (holdInput), so a long dialog over a busy line costs bounded memory and every
// byte kept is handled, in line order, before anything that comes after the dialog. After the
// inputs the shell sends what they wrote, arms its one timer for the core's next due timer and
// emits changed() so the window draws what changed.
class Shell : public QObject {
  Q_OBJECT

 public:
  using Input = std::function<void(Tool&)>;

  // Received bytes held while an input runs, at most (and one chunk more): at 960 bytes a second
  // more than an hour of the line.
  static constexpr size_t kHeldInputBytes = size_t(4) << 20;

  // link, when given, is the tool's port: its chunks and its loss become inputs, it is flushed
  // after each input, and it keeps what arrives while the shell holds too much. tool (and link)
  // must outlive the shell.
  Shell(Tool& tool, QtSerialLink* link, QObject* parent = nullptr);

  // Runs input now, or after the running one when called from inside a handler.
  void deliver(Input input);
  // Received bytes, in line order: handed to the core now, or held after the inputs already
  // waiting. A source that is told holdInput(true) keeps further bytes until holdInput(false).
  void receive(const QByteArray& chunk);
  // True while an input runs.
  bool busy() const { return busy_; }
  // Received bytes waiting for the running input to end.
  size_t heldBytes() const { return heldBytes_; }
  // The bound of the held bytes; tests make it small. Must not be 0.
  void setHeldInputLimit(size_t bytes) { heldLimit_ = bytes; }

  Tool& tool() { return tool_; }
  // The tool's port, when the shell was given one.
  QtSerialLink* link() const { return link_; }
  // The timer that stands for the core's timers (tests look at it).
  const QTimer& timer() const { return timer_; }

 signals:
  // The inputs delivered so far have run; the window draws what changed.
  void changed();
  // hold true: the held bytes reached their bound; the source keeps what it receives from now
  // on. hold false: everything held has been handled; the source hands over what it kept, at
  // once (through receive(), from inside this signal), so that it comes before later inputs.
  void holdInput(bool hold);

 private:
  // Writes the status line to the log when the inputs changed it, so that a run can be followed
  // (and checked) from its log.
  void logStatus();
  void flushPort();
  void armTimer();

  Tool& tool_;
  QtSerialLink* link_;
  QTimer timer_;
  // One waiting input: a handler call, or received bytes (input empty) merged with the received
  // bytes that came right before them.
  struct Waiting {
    Input input;
    QByteArray received;
  };
  // Runs the waiting inputs; resumes a held source whenever they are all done.
  void runWaiting();

  std::deque<Waiting> queue_;
  size_t heldBytes_ = 0;
  size_t heldLimit_ = kHeldInputBytes;
  bool holding_ = false;  // the source was told to keep what it receives
  bool busy_ = false;
  std::string loggedStatus_;
};

}  // namespace vu1::host
