// Throughput of the printer emulator over a real pseudo-terminal, against a plain `cat` of the
// same stream into a file. The simulated unit prints a report of 5 MiB unpaced; the tool (real
// QtSerialLink, traffic record, shell, core and main window, offscreen) captures it into its
// capture file.
// The two take turns, nine pairs; it reports the median throughputs and their ratio, the CPU each
// side spends per MiB, and the longest stall of the event loop while the tool received and while
// it loaded the capture into the window.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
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
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "gui/main_window.h"
#include "host/shell.h"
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

// One run of a 5 MiB report: how long it took from the first byte sent to the last byte taken,
// and the CPU the reader spent on it.
struct Run {
  double seconds = -1;
  double cpuSeconds = 0;
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// CPU of the calling thread: the tool's event thread (the simulated unit runs on its own).
double ThreadCpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_THREAD, &r);
  return Seconds(r.ru_utime) + Seconds(r.ru_stime);
}

// CPU that process pid has spent so far, from the scheduler's count in nanoseconds; negative
// when the system does not give it.
double ProcessCpuSeconds(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (!f) return -1;
  unsigned long long ns = 0;
  const bool read = std::fscanf(f, "%llu", &ns) == 1;
  std::fclose(f);
  return read ? double(ns) / 1e9 : -1;
}

// cat reads the pseudo-terminal into a file; the time until the file holds the whole report, and
// the CPU cat spent on it (not on starting up, which the tool's figure does not hold either).
Run RunCat(const std::string& report, const std::filesystem::path& dir) {
  auto unit = StartUnit();
  if (!unit) return {};
  const std::string out = (dir / "cat.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    execlp("cat", "cat", unit->devicePath().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let cat open the device
  const double cpuBefore = ProcessCpuSeconds(pid);
  const auto start = std::chrono::steady_clock::now();
  unit->print(report);
  struct stat st {};
  while (::stat(out.c_str(), &st) != 0 || size_t(st.st_size) < report.size()) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuAfter = ProcessCpuSeconds(pid);
  kill(pid, SIGTERM);
  rusage usage{};
  wait4(pid, nullptr, 0, &usage);
  run.cpuSeconds = cpuBefore >= 0 && cpuAfter >= 0
                       ? cpuAfter - cpuBefore
                       : Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return run;
}

// The tool in printer emulation reads the same stream; the time until it has taken every byte.
// Then, 2 s after the last line, the job ends and the window loads the capture.
Run RunTool(const std::string& report, const std::filesystem::path& dir, int64_t* stallMs,
            int64_t* loadStallMs) {
  auto unit = StartUnit();
  if (!unit) return {};
  vu1::bench::ToolOnDevice on(QString::fromStdString(unit->devicePath()), dir);
  on.shell.deliver(vu1::cmdPortOpen_Click);

  size_t received = 0;
  QEventLoop loop;
  QObject::connect(&on.link, &vu1::host::QtSerialLink::received, &loop,
                   [&](const QByteArray& chunk) {
                     received += size_t(chunk.size());
                     if (received >= report.size()) loop.quit();
                   });
  int64_t worst = 0;
  QElapsedTimer sinceTick;
  sinceTick.start();
  QTimer ticker;  // the window's pulse: how late does a 10 ms timer come?
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { worst = std::max<int64_t>(worst, sinceTick.restart()); });
  ticker.start(10);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(120000);

  const auto start = std::chrono::steady_clock::now();
  unit->print(report);
  // Counted from here: the copy of the report that print() hands to the unit's thread is the
  // sender's work, which cat's figure does not hold either.
  const double cpuBefore = ThreadCpuSeconds();
  loop.exec();
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
  if (received < report.size()) return {};
  *stallMs = std::max(*stallMs, worst);

  worst = 0;
  QTimer shown;
  QObject::connect(&shown, &QTimer::timeout, [&] {
    if (!on.window.widgets().rtfDrucker->document()->isEmpty()) loop.quit();
  });
  shown.start(50);
  sinceTick.restart();
  loop.exec();
  *loadStallMs = std::max(*loadStallMs, worst);
  on.shell.deliver(vu1::Form_Unload);
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The tool and cat take turns on the same stream, nine pairs, so that both see the same load of
// a shared machine; the figures are medians.
void BM_PrinterEmulatorAgainstCat(benchmark::State& state) {
  constexpr int kPairs = 9;
  const std::string report = vu1::sim::generateReportBytes(kReportBytes);
  const auto dir = TempDir("vu1-bench-printer");
  const double mib = double(report.size()) / double(1 << 20);
  int64_t stallMs = 0, loadStallMs = 0;
  std::vector<double> ratio, toolMBps, catMBps, toolCpu, catCpu, toolSeconds;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      const Run tool = RunTool(report, dir, &stallMs, &loadStallMs);
      const Run cat = RunCat(report, dir);
      if (tool.seconds <= 0 || cat.seconds <= 0) return state.SkipWithError("a run failed");
      toolSeconds.push_back(tool.seconds);
      toolMBps.push_back(double(report.size()) / tool.seconds / 1e6);
      catMBps.push_back(double(report.size()) / cat.seconds / 1e6);
      ratio.push_back(cat.seconds / tool.seconds);
      toolCpu.push_back(tool.cpuSeconds * 1000 / mib);
      catCpu.push_back(cat.cpuSeconds * 1000 / mib);
    }
    state.SetIterationTime(Median(toolSeconds));
  }
  state.counters["tool_MBps"] = Median(toolMBps);
  state.counters["cat_MBps"] = Median(catMBps);
  state.counters["ratio_median"] = Median(ratio);  // tool throughput over cat's
  state.counters["tool_cpu_ms_per_MiB"] = Median(toolCpu);
  state.counters["cat_cpu_ms_per_MiB"] = Median(catCpu);
  state.counters["worst_stall_ms"] = double(stallMs);
  state.counters["load_stall_ms"] = double(loadStallMs);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_PrinterEmulatorAgainstCat)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
