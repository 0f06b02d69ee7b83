#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/tool.h"
#include "events/form1_events.h"
#include "support/fakes.h"
#include "support/memory_file_store.h"
#include "support/null_fakes.h"

namespace vu1::fuzz {

// One loaded tool for a whole fuzzing process, on the test fakes with its files in memory, or in
// a real folder when one is given (the disk store's own paths: flushing, reading back a capture).
// Loading a tool fills the 999-row location table; doing that for every input would cost more
// than the input itself, so the tool is loaded once and reset() puts it back to the state
// Form_Load left, copying back only the rows of the table that an input changed.
class FuzzTool {
 public:
  // diskDir, when not empty, is an empty folder that the tool's files go to.
  explicit FuzzTool(const std::filesystem::path& diskDir = {});
  FuzzTool(const FuzzTool&) = delete;
  FuzzTool& operator=(const FuzzTool&) = delete;

  // Back to the state right after Form_Load: state, controls, timers, clock, port, files.
  void reset();
  // Lets ms milliseconds pass, firing every timer that falls due, in order.
  void advance(int64_t ms);
  // How many file numbers the tool holds open.
  size_t openFiles() const;

  test::CountingPort port;
  test::MemoryFileStore memoryFiles;
  std::unique_ptr<DiskFileStore> diskFiles;  // set when the files go to a real folder
  FileStore& files;
  test::FakeClock clock;
  test::FakeOperator op;
  test::NullLog log;
  Tool tool;

 private:
  struct TimerSetting {
    int interval = 0;
    bool enabled = false;
  };
  void restoreGrid();

  int64_t startMs_ = 0;
  GlobalState loadedState_;
  Form1 loadedForm1_;  // without its grid, which loadedGrid_ holds
  Grid loadedGrid_;
  Form2 loadedForm2_;
  Form3 loadedForm3_;
  TimerSetting loadedTimers_[kTimerCount];
};

}  // namespace vu1::fuzz
