// Throughput of the printer emulator over a real pseudo-terminal, against a plain `cat` of the
// same stream into a file. The simulated unit prints a report of 5 MiB unpaced; the tool (real
// QtSerialLink, shell, core and main window, offscreen) captures it into its capture file.
// Besides bytes per second it reports the longest stall of the event loop while the tool was
// busy, which tells whether the window stays responsive.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "gui/main_window.h"
#include "gui/shell.h"
#include "link/port_search.h"
#include "printer/printer_emulator.h"
#include "sim/pty_simulator.h"
#include "sim/sim_report.h"

namespace {

constexpr size_t kReportBytes = 5u << 20;

std::filesystem::path TempDir(const char* name) {
  auto dir =
      std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::unique_ptr<vu1::sim::PtySimulator> StartUnit() {
  vu1::sim::SimOptions options;
  options.paced = false;
  std::string error;
  auto unit = vu1::sim::PtySimulator::start(
      options, [](std::string_view) {}, &error);
  if (!unit) std::fprintf(stderr, "simulated unit: %s\n", error.c_str());
  return unit;
}

// cat reads the pseudo-terminal into a file; the time until the file holds the whole report.
void BM_CatOfTheSameStream(benchmark::State& state) {
  const std::string report = vu1::sim::generateReportBytes(kReportBytes);
  const auto dir = TempDir("vu1-bench-cat");
  for (auto _ : state) {
    auto unit = StartUnit();
    if (!unit) return state.SkipWithError("no pseudo-terminal");
    const std::string out = (dir / "cat.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      execlp("cat", "cat", unit->devicePath().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let cat open the device
    const auto start = std::chrono::steady_clock::now();
    unit->print(report);
    struct stat st {};
    while (::stat(out.c_str(), &st) != 0 || size_t(st.st_size) < report.size()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(report.size()));
  std::filesystem::remove_all(dir);
}

// The tool in printer emulation reads the same stream; the time until it has taken every byte.
void BM_PrinterEmulator(benchmark::State& state) {
  const std::string report = vu1::sim::generateReportBytes(kReportBytes);
  const auto dir = TempDir("vu1-bench-tool");
  int64_t worstStallMs = 0;
  int64_t worstLoadStallMs = 0;
  for (auto _ : state) {
    auto unit = StartUnit();
    if (!unit) return state.SkipWithError("no pseudo-terminal");
    vu1::bench::ToolOnDevice on(QString::fromStdString(unit->devicePath()), dir);
    vu1::gui::QtSerialLink& link = on.link;
    vu1::gui::Shell& shell = on.shell;
    vu1::gui::MainWindow& window = on.window;
    shell.deliver(vu1::cmdPortOpen_Click);

    size_t received = 0;
    QEventLoop loop;
    QObject::connect(&link, &vu1::gui::QtSerialLink::received, &loop, [&](const QByteArray& chunk) {
      received += size_t(chunk.size());
      if (received >= report.size()) loop.quit();
    });
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;  // the window's pulse: how late does a 10 ms timer come?
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { worstStallMs = std::max<int64_t>(worstStallMs, sinceTick.restart()); });
    ticker.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(120000);

    const auto start = std::chrono::steady_clock::now();
    unit->print(report);
    loop.exec();
    const auto end = std::chrono::steady_clock::now();
    if (received < report.size()) return state.SkipWithError("the report did not arrive");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());

    // 2 s after the last line the job ends and the window loads the whole capture.
    const int64_t stallWhileReceiving = worstStallMs;
    worstStallMs = 0;
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, [&] {
      if (!window.widgets().rtfDrucker->document()->isEmpty()) loop.quit();
    });
    shown.start(50);
    sinceTick.restart();
    loop.exec();
    worstLoadStallMs = std::max(worstLoadStallMs, worstStallMs);
    worstStallMs = stallWhileReceiving;
    shell.deliver(vu1::Form_Unload);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(report.size()));
  state.counters["worst_stall_ms"] = double(worstStallMs);
  state.counters["load_stall_ms"] = double(worstLoadStallMs);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_CatOfTheSameStream)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrinterEmulator)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
