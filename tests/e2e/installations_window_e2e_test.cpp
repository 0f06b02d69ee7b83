// The window with installations against two simulated units, one at each site: each installation
// downloads its own texts, choosing an installation loads its texts into the table, and each
// logbook lists exactly the jobs done while it was chosen.

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Starts an unpaced simulated unit whose text at each address a is the prefix, a space and a. For
// example, the prefix "Nord" gives "Nord 1" at address 1 and "Nord 999" at address 999.
std::unique_ptr<sim::PtySimulator> UnitWithTexts(const std::string& prefix) {
  sim::SimOptions options = WithUnit::Unpaced();
  for (int a = 1; a <= kAddressCount; ++a) {
    options.locationTexts.push_back(prefix + " " + std::to_string(a));
  }
  return WithUnit::StartUnit(std::move(options));
}

// Turns each logbook entry into one line: the job word and the outcome word, then " COM" and the
// port when the port is nonzero, then the file when it is not empty. For example, a download over
// port 2 gives "texts-download done COM2 c:\VU1_Orte.txt".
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
  // Reading must both succeed and log nothing, so a logbook that reads with complaints still fails
  // here.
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
  // Timer6 runs the start-up port search, so disabling it right after Form_Load leaves the port
  // menu triggers below as the only way a port is opened.
  running.shell().deliver([](Tool& t) {
    Form_Load(t);
    t.timers.setEnabled(TimerId::Timer6, false);
  });
  // Starts with no installation chosen; the loop below opens and chooses each site in turn.
  menu.start(std::nullopt);

  std::vector<host::InstallationFolder> sites;
  // Each site is paired with the port of its own unit: the first with COM1 and the unit "Nord",
  // the second with COM2 and the unit "Sued". The name is split into two literals so that "d" is
  // not read as part of the hex escape before it.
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
    // The port menu is indexed by port number, so entry 1 is COM1.
    window.widgets().mnuCom[size_t(port)]->trigger();
    // The download is clicked only once the unit has answered the connect.
    ASSERT_TRUE(Eventually([&] { return tool.form1.lblStatus; }, " TQ-1 is connect "));
    window.widgets().cmdUploadOrtstexte->click();  // "Download (VU1 -> PC)"
    ASSERT_TRUE(
        WaitUntil([&] { return tool.jobs.latest(Job::kTextsDownload).outcome == Outcome::kDone; },
                  kTransferPatienceMs));
    // Waiting until nothing blocks a switch keeps the next choose from being refused while the
    // download's job winds down.
    ASSERT_TRUE(WaitUntil([&] { return running.whyNoSwitch().empty(); }));
  }
  // Neither switching nor downloading asked the operator anything.
  EXPECT_TRUE(op.boxes.empty());

  for (const char* prefix : {"Nord", "Sued"}) {
    // Maps "Nord" to sites[0] and "Sued" to sites[1], the order in which they were opened.
    const host::InstallationFolder& site = sites[prefix[0] == 'N' ? 0 : 1];
    ASSERT_EQ(menu.choose(site), host::SwitchOutcome::kSwitched);
    EXPECT_EQ(LocationText(tool, 1), std::string(prefix) + " 1");
    EXPECT_EQ(LocationText(tool, 999), std::string(prefix) + " 999");
    // Row 0, column 1 of the grid holds the text of address 1. It is compared after trimming
    // whitespace.
    EXPECT_EQ(window.widgets().MSFlexGrid1->model()->index(0, 1).data().toString().trimmed(),
              QString::fromStdString(std::string(prefix) + " 1"));
  }

  // Site i used COM i+1, so its open, connect and download entries name that port. The texts-load
  // entry carries no port.
  for (size_t i = 0; i < sites.size(); ++i) {
    const std::string com = " COM" + std::to_string(i + 1);
    EXPECT_EQ(LogbookLines(sites[i].folder),
              (std::vector<std::string>{"port-open done" + com, "connect done" + com,
                                        "texts-download done" + com + " c:\\VU1_Orte.txt",
                                        "texts-load done c:\\VU1_Orte.txt"}))
        << sites[i].info.name;
    EXPECT_TRUE(std::filesystem::exists(sites[i].folder / "VU1_Orte.txt"));
  }
  // The download file lands in the chosen site's folder, never at the top of the data folder.
  EXPECT_FALSE(std::filesystem::exists(folder.dataDir() / "VU1_Orte.txt"));
}

