#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_testbook.h"

namespace vu1::sim {

// How the simulated unit behaves. The unit (sim_unit.h) answers by them; paced and hangUpAfter
// are the line's, carried out by whatever transport the unit runs on (pty_simulator.h).
struct SimOptions {
  bool tq2 = false;     // answer the connect request as a TQ-2 (code 1) instead of a VU1 (code 9)
  bool silent = false;  // answer nothing at all
  bool paced = true;    // the line at its real rate of 9600 8N1 (about 1.04 ms a byte), both ways
  // The unit's location texts, one per address 1 to 999; anything but 999 texts means
  // "Keine Ortsangabe" everywhere.
  std::vector<std::string> locationTexts{};
  TestBook testBook = defaultTestBook();  // oldest entry first (sim_testbook.h)
  int testBookOffer = 0;  // the entry offered in reply to the request; 0: the newest
  // The unit hangs up once it has sent this many bytes (0: never). The line is pulled in the
  // middle of a transfer: what was sent before is on the wire, nothing after it.
  std::size_t hangUpAfter = 0;

  // Answers to the external PC commands, sent as they stand.
  std::string extConnect = "u";  // to "CE": "u" is connected, anything else is not
  std::string extStatus = "0";   // to "GS": "0" is ready, another number busy
  std::string extCheck = "0";    // to "SC": "0" is check started, another number an error number
  std::string extResults{};      // to "GR": the result codes; empty: defaultExtResults()
};

// Receives one readable log line of the simulated unit (what it got, what it answered).
using SimLogFn = std::function<void(std::string_view)>;

}  // namespace vu1::sim
