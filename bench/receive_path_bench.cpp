// The core's receive path alone (ReceiveChunk, no pseudo-terminal, no window): how many bytes a
// second each receive mode takes, on real files in a temporary folder. The line brings 960 bytes
// a second; the goal is at least 50 MB/s in every mode.

#include <benchmark/benchmark.h>

#include <string>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "events/dispatcher.h"
#include "sim/sim_report.h"
#include "texts/location_transfer.h"

namespace {

enum Stream { kPrinter, kLocationDownload, kUploadAcks, kTestBookEntry };

// About 1 MiB of what the unit sends in that mode, and the mode it is received in.
std::string StreamBytes(Stream s, int32_t* mode) {
  std::string bytes;
  switch (s) {
    case kPrinter:
      *mode = vu1::mode::kPrinter;
      return vu1::sim::generateReportBytes(size_t(1) << 20);
    case kLocationDownload:
      *mode = vu1::mode::kLocationDownload;
      while (bytes.size() < (size_t(1) << 20)) bytes += "\x05Treppenhaus EG links, T\xFCr 12a\r";
      return bytes;
    case kUploadAcks:
      *mode = vu1::mode::kIdle;
      return std::string(size_t(1) << 20, '\x08');
    case kTestBookEntry:  // an entry that does not end: the collector keeps counting
      *mode = vu1::mode::kTestBookEntry;
      return std::string(size_t(1) << 20, '\x01');
  }
  return bytes;
}

void BM_ReceiveChunk(benchmark::State& state) {
  int32_t mode = 0;
  const std::string bytes = StreamBytes(Stream(state.range(0)), &mode);
  vu1::bench::CoreOnFiles core("receive");
  vu1::Tool& tool = core.tool;
  // What a serial port hands over at a time, at most; for the acknowledgements one upload's worth,
  // so that every 08 sends a record.
  const size_t kChunk = mode == vu1::mode::kIdle ? 999 : 4096;
  for (auto _ : state) {
    tool.g.receiveMode = mode;
    tool.g.rxIndex = 0;
    if (mode == vu1::mode::kLocationDownload) vu1::cmdUploadOrtstexte_Click(tool);  // a new file
    if (mode == vu1::mode::kIdle) {  // an upload that is never finished: every 08 sends a record
      tool.g.transferAddress = 1;
      tool.g.uploadLastSent = false;
    }
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
      vu1::ReceiveChunk(tool, std::string_view(bytes).substr(at, kChunk));
      if (mode == vu1::mode::kIdle && tool.g.uploadLastSent) {  // round again from address 1
        tool.g.transferAddress = 1;
        tool.g.uploadLastSent = false;
      }
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(BM_ReceiveChunk)
    ->ArgName("printer_download_acks_testbook")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
