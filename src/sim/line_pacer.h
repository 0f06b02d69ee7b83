#pragma once

#include <chrono>
#include <cstdint>

namespace vu1::sim {

// The schedule of bytes on a line at 9600 baud, 8N1: ten bit times a byte, 960 bytes a second,
// about 1.0417 ms apart. Each byte's due time is worked out from the start of the schedule, so
// rounding never adds up over a long report.
class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::int64_t kBytesPerSecond = 960;
  // A byte this far behind its due time (the line was idle or blocked) starts a new schedule, so
  // the bytes after it are not rushed out to catch up.
  static constexpr std::chrono::milliseconds kSlack{20};

  // Time of the i-th byte of a schedule, counted from its start.
  static Clock::duration offset(std::uint64_t index);

  // When the next byte may go out, asked at `now`: its due time, or `now` itself when a new
  // schedule starts because the byte is more than kSlack overdue (always so at the first call).
  Clock::time_point nextDue(Clock::time_point now);
  // Counts the next byte as sent.
  void sent() { ++index_; }

 private:
  Clock::time_point start_{};
  std::uint64_t index_ = 0;
  bool started_ = false;
};

}  // namespace vu1::sim
