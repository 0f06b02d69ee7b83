#pragma once

#include <memory>
#include <string>

#include "sim/sim_options.h"
#include "sim/unit_line.h"

namespace vu1::gui {

// The simulated unit of `vu1tool --simulate` on its line, and the device COM1 is mapped to.
struct SimulatedLine {
  std::unique_ptr<sim::UnitLine> unit;  // null when it did not start
  std::string device;
};

// Starts the unit on this system's line for it: a pseudo-terminal (its device path) on POSIX
// systems (simulated_unit_line_posix.cpp), a TCP server on a free loopback port
// ("tcp://127.0.0.1:PORT") on Windows (simulated_unit_line_windows.cpp). On failure the unit is
// null and *error says why.
SimulatedLine StartSimulatedLine(const sim::SimOptions& options, sim::SimLogFn log,
                                 std::string* error);

}  // namespace vu1::gui
