#pragma once

#include <memory>
#include <string>

#include "sim/sim_options.h"
#include "sim/unit_line.h"

namespace vu1::sim {

// The simulated unit on the far end of a new pseudo-terminal. The tool opens devicePath() like
// any serial device. A hang-up closes the pseudo-terminal for good.
class PtySimulator : public UnitLine {
 public:
  // Starts a unit; nullptr with *error set when no pseudo-terminal could be made.
  static std::unique_ptr<PtySimulator> start(const SimOptions& options, SimLogFn log,
                                             std::string* error);

  // The device the tool opens, e.g. /dev/pts/5.
  virtual const std::string& devicePath() const = 0;
};

}  // namespace vu1::sim
