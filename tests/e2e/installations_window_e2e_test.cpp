// The window with installations against two simulated units, one at each site: each installation
// downloads its own texts, choosing an installation loads its texts into the table, and each
// logbook lists exactly the jobs done while it was chosen.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "e2e/tool_on_link.h"
#include "gui/gui_test_support.h"
#include "gui/installation_menu.h"
#include "host/installations.h"
#include "host/logbook_file.h"
#include "installation/logbook.h"
#include "texts/location_table.h"

namespace vu1::gui::test {
namespace {

std::unique_ptr<sim::PtySimulator> UnitWithTexts(const std::string& prefix) {
  sim::SimOptions options = WithUnit::Unpaced();
  for (int a = 1; a <= kAddressCount; ++a) {
    options.locationTexts.push_back(prefix + " " + std::to_string(a));
  }
  return WithUnit::StartUnit(std::move(options));
}

std::vector<std::string> LogbookLines(const std::filesystem::path& folder) {
  host::DiskLogbookFile book(folder / kLogbookFileName);
  vu1::test::RecordingLog log;
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadLogbook(book, log, [&lines](const LogbookEntry& e) {
                std::string line = std::string(JobWord(*e.job)) + " " + OutcomeWord(e.outcome);
                if (e.port) line += " COM" + std::to_string(e.port);
                if (!e.file.empty()) line += " " + e.file;
                lines.push_back(line);
              }).ok());
  EXPECT_TRUE(log.lines.empty());
  return lines;
}

TEST(InstallationsWindow, EachSiteKeepsItsTextsAndItsLogbook) {
  std::unique_ptr<sim::PtySimulator> nordUnit = UnitWithTexts("Nord");
  std::unique_ptr<sim::PtySimulator> suedUnit = UnitWithTexts("Sued");
  ASSERT_TRUE(nordUnit && suedUnit);
  vu1::test::TempDataDir folder;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  host::PortMap ports;
  ports.set(1, QString::fromStdString(nordUnit->devicePath()));
  ports.set(2, QString::fromStdString(suedUnit->devicePath()));
  host::RunningTool running(ports, folder.dataDir(), op, log);
  Tool& tool = running.tool();
  MainWindow window(running.shell());
  InstallationMenu menu(window, running, QString());
  running.shell().deliver([](Tool& t) {
    Form_Load(t);
    t.timers.setEnabled(TimerId::Timer6, false);
  });
  menu.start(std::nullopt);

  std::vector<host::InstallationFolder> sites;
  for (const auto& [name, port] : {std::pair{"Nord", 1}, std::pair{"S\xC3\xBC"
                                                                   "d",
                                                                   2}}) {
    std::string error;
    std::optional<host::InstallationFolder> site =
        host::OpenInstallation(folder.dataDir(), name, &error);
    ASSERT_TRUE(site) << error;
    // The texts of the site before are downloaded, not edited: nothing to ask.
    ASSERT_EQ(menu.choose(*site), host::SwitchOutcome::kSwitched);
    sites.push_back(*site);
    window.widgets().mnuCom[size_t(port)]->trigger();
    ASSERT_TRUE(Eventually([&] { return tool.form1.lblStatus; }, " TQ-1 is connect "));
    window.widgets().cmdUploadOrtstexte->click();  // "Download (VU1 -> PC)"
    ASSERT_TRUE(WaitUntil(
        [&] { return tool.jobs.latest(Job::kTextsDownload).outcome == Outcome::kDone; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return running.whyNoSwitch().empty(); }));
  }
  EXPECT_TRUE(op.boxes.empty());

  for (const char* prefix : {"Nord", "Sued"}) {
    const host::InstallationFolder& site = sites[prefix[0] == 'N' ? 0 : 1];
    ASSERT_EQ(menu.choose(site), host::SwitchOutcome::kSwitched);
    EXPECT_EQ(LocationText(tool, 1), std::string(prefix) + " 1");
    EXPECT_EQ(LocationText(tool, 999), std::string(prefix) + " 999");
    EXPECT_EQ(window.widgets().MSFlexGrid1->model()->index(0, 1).data().toString().trimmed(),
              QString::fromStdString(std::string(prefix) + " 1"));
  }

  for (size_t i = 0; i < sites.size(); ++i) {
    const std::string com = " COM" + std::to_string(i + 1);
    EXPECT_EQ(LogbookLines(sites[i].folder),
              (std::vector<std::string>{"port-open done" + com, "connect done" + com,
                                        "texts-download done" + com + " c:\\VU1_Orte.txt",
                                        "texts-load done c:\\VU1_Orte.txt"}))
        << sites[i].info.name;
    EXPECT_TRUE(std::filesystem::exists(sites[i].folder / "VU1_Orte.txt"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.dataDir() / "VU1_Orte.txt"));
}

}  // namespace
}  // namespace vu1::gui::test
