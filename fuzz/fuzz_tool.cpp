/*
 * Keeps one loaded tool for a whole fuzzing process and returns it, for each input, to the state
 * Form_Load left. The constructor uses the disk store when a folder is given and the memory store
 * otherwise. It runs Form_Load once and keeps copies of the state, the three forms, the grid on
 * its own and each timer's setting. reset() rewinds the clock and port, empties the files, clears
 * the operator's queued answers and dialogs, and copies the saved state back.
 */
#include "fuzz/fuzz_tool.h"

#include <utility>

#include "support/advance_time.h"

namespace vu1::fuzz {

FuzzTool::FuzzTool(const std::filesystem::path& diskDir)
    : diskFiles(diskDir.empty() ? nullptr : std::make_unique<DiskFileStore>(diskDir)),
      files(diskFiles ? static_cast<FileStore&>(*diskFiles) : memoryFiles),
      tool(port, files, clock, op, log) {
  startMs_ = clock.monotonicMs();
  Form_Load(tool);
  loadedState_ = tool.g;
  loadedForm1_ = tool.form1;
  // The grid is held apart from loadedForm1_, so reset() can assign the form without copying every
  // cell of the 999-row table.
  loadedGrid_ = std::exchange(loadedForm1_.MSFlexGrid1, Grid());
  loadedForm2_ = tool.form2;
  loadedForm3_ = tool.form3;
  for (int i = 0; i < kTimerCount; ++i) {
    const auto id = static_cast<TimerId>(i);
    loadedTimers_[i] = {tool.timers.interval(id), tool.timers.enabled(id)};
  }
}

void FuzzTool::restoreGrid() {
  Grid& grid = tool.form1.MSFlexGrid1;
  const Grid& loaded = loadedGrid_;
  // A grid of another shape or row count cannot be mended row by row, so the whole loaded grid
  // replaces it.
  if (grid.rows != loaded.rows || grid.cols != loaded.cols ||
      grid.rowRevision.size() != loaded.rowRevision.size()) {
    grid = loaded;
    return;
  }
  // A row whose revision is not the loaded one was written since; only those are copied back.
  for (size_t r = 0; r < loaded.rowRevision.size(); ++r) {
    if (grid.rowRevision[r] == loaded.rowRevision[r]) continue;
    const size_t first = r * size_t(loaded.cols);
    for (size_t c = 0; c < size_t(loaded.cols); ++c)
      grid.cells[first + c] = loaded.cells[first + c];
    grid.rowRevision[r] = loaded.rowRevision[r];
  }
  grid.revision = loaded.revision;
  grid.row = loaded.row;
  grid.col = loaded.col;
}

void FuzzTool::reset() {
  clock.setMs(startMs_);
  port.reset();
  files.closeAll();
  if (diskFiles) {
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(diskFiles->dataDir(), ignored)) {
      std::filesystem::remove_all(e.path(), ignored);
    }
  } else {
    memoryFiles.clear();
  }
  op.boxes.clear();
  op.answers.clear();
  op.saveAnswer.reset();
  op.saveDialogs.clear();
  op.openAnswer.reset();
  op.openDialogs.clear();
  tool.g = loadedState_;
  // The input's grid is moved out and back around the form assignment, so restoreGrid only
  // rewrites the rows that changed.
  Grid grid = std::move(tool.form1.MSFlexGrid1);
  tool.form1 = loadedForm1_;
  tool.form1.MSFlexGrid1 = std::move(grid);
  restoreGrid();
  tool.form2 = loadedForm2_;
  tool.form3 = loadedForm3_;
  tool.jobs = Jobs();
  tool.passwordCheck = nullptr;
  for (int i = 0; i < kTimerCount; ++i) {
    const auto id = static_cast<TimerId>(i);
    // Each timer is switched off before its interval is set, and only then given its loaded
    // enabled flag.
    tool.timers.setEnabled(id, false);
    tool.timers.setInterval(id, loadedTimers_[i].interval);
    tool.timers.setEnabled(id, loadedTimers_[i].enabled);
  }
}

size_t FuzzTool::openFiles() const {
  if (!diskFiles) return memoryFiles.openCount();
  size_t n = 0;
  // On disk, file numbers 1 to 511 are counted one by one.
  for (int16_t no = 1; no <= 511; ++no) n += diskFiles->isOpen(no) ? 1 : 0;
  return n;
}

void FuzzTool::advance(int64_t ms) { test::AdvanceTime(tool, clock, ms); }

}  // namespace vu1::fuzz
