#pragma once

#include <cstdint>

namespace vu1 {

// The round-trip time of a network line, smoothed as TCP keeps its own (RFC 6298): the first
// sample sets the smoothed time to itself and the variation to half of it; every later one moves
// the variation a quarter and the smoothed time an eighth of the way towards it. The line feeds
// it the time its connection took to be made, then the time from a request to the first bytes
// of the answer.
//
// A local tunnel or VPN client makes the connection at once however far away the unit is, so the
// connection's time alone is not trusted: until an answer has been timed, the allowance is at
// least TCP's own first retransmission time-out (1 s).
class RoundTrip {
 public:
  // A bound on the allowance: a unit that once took long over an answer (or a server that
  // stalled) must not stretch every later wait without end.
  static constexpr int64_t kMaxAllowanceMs = 5000;
  static constexpr int64_t kFirstAllowanceMs = 1000;

  // The time the connection took to be made.
  void connected(int64_t ms) { take(ms); }
  // The time from a request to the first bytes of its answer.
  void sample(int64_t ms) {
    if (take(ms)) answered_ = true;
  }
  bool known() const { return known_; }
  int64_t smoothedMs() const { return smoothed8_ / 8; }
  int64_t variationMs() const { return variation4_ / 4; }
  // What a wait for the unit's answer adds on this line: the smoothed round trip and four times
  // its variation (TCP's retransmission time-out without its one-second floor), at least
  // kFirstAllowanceMs before an answer was timed, at most kMaxAllowanceMs; 0 before anything
  // was measured.
  int64_t allowanceMs() const;
  void reset() { *this = RoundTrip(); }

 private:
  // Moves the estimate by one measured round trip; false for a negative one (a clock that went
  // back), which is ignored.
  bool take(int64_t ms);

  bool answered_ = false;
  // Eight times the smoothed time and four times the variation, so that the small steps of a
  // steady line are not lost to rounding (as TCP keeps them).
  bool known_ = false;
  int64_t smoothed8_ = 0;
  int64_t variation4_ = 0;
};

}  // namespace vu1
