/*
 * Folds measured round trips into integer estimates scaled by eight and four, and turns them into
 * the allowance with the first-answer floor and the cap.
 */
#include "platform/round_trip.h"

#include <algorithm>

namespace vu1 {

bool RoundTrip::take(int64_t ms) {
  if (ms < 0) return false;
  if (!known_) {
    known_ = true;
    smoothed8_ = 8 * ms;
    variation4_ = 2 * ms;
    return true;
  }
  // Example: smoothed8_ 800 (100 ms) and a 60 ms sample give delta -40, so smoothed8_ becomes 760.
  const int64_t delta = ms - smoothed8_ / 8;
  smoothed8_ += delta;
  variation4_ += (delta < 0 ? -delta : delta) - variation4_ / 4;
  return true;
}

int64_t RoundTrip::allowanceMs() const {
  if (!known_) return 0;
  const int64_t allowance = smoothed8_ / 8 + variation4_;
  return std::min(answered_ ? allowance : std::max(allowance, kFirstAllowanceMs), kMaxAllowanceMs);
}

}  // namespace vu1
