// What the traffic monitor costs the printer capture: ReceiveChunk in printer mode with the tap
// off and on (the record of every received byte, as vu1tool always keeps it), for the large
// chunks a fast line hands over and for the small ones a line at 9600 baud brings. The goal is at
// most 10 % less throughput with the tap on.

#include <benchmark/benchmark.h>

#include <string>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "events/dispatcher.h"
#include "monitor/traffic_record.h"
#include "sim/sim_report.h"

namespace {

// range(0): 0 tap off, 1 tap on; range(1): the chunk size.
void BM_PrinterCaptureMonitor(benchmark::State& state) {
  const bool tap = state.range(0) != 0;
  const size_t chunk = size_t(state.range(1));
  const std::string bytes = vu1::sim::generateReportBytes(size_t(1) << 20);
  const vu1::SystemClock clock{};
  vu1::TrafficRecord record(clock);  // outlives the tool
  vu1::bench::CoreOnFiles core("monitor");
  vu1::Tool& tool = core.tool;
  if (tap) tool.traffic = &record;
  for (auto _ : state) {
    tool.g.receiveMode = vu1::mode::kPrinter;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      vu1::ReceiveChunk(tool, std::string_view(bytes).substr(at, chunk));
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["history_bytes"] = double(record.bytes());
}

BENCHMARK(BM_PrinterCaptureMonitor)
    ->ArgNames({"tap", "chunk"})
    ->ArgsProduct({{0, 1}, {16, 4096}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
