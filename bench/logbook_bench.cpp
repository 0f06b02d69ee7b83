// A logbook of 100 000 lines (decades of visits, or a file someone filled on purpose): the time
// the window "Betriebsbuch" takes from open() until it shows the lines, with the longest stall
// of its event loop meanwhile (the reading runs on a thread of its own, so the window keeps
// answering), and the reading alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_tool.h"
#include "gui/logbook_window.h"
#include "host/logbook_file.h"
#include "installation/logbook.h"
#include "report/logbook_view.h"

namespace {

constexpr int kLines = 100000;

// The logbook, written once for the benchmarks and removed at the end of the program: visits of
// a connect, a download of the texts, a test-book entry and a note each.
class LogbookFolder {
 public:
  LogbookFolder()
      : root_(std::filesystem::temp_directory_path() /
              ("vu1-bench-logbook-" + std::to_string(::getpid()))),
        file_(root_ / vu1::kLogbookFileName) {
    std::filesystem::create_directories(root_);
    std::ofstream out(file_, std::ios::binary);
    for (int i = 0; i < kLines; ++i) {
      vu1::LogbookEntry e;
      const int visit = i / 4;
      e.time = vu1::DateTime{2000 + visit / 1000, 1 + visit % 12, 1 + visit % 28, 8, i % 60, 0, 0};
      e.technician = "Jörg Weiß";
      switch (i % 4) {
        case 0:
          e.job = vu1::Job::kConnect;
          e.port = 1;
          e.what = "TQ-1";
          break;
        case 1:
          e.job = vu1::Job::kTextsDownload;
          e.count = e.total = 999;
          e.file = "C:\\VU1_Orte.txt";
          break;
        case 2:
          e.job = vu1::Job::kTestBook;
          e.count = 999;
          e.faults = i % 7;
          e.file = "C:\\VU1_Buch_2013.01.14_06.30.txt";
          break;
        default:
          e.note = "Leuchtmittel Adresse " + std::to_string(i % 999 + 1) + " getauscht";
      }
      out << vu1::EncodeLogbookLine(e);
    }
  }
  ~LogbookFolder() { std::filesystem::remove_all(root_); }

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path file_;
};

const LogbookFolder& Folder() {
  static const LogbookFolder folder;
  return folder;
}

// What the reading thread does: the whole file read, every line checked and decoded, the newest
// kShownLines kept.
void BM_ReadLogbook(benchmark::State& state) {
  const LogbookFolder& folder = Folder();
  vu1::test::NullLog log;
  size_t lines = 0;
  for (auto _ : state) {
    vu1::host::DiskLogbookFile book(folder.file());
    const vu1::LogbookTail tail =
        vu1::ReadLogbookTail(book, log, vu1::gui::LogbookWindow::kShownLines);
    lines = tail.entries.size();
    if (!tail.status.ok() || tail.damaged != 0) state.SkipWithError("the logbook did not read");
  }
  state.counters["lines"] = double(lines);
}

// The window opened on the logbook, until its table shows every line; a 10 ms timer tells how
// long the event loop was held up at most.
void BM_LogbookWindowOpen(benchmark::State& state) {
  const LogbookFolder& folder = Folder();
  vu1::bench::CoreOnFiles core("logbook-window");
  vu1::host::Shell shell(core.tool, nullptr);
  vu1::gui::LogbookWindow window(shell, "Bench");
  int64_t worstStall = 0;
  for (auto _ : state) {
    QEventLoop loop;
    QObject::connect(&window, &vu1::gui::LogbookWindow::loaded, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    QTimer ticker;
    int64_t stall = 0;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { stall = std::max<int64_t>(stall, sinceTick.restart()); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    sinceTick.start();
    ticker.start(10);
    guard.start(60000);
    window.open(folder.file(), QStringLiteral("Anlage"));
    loop.exec();
    stall = std::max<int64_t>(stall, sinceTick.elapsed());  // the last stretch, up to loaded()
    worstStall = std::max(worstStall, stall);
    if (window.loading() || window.model().rowCount() != kLines) {
      state.SkipWithError("the window did not show the logbook");
      break;
    }
  }
  state.counters["worst_stall_ms"] = double(worstStall);
}

BENCHMARK(BM_ReadLogbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbookWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
