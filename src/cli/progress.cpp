/*
 * Draws a 40-character bar on the error stream, redrawn only when the percentage changes.
 */
#include "cli/progress.h"

#include <algorithm>
#include <string>

namespace vu1::cli {

void Progress::show(int value, int max) {
  if (!enabled_ || max <= 0) return;
  // The product is widened to 64 bits so it cannot overflow; for example 3 of 8 gives 37%, and 14
  // characters are filled.
  const int percent = std::clamp(int(int64_t(value) * 100 / max), 0, 100);
  if (percent == shown_) return;
  shown_ = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  const std::string bar =
      std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), '.');
  std::fprintf(err_, "\r%s [%s] %3d%% (%d/%d)", what_, bar.c_str(), percent, value, max);
  std::fflush(err_);
}

void Progress::done() {
  // shown_ below zero means nothing was drawn, so no stray line feed is written.
  if (!enabled_ || shown_ < 0) return;
  std::fputc('\n', err_);
  std::fflush(err_);
  shown_ = -1;
}

}  // namespace vu1::cli
