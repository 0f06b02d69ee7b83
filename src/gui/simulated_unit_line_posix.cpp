// The simulated unit inside the tool on a POSIX pseudo-terminal.

#include <utility>

#include "gui/simulated_unit_line.h"
#include "sim/pty_simulator.h"

namespace vu1::gui {

SimulatedLine StartSimulatedLine(const sim::SimOptions& options, sim::SimLogFn log,
                                 std::string* error) {
  std::unique_ptr<sim::PtySimulator> unit =
      sim::PtySimulator::start(options, std::move(log), error);
  if (!unit) return {};
  std::string device = unit->devicePath();
  return {std::move(unit), std::move(device)};
}

}  // namespace vu1::gui
