// The scale of a technician's data folder: 200 installations, one folder each, with 50 test-book
// entries of every address each (as the "Standard" view writes them, 100 to 999 addresses per
// installation). Measured: listing the installations with what a row of their list shows (the
// newest test and its faults), and the overview of the largest one with the faults followed
// through its history. The goal is 300 ms for each.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_store.h"
#include "report/fault_history.h"
#include "report/history.h"
#include "report/overview.h"
#include "report/result_reader.h"
#include "support/null_fakes.h"
#include "testbook/entry_format.h"

namespace {

constexpr int kInstallations = 200;
constexpr int kEntries = 50;

// The data folder, written once for all the benchmarks and removed at the end of the program.
class DataFolder {
 public:
  DataFolder()
      : root_(std::filesystem::temp_directory_path() /
              ("vu1-bench-installations-" + std::to_string(::getpid()))) {
    for (int i = 0; i < kInstallations; ++i) {
      const std::filesystem::path dir = root_ / ("Anlage " + std::to_string(i + 1));
      std::filesystem::create_directories(dir);
      // The first installation is the largest: every address.
      const int addresses = i == 0 ? 999 : 100 + (i * 37) % 900;
      for (int e = 0; e < kEntries; ++e) writeEntry(dir, e, addresses);
      folders_.push_back(dir);
    }
  }
  ~DataFolder() { std::filesystem::remove_all(root_); }

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& largest() const { return folders_[0]; }

 private:
  // Monthly function tests from January 2020 at 06:30; a few lamps fail now and then, and one
  // of them again and again.
  static void writeEntry(const std::filesystem::path& dir, int e, int addresses) {
    vu1::EntryHeading h;
    h.hour = 6;
    h.minute = 30;
    h.day = 14;
    h.month = 1 + e % 12;
    h.year = 2020 + e / 12;
    h.first = 1;
    h.last = addresses;
    h.versionHigh = 2;
    h.versionLow = 7;
    const std::string name = vu1::EntryFileName(h);
    std::string content;
    for (const std::string& line : vu1::EntryHeadingLines(h, name)) content += line + "\r\n";
    const auto& texts = vu1::FaultTextTable();
    for (int a = 1; a <= addresses; ++a) {
      const bool fault = a == 7 || (a * 31 + e * 17) % 97 == 0;
      content += vu1::AddressLine(a, texts[fault ? 1 : 0]) + "\r\n";
    }
    std::ofstream(dir / name.substr(3), std::ios::binary) << content;
  }

  std::filesystem::path root_;
  std::vector<std::filesystem::path> folders_;
};

const DataFolder& Folder() {
  static const DataFolder folder;
  return folder;
}

// Every installation with its newest test (found by name, which holds its date) and the number
// of faults in it: what a list of the installations shows in a row.
void BM_ListInstallations(benchmark::State& state) {
  const DataFolder& folder = Folder();
  vu1::test::NullLog log;
  int64_t faults = 0;
  for (auto _ : state) {
    faults = 0;
    int listed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
      if (!entry.is_directory()) continue;
      vu1::DiskFileStore files(entry.path());
      std::string newest;
      for (const vu1::DataFileInfo& info : files.listDataFolder()) {
        if (info.path.starts_with("C:\\VU1_Buch_")) newest = std::max(newest, info.path);
      }
      std::string content;
      if (newest.empty() ||
          !vu1::ReadWholeFile(files, newest, &content, vu1::kMaxResultFileBytes).ok()) {
        continue;
      }
      std::string why;
      const std::optional<vu1::TestResults> r = vu1::ParseEntryFile(content, &why);
      if (!r) continue;
      for (const vu1::AddressResult& a : r->byAddress) faults += vu1::IsFault(a);
      ++listed;
    }
    if (listed != kInstallations) state.SkipWithError("an installation was not listed");
  }
  state.counters["faults_at_last_tests"] = double(faults);
}

// The overview of the largest installation as the window computes it: the history read, the
// faults followed through it, the newest results loaded and joined with the location texts.
void BM_OverviewWithHistory(benchmark::State& state) {
  const DataFolder& folder = Folder();
  vu1::test::NullLog log;
  vu1::DiskFileStore files(folder.largest());
  const std::vector<std::string> locations(1000, "Treppenhaus 2. OG links");
  int repeated = 0;
  for (auto _ : state) {
    const std::vector<vu1::HistoryItem> history = vu1::ListHistory(files, log);
    const vu1::FaultHistory faults = vu1::FollowFaults(history);
    const std::optional<vu1::TestResults> newest =
        history.empty() ? std::nullopt : vu1::LoadHistoryItem(files, log, history[0]);
    if (!newest || faults.tests != kEntries) {
      state.SkipWithError("the history is incomplete");
      break;
    }
    const vu1::Overview ov = vu1::JoinOverview(*newest, locations, &faults);
    repeated = ov.counts.repeated;
    benchmark::DoNotOptimize(ov);
  }
  state.counters["repeated"] = repeated;
}

BENCHMARK(BM_ListInstallations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewWithHistory)->Unit(benchmark::kMillisecond);

}  // namespace
