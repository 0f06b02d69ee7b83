#include "sim/line_pacer.h"

namespace vu1::sim {

// Whole seconds and the remainder are kept apart so that the product cannot overflow however long
// the schedule runs.
LinePacer::Clock::duration LinePacer::offset(std::uint64_t index) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const auto whole = static_cast<std::int64_t>(index / kBytesPerSecond);
  const auto rest = static_cast<std::int64_t>(index % kBytesPerSecond);
  return std::chrono::duration_cast<Clock::duration>(
      seconds(whole) + nanoseconds(rest * 1'000'000'000 / kBytesPerSecond));
}

LinePacer::Clock::time_point LinePacer::nextDue(Clock::time_point now) {
  const Clock::time_point due = start_ + offset(index_);
  if (!started_ || now - due > kSlack) {
    started_ = true;
    start_ = now;
    index_ = 0;
    return now;
  }
  return due;
}

}  // namespace vu1::sim
