#pragma once

#include <cstddef>
#include <string>

namespace vu1::sim {

// The simulated unit on a line of some transport (a pseudo-terminal, a TCP connection), run by a
// thread of its own. Every member may be called from any thread; the destructor stops the thread
// and closes the line.
class UnitLine {
 public:
  virtual ~UnitLine() = default;

  // The unit prints a report: lines of Windows-1252 text, each ended by CR LF as sent.
  virtual void print(std::string report) = 0;
  // The unit prints its built-in sample report.
  virtual void printSample() = 0;
  // The unit hangs up: the tool's end of the line sees it end.
  virtual void hangUp() = 0;
  // The unit hangs up once it has sent bytes more bytes (0: at once, as hangUp). The bytes
  // before the hang-up reach the tool's end of the line; those after it are never sent.
  virtual void hangUpAfter(std::size_t bytes) = 0;
};

}  // namespace vu1::sim
