#pragma once

// What every test of the simulated unit's transports waits with: a deadline, and the unit's log.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_options.h"

namespace vu1::sim::test {

// Generous: a loaded machine under the sanitizers may be slow, but a healthy run never waits this.
constexpr std::chrono::seconds kDeadline{20};

// Collects the unit's log lines, which arrive on the unit's thread.
class LogRecorder {
 public:
  SimLogFn fn() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
      changed_.notify_all();
    };
  }
  // Waits until a line containing `text` has been logged.
  bool waitFor(std::string_view text) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] {
      for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

}  // namespace vu1::sim::test
