// The simulated unit inside the tool on Windows, which has no pseudo-terminal: the unit listens on
// a free TCP port of the loopback address, as a serial device server would serve its line, and
// COM1 is mapped there.

#include <utility>

#include "gui/simulated_unit_line.h"
#include "sim/tcp_simulator.h"

namespace vu1::gui {

SimulatedLine StartSimulatedLine(const sim::SimOptions& options, sim::SimLogFn log,
                                 std::string* error) {
  std::unique_ptr<sim::TcpSimulator> unit = sim::TcpSimulator::start(
      options, {.host = "127.0.0.1", .port = 0, .rfc2217 = false}, std::move(log), error);
  if (!unit) return {};
  std::string device = "tcp://" + unit->address();
  return {std::move(unit), std::move(device)};
}

}  // namespace vu1::gui
