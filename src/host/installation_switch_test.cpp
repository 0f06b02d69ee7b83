/*
 * Tests that switching the running tool between installation folders and the bare data folder
 * moves where the tool's files land and which logbook its jobs are written to. Each test drives a
 * fixture that owns a temporary data folder, a fake operator and a recording log, and switches
 * through SwitchInstallation, which reports the outcome and an error text. The tests cover refused
 * switches, which must leave everything as it was, and the yes/no/cancel question about unsaved
 * location texts. They also check which texts file is loaded on arrival.
 */
#include "host/installation_switch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/logbook_file.h"
#include "installation/logbook.h"
#include "support/fakes.h"
#include "texts/location_files.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::host {
namespace {

namespace fs = std::filesystem;

// The default open mode truncates, so an existing file is replaced, and a path whose folder was
// removed becomes a plain file.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A download file whose address 1 says text.
std::string DownloadOf(const std::string& text) { return " " + text + "\r\n"; }

// The jobs of an installation's logbook, as "job outcome" words.
std::vector<std::string> LogbookJobs(const fs::path& folder) {
  // The logbook is read straight from the folder's file, so this also works for an installation
  // that is not the chosen one.
  DiskLogbookFile book(folder / kLogbookFileName);
  test::RecordingLog log;
  std::vector<std::string> jobs;
  EXPECT_TRUE(ReadLogbook(book, log, [&jobs](const LogbookEntry& e) {
                // Entries without a job, such as notes, are left out.
                if (e.job)
                  jobs.push_back(std::string(JobWord(*e.job)) + " " + OutcomeWord(e.outcome));
              }).ok());
  // An empty log means no logbook line was damaged or skipped.
  EXPECT_TRUE(log.lines.empty());
  return jobs;
}

class InstallationSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { InitLocationTable(tool); }

  // A failed open fails the test and hands back an empty folder, so the rest of the test still
  // runs.
  InstallationFolder open(const std::string& name) {
    std::string error;
    std::optional<InstallationFolder> f = OpenInstallation(root(), name, &error);
    EXPECT_TRUE(f) << error;
    return f ? *f : InstallationFolder{};
  }
  const fs::path& root() const { return dir.dataDir(); }
  // The error of the last switch stays in the member error for the assertions that follow.
  SwitchOutcome switchTo(std::optional<InstallationFolder> to) {
    return SwitchInstallation(running, std::move(to), &error);
  }
  void reportDone(Job job) { EndJob(tool, {.job = job, .outcome = Outcome::kDone}); }
  // The tool creates the file through its own file table under a DOS-style name; the test then
  // checks which folder it landed in.
  void writeTheTool(const std::string& name) {
    const int16_t no = tool.files.freeFile();
    ASSERT_TRUE(tool.files.create(no, name).ok());
    tool.files.close(no);
  }

  test::TempDataDir dir;
  test::FakeOperator op;
  test::RecordingLog log;
  // Members are built in declaration order, so dir, op and log exist before running takes them.
  RunningTool running{PortMap{}, dir.dataDir(), op, log};
  Tool& tool = running.tool();
  std::string error;
};

TEST_F(InstallationSwitchTest, FilesAndLogbookFollowTheChosenInstallation) {
  const InstallationFolder nord = open("Nord");
  ASSERT_EQ(switchTo(nord), SwitchOutcome::kSwitched) << error;
  writeTheTool("C:\\PLW.txt");
  reportDone(Job::kServiceCommand);
  EXPECT_TRUE(fs::exists(nord.folder / "PLW.txt"));
  EXPECT_FALSE(fs::exists(root() / "PLW.txt"));

  // Back to the data folder itself: files land there again and no logbook is kept.
  ASSERT_EQ(switchTo(std::nullopt), SwitchOutcome::kSwitched) << error;
  EXPECT_FALSE(running.installation());
  writeTheTool("C:\\VU1_Result.txt");
  reportDone(Job::kGetResult);
  EXPECT_TRUE(fs::exists(root() / "VU1_Result.txt"));
  EXPECT_FALSE(fs::exists(nord.folder / "VU1_Result.txt"));
  EXPECT_FALSE(fs::exists(root() / kLogbookFileName));

  // The literal is split so that the hex escape ends before the d; otherwise "\xBCd" would be read
  // as one escape.
  const InstallationFolder sued = open(
      "S\xC3\xBC"
      "d");
  ASSERT_EQ(switchTo(sued), SwitchOutcome::kSwitched) << error;
  reportDone(Job::kTestBook);
  // Each logbook holds only the job done while its installation was chosen.
  EXPECT_EQ(LogbookJobs(nord.folder), std::vector<std::string>{"service-command done"});
  EXPECT_EQ(LogbookJobs(sued.folder), std::vector<std::string>{"testbook done"});
}

