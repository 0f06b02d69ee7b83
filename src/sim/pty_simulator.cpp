#include "sim/pty_simulator.h"

namespace vu1::sim {

// Replaced by the pseudo-terminal transport.
std::unique_ptr<PtySimulator> PtySimulator::start(const SimOptions&, SimLogFn, std::string* error) {
  if (error) *error = "the simulated unit is not built yet";
  return nullptr;
}

}  // namespace vu1::sim
