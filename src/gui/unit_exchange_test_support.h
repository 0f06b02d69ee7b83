#pragma once

// For the tests of the Qt shell that talk to the simulated unit in-process (used only by
// *_test.cpp files).

#include <string>

#include "events/dispatcher.h"
#include "host/shell.h"
#include "sim/sim_unit.h"
#include "support/fakes.h"

namespace vu1::gui::test {

// Carries the bytes between the tool (through its port and shell) and the simulated unit until
// both are quiet.
inline void ExchangeWithUnit(vu1::test::FakeSerialPort& port, sim::SimUnit& unit,
                             host::Shell& shell) {
  for (;;) {
    const std::string toUnit = port.takeWritten();
    if (!toUnit.empty()) unit.receive(toUnit);
    const std::string toTool = unit.takeOutput();
    if (toUnit.empty() && toTool.empty()) return;
    if (!toTool.empty()) shell.deliver([toTool](Tool& t) { ReceiveChunk(t, toTool); });
  }
}

}  // namespace vu1::gui::test
