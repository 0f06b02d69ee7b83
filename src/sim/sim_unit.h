#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_options.h"

namespace vu1::sim {

class SimUnit;

// What an exchange handler makes of the bytes of its frame collected so far.
enum class FrameState {
  kIncomplete,  // a valid beginning: hand me the next byte too
  kDone,        // the frame is complete and handled (a frame with bad content included)
  kBroken,      // these bytes cannot be a frame of mine: the unit drops them and resynchronises
};

// Handles one exchange. `frame` holds every byte of the frame so far, frame[0] being the lead byte
// that selected the handler; it is called again after each further byte until it returns kDone or
// kBroken. It may answer and log at any call, through the unit. It must keep no pointer to `frame`.
using ExchangeHandler = FrameState (*)(SimUnit& unit, std::string_view frame);

// One row of the table of exchanges: the byte that starts it and who handles it.
struct Exchange {
  unsigned char lead;
  ExchangeHandler handler;
};

// The unit's side of the serial line as a plain state machine, without any I/O of its own: it takes
// the bytes the tool writes, in chunks of any size, and collects the bytes the unit sends
// (takeOutput) and readable log lines (the log function, called synchronously).
//
// Framing: a byte that starts no exchange in the table is logged as unknown and ignored. Otherwise
// its handler decides, byte by byte, when the frame is complete. A frame its handler calls broken
// is dropped from its lead byte up to the next byte that can start an exchange; the bytes from
// there on are examined afresh, so a command that follows a truncated frame is still recognised.
// A frame left incomplete is dropped the same way when the line falls quiet (lineQuiet).
//
// Not thread-safe: one thread drives it (PtySimulator's, or a test's).
class SimUnit {
 public:
  // `exchanges` must outlive the unit; the default is the unit's full table (sim_exchanges.h).
  SimUnit(SimOptions options, SimLogFn log);
  SimUnit(SimOptions options, SimLogFn log, std::span<const Exchange> exchanges);

  // Takes bytes the tool wrote, in order; any chunking gives the same result.
  void receive(std::string_view bytes);
  // The line has been quiet for a while: a frame still incomplete is abandoned (see above).
  void lineQuiet();
  // True while a frame has begun and is not complete; the transport then calls lineQuiet after a
  // quiet spell.
  bool frameOpen() const { return !frame_.empty(); }

  // The unit prints `report` on its printer port: the bytes are sent as they are, even when
  // silent (printing answers nothing). `what` names it in the log ("sample report").
  void print(std::string_view report, std::string_view what);

  // Returns the bytes the unit has sent since the last call, in order, and forgets them.
  std::string takeOutput();

  // For handlers: the unit's behaviour, a log line, and an answer. answer() queues `bytes` unless
  // the unit is silent and returns the words for the log, "answered 09 (VU1 connected)" or
  // "not answered (silent)"; `meaning` says what the answer tells the tool.
  const SimOptions& options() const { return options_; }
  void log(std::string_view line);
  std::string answer(std::string_view bytes, std::string_view meaning);
  // As answer(), for a long answer: the log words name it by `summary` instead of its bytes.
  std::string answerInShort(std::string_view bytes, std::string_view summary);

  // The unit's location texts, one per address from 1 (index 0) to 999.
  std::vector<std::string>& locationTexts() { return locationTexts_; }

 private:
  ExchangeHandler handlerFor(unsigned char byte) const;
  void drain();
  void feed(char byte);
  void dropFrame(std::string_view why);

  SimOptions options_;
  SimLogFn log_;
  std::span<const Exchange> exchanges_;
  std::string frame_;                  // the frame being collected
  ExchangeHandler handler_ = nullptr;  // its handler, while frame_ is not empty
  std::string input_;                  // bytes still to examine within one receive/lineQuiet call
  std::size_t next_ = 0;               // the next byte of input_ to examine
  std::string output_;
  std::vector<std::string> locationTexts_;
};

// Bytes as upper-case hex pairs separated by blanks, "03 25 0E", for log lines.
std::string hexBytes(std::string_view bytes);

}  // namespace vu1::sim