TEST_F(InstallationSwitchTest, NothingChangesWhenTheSwitchIsRefused) {
  const InstallationFolder nord = open("Nord");
  InstallationFolder gone = open("Weg");
  fs::remove_all(gone.folder);
  // This folder is removed and a plain file is written in its place, so the switch meets a file
  // where a folder should be.
  InstallationFolder file = open("Datei");
  fs::remove_all(file.folder);
  WriteFile(file.folder, "no folder");

  ASSERT_EQ(switchTo(nord), SwitchOutcome::kSwitched) << error;
  SetLocationText(tool, 1, "Getippt");
  for (const InstallationFolder& to : {gone, file}) {
    SCOPED_TRACE(to.info.name);
    // The answer is queued in case the switch asks about the changed text; a refused switch must
    // still leave the text as typed.
    op.answers = {kAnswerNo};  // the unsaved text may go
    EXPECT_EQ(switchTo(to), SwitchOutcome::kRefused);
    EXPECT_NE(error.find("cannot work in"), std::string::npos) << error;
    EXPECT_EQ(running.installation()->info.name, "Nord");
    EXPECT_EQ(running.files().dataDir(), nord.folder);
    EXPECT_EQ(LocationText(tool, 1), "Getippt");
  }
  // The error kept here is the one from the last target, the plain file.
  EXPECT_NE(error.find("no folder"), std::string::npos) << error;

  // While a job runs the switch is refused before anything is asked.
  tool.jobs.report({.job = Job::kTextsDownload, .outcome = Outcome::kRunning});
  // The boxes are cleared first, so the check below proves that this switch alone showed nothing.
  op.boxes.clear();
  EXPECT_EQ(switchTo(std::nullopt), SwitchOutcome::kRefused);
  EXPECT_EQ(error, "a job is still running");
  EXPECT_TRUE(op.boxes.empty());
  EXPECT_EQ(running.files().dataDir(), nord.folder);
}

// The question of "Beenden" before unsaved texts are replaced, with each answer.
TEST_F(InstallationSwitchTest, UnsavedTextsAreAskedAboutFirst) {
  const InstallationFolder nord = open("Nord");
  WriteFile(nord.folder / "VU1_Orte.txt", DownloadOf("Nord 1"));
  const fs::path saved = root() / "gerettet.txt";
  const struct {
    const char* name;
    int answer;
    bool chooseFile;  // the save dialog gives a file (else it is cancelled)
    SwitchOutcome outcome;
  } cases[] = {
      {"yes saves, then switches", kAnswerYes, true, SwitchOutcome::kSwitched},
      {"yes, save cancelled: stays", kAnswerYes, false, SwitchOutcome::kKept},
      {"no switches", kAnswerNo, false, SwitchOutcome::kSwitched},
      {"cancel stays", kAnswerCancel, false, SwitchOutcome::kKept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts in the data folder with changed texts, so each case gets exactly one
    // question.
    ASSERT_TRUE(running.chooseInstallation(std::nullopt, &error)) << error;
    fs::remove(saved);
    SetLocationText(tool, 1, "Getippt");
    tool.g.textsChanged = true;
    op.boxes.clear();
    op.answers = {c.answer};
    op.saveAnswer = c.chooseFile ? std::optional(OperatorPath(saved)) : std::nullopt;

    EXPECT_EQ(switchTo(nord), c.outcome);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].title, "Ortstexte");
    EXPECT_EQ(op.boxes[0].flags, kMsgYesNoCancelQuestion);
    const bool switched = c.outcome == SwitchOutcome::kSwitched;
    EXPECT_EQ(running.installation().has_value(), switched);
    // A switch loads Nord's download, so address 1 then reads "Nord 1"; a kept text stays as typed
    // and stays marked as changed.
    EXPECT_EQ(LocationText(tool, 1), switched ? "Nord 1" : "Getippt");
    EXPECT_EQ(tool.g.textsChanged, !switched);
    EXPECT_EQ(fs::exists(saved), c.chooseFile);
  }
}

