#pragma once

#include <cstdio>

namespace vu1::cli {

// A progress bar on the error stream while a transfer runs, redrawn in place; only when that
// stream is a terminal, so that logs and pipes get nothing of it.
class Progress {
 public:
  // enabled: draw at all (the stream is a terminal).
  Progress(std::FILE* err, bool enabled, const char* what)
      : err_(err), enabled_(enabled), what_(what) {}
  ~Progress() { done(); }
  // Shows value of max; redraws only when the shown percentage changes.
  void show(int value, int max);
  // Ends the bar's line.
  void done();

 private:
  std::FILE* err_;
  bool enabled_;
  const char* what_;
  int shown_ = -1;
};

}  // namespace vu1::cli
