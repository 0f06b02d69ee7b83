#include "host/shell.h"

#include <algorithm>
#include <string>

#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "host/qt_serial_link.h"
#include "host/qt_text.h"
#include "link/commands.h"

namespace vu1::host {

Shell::Shell(Tool& tool, QtSerialLink* link, QObject* parent)
    : QObject(parent), tool_(tool), link_(link), loggedStatus_(tool.form1.lblStatus) {
  timer_.setSingleShot(true);
  // A coarse timer may fire early; the core would then find nothing due and ask again.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { deliver(RunDueTimers); });
  if (link_) {
    connect(link_, &QtSerialLink::received, this, [this](const QByteArray& chunk) {
      deliver([chunk](Tool& t) {
        ReceiveChunk(t, std::string_view(chunk.constData(), size_t(chunk.size())));
      });
    });
    connect(link_, &QtSerialLink::lost, this, [this](const QString& reason) {
      deliver([reason = ToWin1252(reason)](Tool& t) { PortLost(t, reason); });
    });
  }
  armTimer();
}

void Shell::deliver(Input input) {
  queue_.push_back(std::move(input));
  if (busy_) return;
  busy_ = true;
  while (!queue_.empty()) {
    Input next = std::move(queue_.front());
    queue_.pop_front();
    next(tool_);
    flushPort();
  }
  busy_ = false;
  logStatus();
  armTimer();
  emit changed();
}

void Shell::logStatus() {
  const std::string& now = tool_.form1.lblStatus;
  if (now == loggedStatus_) return;
  loggedStatus_ = now;
  tool_.log.line("status: " + now);
}

void Shell::flushPort() {
  if (link_) link_->flush();
}

void Shell::armTimer() {
  const std::optional<int64_t> due = tool_.timers.nextDue();
  if (!due) {
    timer_.stop();
    return;
  }
  const int64_t wait = std::max<int64_t>(0, *due - tool_.clock.monotonicMs());
  timer_.start(int(std::min<int64_t>(wait, INT32_MAX)));
}

}  // namespace vu1::host
