/*
 * Moves a fake clock forward to each due timer in turn and runs it, then sets the clock to the
 * requested end.
 */
#include "support/advance_time.h"

#include "events/form1_events.h"

namespace vu1::test {

void AdvanceTime(Tool& tool, FakeClock& clock, int64_t ms) {
  const int64_t end = clock.monotonicMs() + ms;
  for (auto due = tool.timers.nextDue(); due && *due <= end; due = tool.timers.nextDue()) {
    if (*due > clock.monotonicMs()) clock.setMs(*due);
    RunDueTimers(tool);
  }
  clock.setMs(end);
}

}  // namespace vu1::test
