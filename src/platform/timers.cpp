/*
 * Keeps each timer's due time in the clock's monotonic milliseconds; the setters re-arm, and
 * nextDue and takeDue scan every entry for the earliest running one.
 */
#include "platform/timers.h"

namespace vu1 {

void Timers::setInterval(TimerId id, int ms) {
  Entry& e = at(id);
  // A negative interval is clamped to 0, which leaves the timer enabled but never due.
  e.interval = ms < 0 ? 0 : ms;
  if (e.enabled) e.due = clock_.monotonicMs() + e.interval;
}

void Timers::setEnabled(TimerId id, bool on) {
  Entry& e = at(id);
  if (on && !e.enabled) e.due = clock_.monotonicMs() + e.interval;
  e.enabled = on;
}

std::optional<int64_t> Timers::nextDue() const {
  std::optional<int64_t> next;
  for (const Entry& e : entries_) {
    if (running(e) && (!next || e.due < *next)) next = e.due;
  }
  return next;
}

std::optional<TimerId> Timers::takeDue() {
  const int64_t now = clock_.monotonicMs();
  int best = -1;
  for (int i = 0; i < kTimerCount; ++i) {
    const Entry& e = entries_[i];
    // The strict < keeps the lowest index when two timers share a due time.
    if (running(e) && e.due <= now && (best < 0 || e.due < entries_[best].due)) best = i;
  }
  if (best < 0) return std::nullopt;
  // The next due time counts from now rather than from the old due time, so late polling yields
  // one firing, not a burst.
  entries_[best].due = now + entries_[best].interval;
  return static_cast<TimerId>(best);
}

}  // namespace vu1