// A download that the unit cuts at record 143 costs the site nothing: the earlier download file
// stays byte for byte, the 143 records are kept in a file that says it is incomplete, the logbook
// tells where, and the next start of the tool loads the earlier texts, not the 143.
std::string ReadAll(const std::filesystem::path& file) {
  // Binary mode keeps the CR LF bytes as they are, so the comparisons are byte for byte. A file
  // that cannot be opened reads as empty.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(InstallationsWindow, ADownloadCutAtRecord143KeepsTheEarlierTexts) {
  std::unique_ptr<sim::PtySimulator> earlierUnit = UnitWithTexts("Alt");
  sim::SimOptions cut = WithUnit::Unpaced();
  for (int a = 1; a <= kAddressCount; ++a) {
    std::string text = "Neu " + std::to_string(a);
    text.resize(30, ' ');  // a record is 32 bytes: 05, 30 characters, CR
    cut.locationTexts.push_back(text);
  }
  // Counted from the start: 1 byte of connect answer plus 143 × 32 = 4576 bytes of records, 4577
  // in all, so the line drops right after record 143 ends.
  cut.hangUpAfter = 1 + 143 * 32;  // the connect answer 09, then 143 records
  std::unique_ptr<sim::PtySimulator> cutUnit = WithUnit::StartUnit(std::move(cut));
  ASSERT_TRUE(earlierUnit && cutUnit);
  vu1::test::TempDataDir folder;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  host::PortMap ports;
  ports.set(1, QString::fromStdString(earlierUnit->devicePath()));
  ports.set(2, QString::fromStdString(cutUnit->devicePath()));
  std::string error;
  const std::optional<host::InstallationFolder> site =
      host::OpenInstallation(folder.dataDir(), "Halle", &error);
  ASSERT_TRUE(site) << error;
  // Holds the bytes of the complete first download, to compare with the file after the cut one.
  std::string earlier;
  {
    // This block scopes the first run, so that the tool is gone before the same folder is started
    // again below.
    host::RunningTool running(ports, folder.dataDir(), op, log);
    Tool& tool = running.tool();
    MainWindow window(running.shell());
    InstallationMenu menu(window, running, QString());
    running.shell().deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
    });
    // Starts with the site already chosen, so both downloads go to its folder.
    menu.start(*site);
    // COM1 gives the complete "Alt" texts, and COM2 gives the "Neu" texts cut after record 143.
    for (const int port : {1, 2}) {
      window.widgets().mnuCom[size_t(port)]->trigger();
      ASSERT_TRUE(Eventually([&] { return tool.form1.lblStatus; }, " TQ-1 is connect "));
      window.widgets().cmdUploadOrtstexte->click();  // "Download (VU1 -> PC)"
      // Waits for the job to stop rather than to finish, because the COM2 download ends as
      // line-lost.
      ASSERT_TRUE(
          WaitUntil([&] { return !tool.jobs.running(Job::kTextsDownload); }, kTransferPatienceMs));
      if (port == 1) {
        ASSERT_EQ(tool.jobs.latest(Job::kTextsDownload).outcome, Outcome::kDone);
        earlier = ReadAll(site->folder / "VU1_Orte.txt");
        // One line per address, 999 in all.
        ASSERT_EQ(std::count(earlier.begin(), earlier.end(), '\n'), 999);
      }
    }
    const JobReport& download = tool.jobs.latest(Job::kTextsDownload);
    EXPECT_EQ(download.outcome, Outcome::kLineLost);
    EXPECT_EQ(download.count, 143);
    EXPECT_EQ(LocationText(tool, 143), "Neu 143");  // the table showed them as they came
    // Addresses past the cut keep the text of the earlier download.
    EXPECT_EQ(LocationText(tool, 144), "Alt 144");
    EXPECT_TRUE(
        window.statusBar()
            ->findChild<QLabel*>("jobStatus")
            ->text()
            .contains(QStringLiteral("Tabelle unvollst\u00e4ndig, VU1_Orte.txt unver\u00e4ndert")));

    // Compared with == so that a failure prints only the short message instead of both files.
    EXPECT_TRUE(ReadAll(site->folder / "VU1_Orte.txt") == earlier)
        << "the earlier download changed";
    std::vector<std::filesystem::path> incomplete;
    for (const auto& e : std::filesystem::directory_iterator(site->folder)) {
      if (e.path().filename().string().starts_with("VU1_Orte_unvollstaendig_")) {
        incomplete.push_back(e.path());
      }
    }
    ASSERT_EQ(incomplete.size(), 1u);
    // Each received record is written as a space, its 30 characters and CR LF, which is 33 bytes;
    // for 143 records that is 4719 bytes.
    std::string expected;
    for (int a = 1; a <= 143; ++a) {
      std::string text = "Neu " + std::to_string(a);
      text.resize(30, ' ');
      expected += " " + text + "\r\n";
    }
    EXPECT_EQ(ReadAll(incomplete[0]), expected);
    const std::vector<std::string> lines = LogbookLines(site->folder);
    ASSERT_FALSE(lines.empty());
    // The last logbook entry names COM2 and the incomplete file behind a "c:\" prefix.
    EXPECT_EQ(lines.back(),
              "texts-download line-lost COM2 c:\\" + incomplete[0].filename().string());
    // Unloads the form before the tool of the first run is destroyed.
    running.shell().deliver(Form_Unload);
  }

  // The tool started again over the same folder and installation.
  host::RunningTool running(ports, folder.dataDir(), op, log);
  MainWindow window(running.shell());
  InstallationMenu menu(window, running, QString());
  running.shell().deliver([](Tool& t) {
    Form_Load(t);
    t.timers.setEnabled(TimerId::Timer6, false);
  });
  menu.start(*site);
  // "Alt" at addresses 1, 143 and 999 shows that the restart loaded the unchanged download file,
  // not the 143 records of the incomplete one.
  for (const int a : {1, 143, 999}) {
    EXPECT_EQ(LocationText(running.tool(), a), "Alt " + std::to_string(a));
  }
  // op is shared by both runs, so neither run showed the operator a message box.
  EXPECT_TRUE(op.boxes.empty());
}

}  // namespace
}  // namespace vu1::gui::test
