#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "sim/sim_options.h"

namespace vu1::sim {

// The simulated unit on the far end of a new pseudo-terminal, run by a thread of its own.
// The tool opens devicePath() like any serial device. Every member may be called from any
// thread; the destructor stops the thread and closes the pseudo-terminal.
class PtySimulator {
 public:
  virtual ~PtySimulator() = default;

  // Starts a unit; nullptr with *error set when no pseudo-terminal could be made.
  static std::unique_ptr<PtySimulator> start(const SimOptions& options, SimLogFn log,
                                             std::string* error);

  // The device the tool opens, e.g. /dev/pts/5.
  virtual const std::string& devicePath() const = 0;
  // The unit prints a report: lines of Windows-1252 text, each ended by CR LF as sent.
  virtual void print(std::string report) = 0;
  // The unit prints its built-in sample report.
  virtual void printSample() = 0;
  // The unit hangs up: its end of the line is closed for good.
  virtual void hangUp() = 0;
  // The unit hangs up once it has sent bytes more bytes (0: at once, as hangUp). The bytes
  // before the hang-up reach the tool's end of the line; those after it are never sent.
  virtual void hangUpAfter(std::size_t bytes) = 0;
};

}  // namespace vu1::sim
