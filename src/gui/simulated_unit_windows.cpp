// Windows has no pseudo-terminal for the simulated unit inside the tool; the stand-alone one
// serves the line over TCP on loopback instead.

#include "gui/simulated_unit.h"

namespace vu1::gui {

std::unique_ptr<SimulatedUnit> SimulatedUnit::start(Log& /*log*/, std::string* error,
                                                    int* exitCode) {
  *error =
      "--simulate is not available on Windows: start the simulated unit with "
      "\"vu1-sim --listen 127.0.0.1:2217\" and the tool with "
      "\"vu1tool --port COM1=tcp://127.0.0.1:2217\"";
  *exitCode = 2;
  return nullptr;
}

}  // namespace vu1::gui
