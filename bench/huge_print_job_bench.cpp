// A print job of 100 MiB, printed by the simulated unit as a process of its own (so that only the
// tool's memory is counted here), unpaced through a pseudo-terminal into the whole tool: the
// capture file must hold every byte, the window shows only the job's last 10 MiB, the peak
// resident memory of the tool stays under 200 MB and the event loop never stalls for long.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "gui/main_window.h"
#include "host/shell.h"
#include "printer/printer_emulator.h"
#include "sim/sim_report.h"

namespace {

constexpr size_t kJobBytes = size_t(100) << 20;

// Peak resident memory of this process since the last reset, in MB.
double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_HundredMebibytePrintJob(benchmark::State& state) {
  QTemporaryDir dir;
  const QString report = dir.filePath(QStringLiteral("report.txt"));
  {
    std::ofstream out(report.toStdString(), std::ios::binary);
    const std::string block = vu1::sim::generateReportBytes(size_t(1) << 20);
    for (size_t i = 0; i < kJobBytes / block.size(); ++i) out << block;
  }
  const QString link = dir.filePath(QStringLiteral("vu1"));
  double worstStallMs = 0, viewStallMs = 0, peakMb = 0, captureSeconds = 0;
  for (auto _ : state) {
    QProcess sim;
    sim.start(QStringLiteral(VU1_SIM_PATH),
              {QStringLiteral("--link"), link, QStringLiteral("--unpaced"),
               QStringLiteral("--print"), report});
    for (int i = 0; i < 500 && !QFileInfo::exists(link); ++i) QThread::msleep(10);
    if (!QFileInfo::exists(link)) return state.SkipWithError("the simulated unit did not start");

    const auto data = std::filesystem::path(dir.filePath(QStringLiteral("data")).toStdString());
    std::filesystem::create_directories(data);
    vu1::bench::ToolOnDevice on(link, data);
    vu1::Tool& tool = on.tool;
    vu1::host::Shell& shell = on.shell;
    vu1::gui::MainWindow& window = on.window;
    ResetPeakRss();

    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer ticker;  // the window's pulse: how late does a 10 ms timer come?
    int64_t stall = 0;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { stall = std::max<int64_t>(stall, sinceTick.restart()); });
    // Done when the job has ended (its file closed) and the view has its text.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!tool.g.captureFileName.empty() && !tool.g.captureOpen &&
          !window.widgets().rtfDrucker->document()->isEmpty()) {
        loop.quit();
      }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);

    const auto begin = std::chrono::steady_clock::now();
    sinceTick.start();
    ticker.start(10);
    poll.start(20);
    guard.start(300000);
    sim.write("print\n");
    loop.exec();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const int64_t receiveStall = stall;  // the end of the job (reading its tail back) included
    stall = 0;
    // Let the view finish loading its slices, still watching the pulse.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    peakMb = std::max(peakMb, PeakRssMb());
    worstStallMs = std::max(worstStallMs, double(receiveStall));
    viewStallMs = std::max(viewStallMs, double(stall));
    const auto captured = std::filesystem::file_size(data / tool.g.captureFileName.substr(3));
    if (captured < kJobBytes) return state.SkipWithError("the capture file is short");
    captureSeconds = seconds - 2.0;  // the job ends 2 s after its last line
    state.SetIterationTime(seconds);
    shell.deliver(vu1::Form_Unload);
    sim.write("quit\n");
    sim.waitForFinished();
    std::filesystem::remove_all(data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kJobBytes));
  state.counters["capture_s"] = captureSeconds;
  state.counters["peak_rss_mb"] = peakMb;
  state.counters["worst_stall_ms"] = worstStallMs;
  state.counters["view_stall_ms"] = viewStallMs;
}

BENCHMARK(BM_HundredMebibytePrintJob)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