TEST_F(InstallationSwitchTest, LoadsTheNewerOfTheDownloadAndTheFileLastSaved) {
  // This is the text of address 1 in a freshly made table, kept to compare with the table at the
  // end.
  const std::string fresh = LocationText(tool, 1);  // what a new table holds
  InstallationFolder nord = open("Nord");
  const fs::path download = nord.folder / "VU1_Orte.txt";
  const fs::path own = root() / "Nord eigene.txt";
  WriteFile(download, DownloadOf("aus dem VU1"));

  // Saving while Nord is chosen notes the file in its info file.
  ASSERT_EQ(switchTo(nord), SwitchOutcome::kSwitched) << error;
  EXPECT_EQ(LocationText(tool, 1), "aus dem VU1");
  SetLocationText(tool, 1, "selbst gespeichert");
  op.saveAnswer = OperatorPath(own);
  mnuSave_Click(tool);
  ASSERT_TRUE(fs::exists(own));
  // The folder is opened again to read the info file as the save left it.
  nord = open("Nord");
  EXPECT_EQ(nord.info.textsFile, OperatorPath(own).utf8());

  const auto at = [](const fs::path& file, int minutesAgo) {
    // The write time is set relative to now, so only the order of the two ages matters.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  };
  const struct {
    int downloadAge, ownAge;
    const char* expected;
    int64_t addresses;  // the saved file has all, the download here only the first
  } cases[] = {{10, 5, "selbst gespeichert", 999}, {5, 10, "aus dem VU1", 1}};
  for (const auto& c : cases) {
    at(download, c.downloadAge);
    at(own, c.ownAge);
    // Switching away first makes the next switch to Nord load its texts again.
    ASSERT_EQ(switchTo(std::nullopt), SwitchOutcome::kSwitched) << error;
    ASSERT_EQ(switchTo(nord), SwitchOutcome::kSwitched) << error;
    EXPECT_EQ(LocationText(tool, 1), c.expected);
    EXPECT_EQ(tool.jobs.latest(Job::kTextsLoad).outcome, Outcome::kDone);
    EXPECT_EQ(tool.jobs.latest(Job::kTextsLoad).count, c.addresses);
  }

  // A damaged newer file gives way to the other one; with neither the table starts afresh.
  WriteFile(download, "no download file");
  // The damaged download is now the newer file, so the load must fall back to the older own file.
  at(own, 20);
  ASSERT_EQ(switchTo(std::nullopt), SwitchOutcome::kSwitched) << error;
  ASSERT_EQ(switchTo(nord), SwitchOutcome::kSwitched) << error;
  EXPECT_EQ(LocationText(tool, 1), "selbst gespeichert");
  fs::remove(own);
  fs::remove(download);
  ASSERT_EQ(switchTo(std::nullopt), SwitchOutcome::kSwitched) << error;
  // The change is made in the data folder; with neither file present, the switch must reset the
  // table rather than keep it.
  SetLocationText(tool, 1, "Rest");
  ASSERT_EQ(switchTo(nord), SwitchOutcome::kSwitched) << error;
  EXPECT_EQ(LocationText(tool, 1), fresh);
  // The loads and the save made while Nord was chosen are written to Nord's logbook in order, and
  // one load ends in file-error.
  EXPECT_EQ(
      LogbookJobs(nord.folder),
      (std::vector<std::string>{"texts-load done", "texts-save done", "texts-load done",
                                "texts-load done", "texts-load file-error", "texts-load done"}));
}

}  // namespace
}  // namespace vu1::host
