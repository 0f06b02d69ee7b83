#pragma once

#include <string>
#include <string_view>

#include "sim/sim_unit.h"

namespace vu1::sim {

// The external PC commands, two letters each, answered from SimOptions:
//   "CE" connect       extConnect ("u": connected)
//   "GS" get status    extStatus  ("0": ready, another number: busy)
//   "GR" get result    extResults (one result code per address 1 to 999; "A" is no fault)
//   "SC" start check   extCheck   ("0": check started, another number: error number)
// The handler of the lead bytes 'C', 'G' and 'S': a second byte that makes none of the four
// breaks the frame.
FrameState onExtPcCommand(SimUnit& unit, std::string_view frame);

// The result codes the unit reports unless told otherwise: "A" (no fault) for every address but
// five, which report a fault: 007 "B", 042 "D", 128 "F", 500 "I" and 999 "N".
std::string defaultExtResults();

// The result codes of options: its extResults, or the default ones when it has none.
std::string extResultsOf(const SimOptions& options);

}  // namespace vu1::sim
