#pragma once

#include <QString>
#include <memory>
#include <string>

class QMainWindow;

namespace vu1 {
class Log;
}

namespace vu1::gui {

// The simulated unit that `vu1tool --simulate` runs in the tool's own process, on a line of its
// own that COM1 is mapped to. Which line that is differs per system: a POSIX pseudo-terminal
// (simulated_unit.cpp); Windows has none (simulated_unit_windows.cpp).
class SimulatedUnit {
 public:
  virtual ~SimulatedUnit() = default;

  // Starts the unit, paced like the real line, its messages going to log with the prefix "sim: ".
  // Null when it does not run, with *error the sentence for the operator (English, without the
  // program's name) and *exitCode the program's exit code: 1 when it failed to start, 2 when this
  // system has no simulated unit inside the tool. Called once, before the window is built.
  static std::unique_ptr<SimulatedUnit> start(Log& log, std::string* error, int* exitCode);

  // The device COM1 is mapped to so that the start-up search finds the unit.
  virtual QString device() const = 0;

  // Adds the unit's own menu to window: the operator makes it print or hang up. window and the
  // unit live until the event loop has ended.
  virtual void addMenu(QMainWindow& window) = 0;
};

}  // namespace vu1::gui
