// Memory stays bounded whatever the line sends: 1 GiB of pseudo-random bytes through the shell
// into the core, once plainly and once while message boxes stand open, for every receive mode.
// Every 4 MiB the tool is put back into the mode under test (arbitrary bytes soon lead it
// elsewhere, mostly to the printer emulator, as they would on a real line); "printer_no_cr" is
// a printout without a single CR. With a box open the line keeps bringing bytes until the shell
// holds its bound and asks the port to keep the rest; then the box closes, everything held runs,
// the port hands over what it kept (one port buffer) and the next box opens. The resident memory
// after each run (rss_mb) and its peak during the run (peak_mb) must stay under 150 MB.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/tool.h"
#include "bench/bench_tool.h"
#include "host/qt_serial_link.h"
#include "host/shell.h"

namespace {

constexpr size_t kTotalBytes = size_t(1) << 30;
constexpr size_t kChunk = 4096;  // what a serial port hands over at a time
constexpr size_t kSegment = vu1::host::Shell::kHeldInputBytes;

struct Stream {
  const char* name;
  int32_t mode;
  bool noCr;
};

const Stream kStreams[] = {
    {"search", vu1::mode::kSearch, false},
    {"location_record", vu1::mode::kLocationRecord, false},
    {"testbook_header", vu1::mode::kTestBookHeader, false},
    {"testbook_entry", vu1::mode::kTestBookEntry, false},
    {"ext_start_check", vu1::mode::kExtStartCheck, false},
    {"ext_status", vu1::mode::kExtStatus, false},
    {"ext_result", vu1::mode::kExtResult, false},
    {"ext_connect", vu1::mode::kExtConnect, false},
    {"location_download", vu1::mode::kLocationDownload, false},
    {"connect", vu1::mode::kConnect, false},
    {"idle", vu1::mode::kIdle, false},
    {"printer", vu1::mode::kPrinter, false},
    {"printer_no_cr", vu1::mode::kPrinter, true},
};

// xorshift64*: arbitrary bytes, the same in every run.
class Bytes {
 public:
  QByteArray next(size_t n, bool noCr) {
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    for (size_t i = 0; i < n; i += 8) {
      state_ ^= state_ >> 12;
      state_ ^= state_ << 25;
      state_ ^= state_ >> 27;
      uint64_t word = state_ * 0x2545F4914F6CDD1DULL;
      for (size_t k = 0; k < 8 && i + k < n; ++k, word >>= 8) {
        const char c = char(word & 0xFF);
        out[qsizetype(i + k)] = noCr && c == '\r' ? '\n' : c;
      }
    }
    return out;
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// A figure of /proc/self/status in MB (VmRSS now, VmHWM the peak since ResetPeak).
double StatusMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The loaded core behind a shell (no serial link: the benchmark is the line), COM1 open on a port
// that takes every write, its files in a temporary folder that goes when it does.
struct Rig {
  Rig()
      : dir(std::filesystem::temp_directory_path() /
            ("vu1-bench-memory-" + std::to_string(::getpid()))),
        files((std::filesystem::create_directories(dir), dir)) {
    shell.deliver([](vu1::Tool& t) {
      vu1::Form_Load(t);
      t.timers.setEnabled(vu1::TimerId::Timer6, false);
      if (t.port.selectPort(1).ok()) t.port.open();
    });
  }
  ~Rig() {
    shell.deliver(vu1::Form_Unload);
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  vu1::test::CountingPort port;
  vu1::DiskFileStore files;
  vu1::SystemClock clock;
  vu1::test::NullOperator op{vu1::kAnswerOk};  // its box stands open while the line brings bytes
  vu1::test::NullLog log;
  vu1::Tool tool{port, files, clock, op, log};
  vu1::host::Shell shell{tool, nullptr};
};

void BM_MemoryAfterOneGibibyte(benchmark::State& state) {
  const Stream& stream = kStreams[state.range(0)];
  const bool boxOpen = state.range(1) != 0;
  double rssMb = 0, peakMb = 0, seconds = 0;
  int boxes = 0;
  for (auto _ : state) {
    Rig rig;
    Bytes bytes;
    size_t fed = 0;
    bool held = false;
    const auto feed = [&] {
      rig.shell.receive(bytes.next(kChunk, stream.noCr));
      fed += kChunk;
    };
    const auto backToMode = [&](vu1::Tool& t) {
      t.g.receiveMode = stream.mode;
      t.g.rxIndex = 0;
    };
    QObject::connect(&rig.shell, &vu1::host::Shell::holdInput, [&](bool hold) {
      held = hold;
      // Released: the port hands over what it kept while the shell held its bound.
      for (size_t kept = 0;
           !hold && !held && kept < size_t(vu1::host::QtSerialLink::kPortBufferBytes) &&
           fed < kTotalBytes;
           kept += kChunk) {
        feed();
      }
    });
    rig.op.whileOpen = [&] {
      while (!held && fed < kTotalBytes) feed();
    };
    ResetPeak();
    const auto begin = std::chrono::steady_clock::now();
    while (fed < kTotalBytes) {
      if (boxOpen) {
        ++boxes;
        rig.shell.deliver([&](vu1::Tool& t) {
          backToMode(t);
          t.op.msgBox("Die Box steht offen", vu1::kMsgCritical, vu1::kAppTitle);
        });
      } else {
        rig.shell.deliver(backToMode);
        for (size_t n = 0; n < kSegment && fed < kTotalBytes; n += kChunk) feed();
      }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    rssMb = StatusMb("VmRSS");
    peakMb = StatusMb("VmHWM");
  }
  state.SetLabel(std::string(stream.name) + (boxOpen ? ", box open" : ""));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
  state.counters["rss_mb"] = rssMb;
  state.counters["peak_mb"] = peakMb;
  if (boxOpen) state.counters["boxes"] = boxes;
}

BENCHMARK(BM_MemoryAfterOneGibibyte)
    ->ArgNames({"stream", "box"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, int64_t(std::size(kStreams)) - 1, 1), {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
