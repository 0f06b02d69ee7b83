/*
 * Answers the external PC's two-letter commands from the unit's options. onExtPcCommand looks at
 * the first two bytes, answers through SimUnit::answer and logs one line. GR answers with the
 * whole result string, either the configured one or defaultExtResults, and its log line names at
 * most ten faulty addresses. A second letter that matches none of the four commands returns
 * kBroken.
 */
#include "sim/sim_extpc.h"

#include <cstdio>

namespace vu1::sim {
namespace {

constexpr std::size_t kResultCount = 999;

// The addresses whose code is not "A", for the log: "007 B, 042 D", at most ten.
std::string describeFaults(std::string_view codes) {
  std::string text;
  int listed = 0;
  int more = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 'A') continue;
    // After ten listed faults the rest are only counted. With 999 'B' codes the text ends "010 42
    // and 989 more".
    if (listed == 10) {
      ++more;
      continue;
    }
    char entry[16];
    // Addresses are the index plus one, padded to three digits, so index 6 gives "007 ". The %
    // 1000 keeps the number within three digits.
    std::snprintf(entry, sizeof entry, "%03zu ", (i + 1) % 1000);
    // The code is shown as hex, so 'B' appears as 42.
    text += (listed++ ? ", " : "") + std::string(entry) + hexBytes(codes.substr(i, 1));
  }
  if (more) text += " and " + std::to_string(more) + " more";
  return text.empty() ? "no faults" : "faults at " + text;
}

std::string answerResults(SimUnit& unit) {
  const std::string codes = extResultsOf(unit.options());
  // When silent, answer's own wording is all the log gets, and the count and fault list are left
  // out.
  if (unit.options().silent) return unit.answer(codes, "");
  unit.answer(codes, "");
  return "answered " + std::to_string(codes.size()) + " result codes, " + describeFaults(codes);
}

}  // namespace

std::string defaultExtResults() {
  // Each address is stored at its number minus one, so address 7 is codes[6].
  std::string codes(kResultCount, 'A');
  codes[7 - 1] = 'B';    // lamp fault
  codes[42 - 1] = 'D';   // charging fault
  codes[128 - 1] = 'F';  // no switch-over to emergency
  codes[500 - 1] = 'I';  // address not in use
  codes[999 - 1] = 'N';  // load fault
  return codes;
}

std::string extResultsOf(const SimOptions& options) {
  return options.extResults.empty() ? defaultExtResults() : options.extResults;
}

FrameState onExtPcCommand(SimUnit& unit, std::string_view frame) {
  // A single letter cannot be told apart from the others yet, so the frame waits for its second
  // byte.
  if (frame.size() < 2) return FrameState::kIncomplete;
  const SimOptions& o = unit.options();
  std::string words;
  const std::string_view command = frame.substr(0, 2);
  if (command == "CE") {
    words = "external PC connect, " +
            unit.answer(o.extConnect, o.extConnect == "u" ? "connected" : "not connected");
  } else if (command == "GS") {
    words = "external PC get status, " +
            unit.answer(o.extStatus, o.extStatus == "0" ? "ready" : "busy");
  } else if (command == "SC") {
    words = "external PC start check, " +
            unit.answer(o.extCheck, o.extCheck == "0" ? "check started" : "error");
  } else if (command == "GR") {
    words = "external PC get result, " + answerResults(unit);
  } else {
    return FrameState::kBroken;
  }
  unit.log("received " + hexBytes(command) + ": " + words);
  return FrameState::kDone;
}

}  // namespace vu1::sim
