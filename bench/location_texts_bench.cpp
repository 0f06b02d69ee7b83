// The location text transfer of all 999 addresses between the tool and the simulated unit over a
// real pseudo-terminal, and over TCP on loopback as through a serial device server: unpaced (how
// fast the tool alone is) and paced at 9600 8N1 both ways (against the wire time of the same
// bytes: neither the tool nor the network may be what the line waits for). Besides the time it
// reports the longest stall of the event loop during the transfer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "gui/main_window.h"
#include "host/shell.h"
#include "link/commands.h"
#include "sim/pty_simulator.h"
#include "sim/tcp_simulator.h"
#include "texts/location_transfer.h"

namespace {

constexpr int kAddresses = 999;
// Bytes on the line: the tool's 07, per address 05, 30 characters and CR, then 06 03.
constexpr int64_t kDownloadBytes = 1 + kAddresses * 32 + 2;
// 01, per address 30 characters and 02 from the tool and 08 from the unit, then 05.
constexpr int64_t kUploadBytes = 1 + kAddresses * 32 + 1;
constexpr double kSecondsPerByte = 10.0 / 9600.0;

// The line between the tool and the unit (the benchmarks' second argument).
enum Line : int64_t { kPty = 0, kTcp = 1, kRfc2217 = 2 };

// Starts the unit on `line` and sets *device to what the tool opens as COM1; nullptr on failure.
std::unique_ptr<vu1::sim::UnitLine> StartUnit(const vu1::sim::SimOptions& options, int64_t line,
                                              QString* device) {
  const auto quiet = [](std::string_view) {};
  std::string error;
  if (line == kPty) {
    auto unit = vu1::sim::PtySimulator::start(options, quiet, &error);
    if (unit) *device = QString::fromStdString(unit->devicePath());
    return unit;
  }
  const bool rfc2217 = line == kRfc2217;
  auto unit = vu1::sim::TcpSimulator::start(
      options, {.host = "127.0.0.1", .port = 0, .rfc2217 = rfc2217}, quiet, &error);
  if (unit) {
    *device = QString::fromLatin1(rfc2217 ? "rfc2217://" : "tcp://") +
              QString::fromStdString(unit->address());
  }
  return unit;
}

// Runs one transfer: start(t) begins it, done(t) tells when it is over. Returns the seconds it
// took, or a negative number when it did not end within two minutes.
double Transfer(bool paced, int64_t line, void (*start)(vu1::Tool&), bool (*done)(const vu1::Tool&),
                int64_t* worstStallMs) {
  vu1::sim::SimOptions options;
  options.paced = paced;
  QString device;
  auto unit = StartUnit(options, line, &device);
  if (!unit) return -1;
  const auto dir =
      std::filesystem::temp_directory_path() / ("vu1-bench-texts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  vu1::bench::ToolOnDevice on(device, dir);
  vu1::Tool& tool = on.tool;
  vu1::host::Shell& shell = on.shell;
  shell.deliver([](vu1::Tool& t) { t.g.receiveMode = vu1::mode::kIdle; });

  QEventLoop loop;
  // The window is drawn before the operator can click.
  QTimer::singleShot(200, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::connect(&shell, &vu1::host::Shell::changed, &loop, [&] {
    if (done(tool)) loop.quit();
  });
  QElapsedTimer sinceTick;
  QTimer ticker;  // the window's pulse: how late does a 10 ms timer come?
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { *worstStallMs = std::max<int64_t>(*worstStallMs, sinceTick.restart()); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);

  const auto begin = std::chrono::steady_clock::now();
  sinceTick.start();
  ticker.start(10);
  guard.start(120000);
  shell.deliver(start);
  loop.exec();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const bool finished = done(tool);
  shell.deliver(vu1::Form_Unload);
  std::filesystem::remove_all(dir);
  return finished ? seconds : -1;
}

void Run(benchmark::State& state, void (*start)(vu1::Tool&), bool (*done)(const vu1::Tool&),
         int64_t wireBytes) {
  const bool paced = state.range(0) != 0;
  int64_t worstStallMs = 0;
  double total = 0;
  for (auto _ : state) {
    const double seconds = Transfer(paced, state.range(1), start, done, &worstStallMs);
    if (seconds < 0) return state.SkipWithError("the transfer did not end");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double wire = double(wireBytes) * kSecondsPerByte;
  state.counters["wire_s"] = wire;
  state.counters["x_wire_time"] = total / double(state.iterations()) / wire;
  state.counters["worst_stall_ms"] = double(worstStallMs);
}

void BM_LocationTextDownload(benchmark::State& state) {
  Run(
      state, vu1::cmdUploadOrtstexte_Click,
      [](const vu1::Tool& t) { return t.form1.lblStatus == " Ende erreicht "; }, kDownloadBytes);
}

void BM_LocationTextUpload(benchmark::State& state) {
  Run(
      state, vu1::UploadLocationTexts,
      [](const vu1::Tool& t) { return t.form1.lblStatus == "999 Ortstexte wurden geladen "; },
      kUploadBytes);
}

// Arguments: paced (0 unpaced, 1 at the line rate: about 33 s a transfer), net (0 a
// pseudo-terminal, 1 raw TCP on loopback, 2 RFC 2217 on loopback).
BENCHMARK(BM_LocationTextDownload)
    ->ArgsProduct({{0, 1}, {kPty, kTcp, kRfc2217}})
    ->ArgNames({"paced", "net"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationTextUpload)
    ->ArgsProduct({{0, 1}, {kPty, kTcp, kRfc2217}})
    ->ArgNames({"paced", "net"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
