/*
 * Switches the tool between installations and decides what fills the location text table
 * afterwards. SwitchInstallation checks that a switch is possible, asks about unsaved texts,
 * chooses the installation, and then keeps the table's texts or loads the installation's. Loading
 * picks the newer of the download file and the installation's own text file, and falls back to the
 * other one. Each load or save ends as a reported job.
 */
#include "host/installation_switch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/save_after_asking.h"
#include "texts/location_files.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::host {

namespace {

namespace fs = std::filesystem;

// A file the table can be filled from, and when it was written.
struct TextsSource {
  // Empty means the download file.
  std::optional<OperatorPath> chosen;  // the operator's file; nothing: the download file
  fs::file_time_type written;
};

// Nothing when the path is not a regular file or its time cannot be read; errors are never thrown.
std::optional<fs::file_time_type> WrittenAt(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  const fs::file_time_type t = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return t;
}

// Loads source into the table and reports it; true when it was loaded.
bool Load(Tool& t, const TextsSource& source) {
  // Both loaders report the number of texts loaded through this counter.
  int loaded = 0;
  const Status s = source.chosen ? LoadLocationTextFile(t, *source.chosen, &loaded)
                                 : LoadDownloadFile(t, &loaded);
  JobReport report{.job = Job::kTextsLoad, .chosen = source.chosen};
  // Only the download file is named in the report; a chosen file travels in .chosen.
  if (!source.chosen) report.file = kDownloadFile;
  if (s.ok()) {
    report.outcome = Outcome::kDone;
    report.count = loaded;
    report.total = kAddressCount;
    // Long texts are counted among the first loaded entries, from address 1 on.
    report.longTexts = int64_t(LongLocationTexts(t, 1, loaded).size());
  } else {
    report.outcome = Outcome::kFileError;
    report.why = s.message();
    t.log.line("location texts of the installation not loaded: " + s.message());
  }
  // Every attempt, failed or not, ends as a job report.
  EndJob(t, std::move(report));
  return s.ok();
}

}  // namespace

void LoadInstallationTexts(RunningTool& running) {
  Tool& t = running.tool();
  std::vector<TextsSource> sources;
  // The download file is added first, so with equal write times the stable sort keeps it ahead.
  if (const auto written = WrittenAt(running.files().nativePath(kDownloadFile))) {
    sources.push_back({std::nullopt, *written});
  }
  if (const std::optional<InstallationFolder>& chosen = running.installation()) {
    if (!chosen->info.textsFile.empty()) {
      OperatorPath file = OperatorPath::FromUtf8(chosen->info.textsFile);
      if (const auto written = WrittenAt(file.native())) {
        sources.push_back({std::move(file), *written});
      }
    }
  }
  // Newest first.
  std::stable_sort(sources.begin(), sources.end(),
                   [](const auto& a, const auto& b) { return a.written > b.written; });
  // any_of stops at the first source that loads, so an older file is tried only when the newer one
  // failed.
  const bool loaded =
      std::any_of(sources.begin(), sources.end(), [&t](const auto& s) { return Load(t, s); });
  if (!loaded) InitLocationTable(t);
  // Whatever was loaded, or the initialised table, counts as saved.
  t.g.textsChanged = false;
}

void KeepTextsFor(RunningTool& running) {
  const std::optional<InstallationFolder>& chosen = running.installation();
  if (!chosen) return;
  Tool& t = running.tool();
  const OperatorPath file(chosen->folder / kKeptTextsFileName);
  // The table is turned into the file's contents by the lambda, which SaveAfterAsking calls.
  const Status s = SaveAfterAsking(t.files, t.op, file, kAppTitle, [&t] { return FileOfTable(t); });
  if (s.ok()) {
    t.g.textsChanged = false;
  } else if (s.kind() != Status::Kind::kCancelled) {
    t.log.line("location texts kept for the installation not saved: " + s.message());
  }
  // Reported whatever the outcome, cancellation included.
  EndSave(t, Job::kTextsSave, file, s, kAddressCount);
}

SwitchOutcome SwitchInstallation(RunningTool& running,
                                 std::optional<InstallationFolder> installation, std::string* error,
                                 TextsOnSwitch texts) {
  // The busy check comes before any question, so the operator is never asked about a switch that
  // cannot happen.
  if (const std::string busy = running.whyNoSwitch(); !busy.empty()) {
    *error = busy;
    return SwitchOutcome::kRefused;
  }
  // With kKeep no text is dropped, so nothing is asked.
  if (texts == TextsOnSwitch::kLoad && !ChangesMayBeDropped(running.tool())) {
    return SwitchOutcome::kKept;
  }
  // On refusal the texts stay as they were.
  if (!running.chooseInstallation(std::move(installation), error)) return SwitchOutcome::kRefused;
  if (texts == TextsOnSwitch::kKeep) {
    KeepTextsFor(running);
  } else {
    LoadInstallationTexts(running);
  }
  return SwitchOutcome::kSwitched;
}

}  // namespace vu1::host
