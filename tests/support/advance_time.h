#pragma once

#include <cstdint>

#include "app/tool.h"
#include "support/fakes.h"

namespace vu1::test {

// Lets ms milliseconds pass on clock, the fake clock tool runs on: every timer that falls due
// meanwhile fires at its due time, in order, and the clock ends ms later than it began.
void AdvanceTime(Tool& tool, FakeClock& clock, int64_t ms);

}  // namespace vu1::test
