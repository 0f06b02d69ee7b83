#pragma once

// vu1-sim on a pseudo-terminal (POSIX only: sim_console.h's kHasPseudoTerminals).

#include <functional>
#include <string>

#include "sim/sim_options.h"
#include "sim/unit_line.h"

namespace vu1::sim {

// Starts the unit on a new pseudo-terminal, points the symbolic link `link` at it (a stale link is
// replaced, any other file is not), runs serve(unit) and then removes the link while it still
// points at this unit's device. Returns the exit status: 0, or 1 after a line on stderr when the
// pseudo-terminal or the link cannot be made. `log` receives the unit's log lines.
int runOnPseudoTerminal(const SimOptions& options, const std::string& link, SimLogFn log,
                        const std::string& commandHelp,
                        const std::function<void(UnitLine&)>& serve);

}  // namespace vu1::sim
