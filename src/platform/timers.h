#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace vu1 {

// The timers of the main window, named as the controls are, and the tool's own bound on the
// unit's silence while a job waits for it (NoAnswer).
enum class TimerId { TimeOut, Timer2, Timer3, Timer5, Timer6, NoAnswer };
inline constexpr int kTimerCount = 6;

// Timer controls on a Clock: each has an interval in milliseconds and an enabled flag; while
// enabled with an interval above 0 it falls due once per interval. Setting the interval of an
// enabled timer restarts its count, enabling a disabled one starts it, enabling an enabled one
// changes nothing. Nothing here calls a handler: the caller asks takeDue() and runs the handler.
class Timers {
 public:
  explicit Timers(const Clock& clock) : clock_(clock) {}

  void setInterval(TimerId id, int ms);
  void setEnabled(TimerId id, bool on);
  int interval(TimerId id) const { return at(id).interval; }
  bool enabled(TimerId id) const { return at(id).enabled; }

  // Monotonic time at which the next timer falls due; empty when none will.
  std::optional<int64_t> nextDue() const;
  // The timer due now (the earliest when several are), re-armed one interval from now;
  // empty when none is due.
  std::optional<TimerId> takeDue();

 private:
  struct Entry {
    int interval = 0;
    bool enabled = false;
    int64_t due = 0;
  };
  Entry& at(TimerId id) { return entries_[static_cast<int>(id)]; }
  const Entry& at(TimerId id) const { return entries_[static_cast<int>(id)]; }
  static bool running(const Entry& e) { return e.enabled && e.interval > 0; }

  const Clock& clock_;
  std::array<Entry, kTimerCount> entries_{};
};

}  // namespace vu1
