#include "host/shell.h"

#include <algorithm>
#include <string>

#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "host/qt_serial_link.h"
#include "host/qt_text.h"
#include "link/commands.h"
#include "link/port_search.h"
#include "texts/location_transfer.h"

namespace vu1::host {

Shell::Shell(Tool& tool, QtSerialLink* link, QObject* parent)
    : QObject(parent), tool_(tool), link_(link), loggedStatus_(tool.form1.lblStatus) {
  timer_.setSingleShot(true);
  // A coarse timer may fire early; the core would then find nothing due and ask again.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { deliver(RunDueTimers); });
  if (link_) {
    connect(link_, &QtSerialLink::received, this, &Shell::receive);
    connect(this, &Shell::holdInput, link_, &QtSerialLink::holdInput);
    connect(link_, &QtSerialLink::lost, this, [this](const QString& reason) {
      deliver([reason = ToWin1252(reason)](Tool& t) { LinkLost(t, reason); });
    });
    connect(link_, &QtSerialLink::openEnded, this, [this](const Status& s) {
      // An opening given up before this input runs (another port chosen, the window closed)
      // has nothing to go on with.
      deliver([this, s, opening = link_->openings()](Tool& t) {
        if (link_->openings() == opening) PortOpenEnded(t, s);
      });
    });
  }
  armTimer();
}

void Shell::deliver(Input input) {
  queue_.push_back(Waiting{std::move(input), {}});
  if (!busy_) runWaiting();
}

void Shell::receive(const QByteArray& chunk) {
  if (chunk.isEmpty()) return;
  // Chunks that wait side by side are one input: a long dialog then costs their bytes, not a
  // queue entry per readyRead.
  if (!queue_.empty() && !queue_.back().input) {
    queue_.back().received += chunk;
  } else {
    queue_.push_back(Waiting{{}, chunk});
  }
  heldBytes_ += size_t(chunk.size());
  if (!busy_) {
    runWaiting();
  } else if (heldBytes_ >= heldLimit_ && !holding_) {
    holding_ = true;
    emit holdInput(true);
  }
}

void Shell::runWaiting() {
  busy_ = true;
  for (;;) {
    while (!queue_.empty()) {
      Waiting next = std::move(queue_.front());
      queue_.pop_front();
      if (next.input) {
        next.input(tool_);
      } else {
        heldBytes_ -= size_t(next.received.size());
        ReceiveChunk(tool_,
                     std::string_view(next.received.constData(), size_t(next.received.size())));
      }
      flushPort();
      // Whatever ended a download's job (a lost line, the no-answer bound) leaves its fresh
      // file closed, so the data folder is free again.
      SettleLocationDownload(tool_);
    }
    if (!holding_) break;
    // Everything held is done: what the source kept meanwhile comes next, before the inputs
    // that follow this run.
    holding_ = false;
    emit holdInput(false);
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
