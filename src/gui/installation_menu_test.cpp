/*
 * Tests the installation menu against a real MainWindow and RunningTool built over a temporary
 * data folder, a fake operator that records message boxes and plays back answers, and a log that
 * records lines; the settings file sits in a temporary directory of its own. Each test makes
 * installations on disk through host::OpenInstallation, then drives the menu through start, choose
 * or its slots, answering the modal dialogs those open with test::WhenModal handlers armed
 * beforehand. Results are read from the window title, the status bar, the settings file, the info
 * files on disk, the link's port map, the location table and the recorded boxes and log lines.
 */
#include "gui/installation_menu.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "gui/gui_test_support.h"
#include "gui/installation_dialogs.h"
#include "gui/logbook_window.h"
#include "gui/main_window.h"
#include "gui/overview_window.h"
#include "host/installations.h"
#include "installation/logbook.h"
#include "support/fakes.h"
#include "texts/location_table.h"

namespace vu1::gui {
namespace {

namespace fs = std::filesystem;

// The system's map of the port tests: COM1 the USB adapter, COM2 the other port.
host::PortMap TwoSystemPorts() {
  // With no network port the map numbers the USB device 1 and the other device 2, as the emptied
  // case of the port test expects; so 3 is the first number without a device, which the
  // new-installation dialog offers.
  return host::PortMap(
      [] {
        return std::vector<QString>{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
      },
      host::ShellSystem::kOther);
}

// Turns Latin-1 literals into QString pairs so an expected port map can be written as a brace list
// and compared whole with PortMap::entries().
std::vector<std::pair<int, QString>> Entries(
    std::initializer_list<std::pair<int, const char*>> entries) {
  std::vector<std::pair<int, QString>> out;
  for (const auto& [n, device] : entries) out.emplace_back(n, QString::fromLatin1(device));
  return out;
}

// Lets act fill in the installation dialog that open (a menu entry) shows.
void InDialog(const std::function<void()>& open, std::function<void(InstallationDialog&)> act) {
  // The handler is armed before open runs because the dialog is modal: the menu slot does not
  // return while it is shown, so act must accept or reject it from inside; a modal of another type
  // fails the assertion there.
  test::WhenModal([act = std::move(act)](QWidget* modal) {
    auto* dialog = dynamic_cast<InstallationDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
  open();
}

class InstallationMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from an initialised location table, whose entries read "Keine Ortsangabe",
    // as the No answer of the new-installation test checks.
    ASSERT_TRUE(settingsDir.isValid());
    InitLocationTable(running.tool());
  }
  // Tests call this for names not yet on disk and then find the folder there, so it makes a
  // missing installation as well as opening one; on failure the error is reported and an empty
  // folder returned so the test goes on to its own checks.
  host::InstallationFolder open(const std::string& name) {
    std::string error;
    std::optional<host::InstallationFolder> f = host::OpenInstallation(dir.dataDir(), name, &error);
    EXPECT_TRUE(f) << error;
    return f ? *f : host::InstallationFolder{};
  }
  // Reads the key the menu writes under group "installation"; an empty string means nothing is
  // remembered.
  QString remembered() const {
    return QSettings(settingsFile, QSettings::IniFormat).value("installation/name").toString();
  }

  QTemporaryDir settingsDir;
  // Declared after settingsDir because members initialise in declaration order and filePath needs
  // the directory made first.
  QString settingsFile = settingsDir.filePath(QStringLiteral("vu1tool.ini"));
  vu1::test::TempDataDir dir;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  std::string error;
  // running is built from dir, op and log declared above it, and window from running's shell below
  // it; reordering these members would hand either one an object not yet constructed.
  host::RunningTool running{host::PortMap{}, dir.dataDir(), op, log};
  MainWindow window{running.shell()};
};

TEST_F(InstallationMenuTest, TheCurrentInstallationIsShownAndRememberedAcrossRuns) {
  open(
      "Klinikum S\xC3\xBC"
      "d");
  {
    // The inner scope ends this menu and keeps only the settings file, so the second run below
    // sees nothing but what was remembered.
    InstallationMenu menu(window, running, settingsFile);
    menu.start(std::nullopt);
    // In the data folder itself the title is plain, the field says no installation, and editing is
    // disabled since there is nothing to edit.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VU1 Tool"));
    EXPECT_EQ(menu.field()->text(), QStringLiteral("keine Anlage"));
    EXPECT_FALSE(window.widgets().mnuAnlageBearbeiten->isEnabled());
    ASSERT_EQ(menu.choose(open("Klinikum S\xC3\xBC"
                               "d")),
              host::SwitchOutcome::kSwitched);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VU1 Tool \u2013 Klinikum S\u00fcd"));
    EXPECT_EQ(menu.field()->text(), QStringLiteral("Anlage: Klinikum S\u00fcd"));
    EXPECT_TRUE(window.widgets().mnuAnlageBearbeiten->isEnabled());
    EXPECT_EQ(remembered(), QStringLiteral("Klinikum S\u00fcd"));
    // Choosing it again keeps the table as it is, unsaved edits too, and asks nothing.
    SetLocationText(running.tool(), 1, "Getippt");
    // Marks the typed text as unsaved; choosing the installation already current returns kKept
    // before any question about unsaved texts, which is why no box is recorded.
    running.tool().g.textsChanged = true;
    EXPECT_EQ(menu.choose(open("Klinikum S\xC3\xBC"
                               "d")),
              host::SwitchOutcome::kKept);
    EXPECT_EQ(LocationText(running.tool(), 1), "Getippt");
    EXPECT_TRUE(op.boxes.empty());
  }
  // The next run starts in it.
  host::RunningTool next{host::PortMap{}, dir.dataDir(), op, log};
  MainWindow nextWindow{next.shell()};
  InstallationMenu nextMenu(nextWindow, next, settingsFile);
  // start with nullopt falls back to the name the first menu remembered for this same data folder.
  nextMenu.start(std::nullopt);
  ASSERT_TRUE(next.installation());
  EXPECT_EQ(next.installation()->info.name,
            "Klinikum S\xC3\xBC"
            "d");
  EXPECT_EQ(nextWindow.windowTitle(), QStringLiteral("VU1 Tool \u2013 Klinikum S\u00fcd"));
}

TEST_F(InstallationMenuTest, ARememberedInstallationThatIsGoneIsForgotten) {
  const host::InstallationFolder gone = open("Alt");
  {
    InstallationMenu before(window, running, settingsFile);
    // Choosing writes the name to the settings file together with dir's data folder.
    ASSERT_EQ(before.choose(gone), host::SwitchOutcome::kSwitched);
  }
  // Run with another data folder, where the remembered one is not: it stays remembered.
  vu1::test::TempDataDir other;
  host::RunningTool elsewhere{host::PortMap{}, other.dataDir(), op, log};
  MainWindow otherWindow{elsewhere.shell()};
  // The entry belongs to the first data folder, so here it does not apply: nothing is chosen,
  // nothing is logged and the entry is left for that folder.
  InstallationMenu(otherWindow, elsewhere, settingsFile).start(std::nullopt);
  EXPECT_FALSE(elsewhere.installation());
  EXPECT_EQ(remembered(), QStringLiteral("Alt"));
  EXPECT_TRUE(log.lines.empty());

  fs::remove_all(gone.folder);
  // Takes the first tool back to the data folder itself after its installation's folder was
  // removed under it.
  ASSERT_TRUE(running.chooseInstallation(std::nullopt, &error));
  host::RunningTool next{host::PortMap{}, dir.dataDir(), op, log};
  MainWindow nextWindow{next.shell()};
  InstallationMenu menu(nextWindow, next, settingsFile);
  // Now the remembered installation is missing from its own data folder: start forgets it, empties
  // the settings entry and writes exactly one log line.
  menu.start(std::nullopt);
  EXPECT_FALSE(next.installation());
  EXPECT_EQ(nextWindow.windowTitle(), QStringLiteral("VU1 Tool"));
  EXPECT_TRUE(remembered().isEmpty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("\"Alt\" of the last run no longer exists"), std::string::npos)
      << log.lines[0];
}

TEST_F(InstallationMenuTest, TheLogbookAndTheReportFollowTheChosenInstallation) {
  // The window gets the same settings file as the menu.
  window.setSettingsFile(settingsFile);
  InstallationMenu menu(window, running, settingsFile);
  menu.start(std::nullopt);
  const Form1Widgets& w = window.widgets();
  EXPECT_FALSE(w.mnuBetriebsbuch->isEnabled());
  window.widgets().mnuUebersicht->trigger();
  OverviewWindow* overview = window.overviewWindow();
  ASSERT_NE(overview, nullptr);
  overview->widgets().txtAnlage->setText(QStringLiteral("Typed"));
  // Emitted by hand so the typed name is taken as if the operator had left the field; it belongs
  // to the data folder itself and comes back at the end.
  emit overview->widgets().txtAnlage->editingFinished();

  const host::InstallationFolder nord = open("Nord");
  ASSERT_EQ(menu.choose(nord), host::SwitchOutcome::kSwitched);
  ASSERT_TRUE(w.mnuBetriebsbuch->isEnabled());
  // The overview's report name follows the chosen installation and replaces what was typed.
  EXPECT_EQ(overview->widgets().txtAnlage->text(), QStringLiteral("Nord"));
  w.mnuBetriebsbuch->trigger();
  LogbookWindow* logbook = window.logbookWindow();
  ASSERT_NE(logbook, nullptr);
  EXPECT_TRUE(logbook->isVisible());
  // The logbook file is kLogbookFileName inside the installation's folder.
  EXPECT_EQ(logbook->logbook(), nord.folder / kLogbookFileName);

  // Open windows follow a switch: the other logbook, the other name on the report.
  const host::InstallationFolder sued = open(
      "S\xC3\xBC"
      "d");
  ASSERT_EQ(menu.choose(sued), host::SwitchOutcome::kSwitched);
  EXPECT_EQ(logbook->logbook(), sued.folder / kLogbookFileName);
  EXPECT_EQ(overview->widgets().txtAnlage->text(), QStringLiteral("S\u00fcd"));

  // Back in the data folder itself: no logbook, and the name typed for it.
  ASSERT_EQ(menu.choose(std::nullopt), host::SwitchOutcome::kSwitched);
  // With no installation there is no logbook: an open logbook window is hidden and its menu entry
  // disabled.
  EXPECT_FALSE(logbook->isVisible());
  EXPECT_FALSE(w.mnuBetriebsbuch->isEnabled());
  EXPECT_EQ(overview->widgets().txtAnlage->text(), QStringLiteral("Typed"));
}

TEST_F(InstallationMenuTest, TheDialogRefusesANameNoInstallationCanHave) {
  const struct {
    QString name;
    QString why;
  } cases[] = {
      {QString(), QStringLiteral("Bitte einen Namen eingeben.")},
      {QStringLiteral("   "), QStringLiteral("Der Name darf nicht nur aus Leerzeichen bestehen.")},
      {QStringLiteral("a\tb"), QStringLiteral("Der Name darf keine Steuerzeichen enthalten.")},
      {QString(201, QLatin1Char('x')),
       QStringLiteral("Der Name ist zu lang (h\u00f6chstens 200 Bytes).")},
  };
  for (const auto& c : cases) {
    InstallationDialog dialog(&window);
    dialog.txtName->setText(c.name);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name.toStdString();
    EXPECT_EQ(dialog.lblFehler->text(), c.why);
  }
  InstallationDialog dialog(&window);
  // The dialog takes dots and slashes in a name as they are; info().name keeps it unchanged.
  dialog.txtName->setText(QStringLiteral("../Halle 3"));
  dialog.txtAdresse->setText(QStringLiteral("Hauptstr. 1"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.info().name, "../Halle 3");
  EXPECT_EQ(dialog.info().address, "Hauptstr. 1");
}

TEST_F(InstallationMenuTest, TheListSearchesNameAndAddressAndKeepsTheDataFolderRow) {
  for (const auto& [name, address] :
       {std::pair{"Klinikum Nord", "Nordring 5"}, std::pair{"Rathaus", "Marktplatz 1, Nordstadt"},
        std::pair{"Schule", "Bergweg 2"}}) {
    host::InstallationFolder f = open(name);
    f.info.address = address;
    ASSERT_TRUE(host::SaveInstallationInfo(f.folder, f.info).ok());
  }
  // Built with "Schule" as the current installation so its row is selected at first.
  InstallationListDialog dialog(host::ListInstallations(dir.dataDir(), log), std::string("Schule"),
                                &window);
  // The data-folder row always comes first; the rest are in name order, as the next test shows
  // with "Nord" made after "Schule" yet listed before it.
  EXPECT_EQ(dialog.shownNames(),
            (QStringList{RootRowCaption(), QStringLiteral("Klinikum Nord"),
                         QStringLiteral("Rathaus"), QStringLiteral("Schule")}));
  // The current installation is selected at first.
  dialog.accept();
  ASSERT_TRUE(dialog.chosen());
  EXPECT_EQ(dialog.chosen()->info.name, "Schule");

  // The search matches name and address case-insensitively: "Klinikum Nord" by its name, "Rathaus"
  // by its address, while "Schule" drops out.
  dialog.txtSuche->setText(QStringLiteral("nord"));
  EXPECT_EQ(dialog.shownNames(), (QStringList{RootRowCaption(), QStringLiteral("Klinikum Nord"),
                                              QStringLiteral("Rathaus")}));
  ASSERT_TRUE(dialog.chosen());  // the first match
  EXPECT_EQ(dialog.chosen()->info.name, "Klinikum Nord");
  dialog.txtSuche->setText(QStringLiteral("nichts davon"));
  EXPECT_EQ(dialog.shownNames(), QStringList{RootRowCaption()});
  // When only the data-folder row is left, chosen() is empty, which means the data folder itself.
  EXPECT_FALSE(dialog.chosen());  // the data folder itself

  // Enter in the search box chooses, Escape closes.
  for (const auto& [key, result] : {std::pair{Qt::Key_Return, QDialog::Accepted},
                                    std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
    // Reset so that an Accepted left over from an earlier accept cannot pass the Escape case.
    dialog.setResult(-1);
    dialog.show();
    // The dialog must be shown and exposed for key clicks to reach the search box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(dialog.txtSuche, key);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), result);
  }
}

// An installation whose Anlage.ini could not be read whole is in the list all the same, marked,
// with what could not be read at hand; it can be chosen.
TEST_F(InstallationMenuTest, TheListShowsWhatCouldNotBeReadOfAnInfoFile) {
  open("Schule");
  const std::filesystem::path spoilt = dir.dataDir() / "Nord";
  ASSERT_TRUE(std::filesystem::create_directory(spoilt));
  {
    QFile ini(QString::fromStdU16String((spoilt / kInstallationInfoFileName).u16string()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The second line has no '=', so the file is only partly readable; the first line still gives
    // the address.
    ini.write("address=Hof\nHausmeister Paul\n");
  }
  InstallationListDialog dialog(host::ListInstallations(dir.dataDir(), log), std::nullopt, &window);
  EXPECT_EQ(dialog.shownNames(),
            (QStringList{RootRowCaption(), QStringLiteral("Nord"), QStringLiteral("Schule")}));
  // Row 0 is the data-folder row, so Nord, the first installation by name, is row 1.
  const QModelIndex nord = dialog.lstAnlagen->model()->index(1, 0);
  const QString tip = nord.data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(QStringLiteral("Anlage.ini konnte nicht ganz gelesen werden")))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("line 2 has no '='"))) << tip.toStdString();
  EXPECT_FALSE(nord.data(Qt::DecorationRole).isNull()) << "a warning sign";
  // Schule's file was read whole, so its row has no warning sign.
  EXPECT_TRUE(dialog.lstAnlagen->model()->index(2, 0).data(Qt::DecorationRole).isNull());
  dialog.lstAnlagen->selectRow(1);
  dialog.accept();
  ASSERT_TRUE(dialog.chosen());
  EXPECT_EQ(dialog.chosen()->folder, spoilt);
  EXPECT_EQ(dialog.chosen()->info.address, "Hof");
}

TEST_F(InstallationMenuTest, EditingKeepsAddressAndNotesInTheInfoFile) {
  InstallationMenu menu(window, running, settingsFile);
  ASSERT_EQ(menu.choose(open("Halle")), host::SwitchOutcome::kSwitched);
  test::WhenModal([](QWidget* modal) {
    auto* dialog = dynamic_cast<InstallationDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->txtAdresse->setText(QStringLiteral("Am Hafen 7"));
    dialog->txtNotizen->setPlainText(QStringLiteral("Schl\u00fcssel beim Pf\u00f6rtner\nTor 2"));
    dialog->accept();
  });
  menu.editCurrent();
  // Opened anew from disk so the check is on the info file, not on the menu's copy; the next check
  // shows the running tool got the same notes.
  const host::InstallationFolder again = open("Halle");
  EXPECT_EQ(again.info.address, "Am Hafen 7");
  EXPECT_EQ(again.info.notes, "Schl\xC3\xBCssel beim Pf\xC3\xB6rtner\nTor 2");
  EXPECT_EQ(running.installation()->info.notes, again.info.notes);
  // Written whole and renamed: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(again.folder), fs::directory_iterator()), 1);
}

// The network port typed in the dialog is saved in the info file as --port takes it and is what
// its number reaches from then on, as if the installation had been chosen with it.
TEST_F(InstallationMenuTest, ANetworkPortTypedInTheDialogIsSavedAndReachedFromThenOn) {
  test::ModalGuard guard;
  // Its own tool and window, with system devices at numbers 1 and 2, so a network port has to find
  // a free number or take one over.
  host::RunningTool ported{TwoSystemPorts(), dir.dataDir(), op, log};
  MainWindow portedWindow{ported.shell()};
  InstallationMenu menu(portedWindow, ported, settingsFile);
  const auto saved = [this] {
    const std::optional<host::InstallationFolder> f =
        host::FindInstallation(dir.dataDir(), "Halle");
    // A placeholder info when the installation is missing lets the comparisons below fail with a
    // readable value instead of dereferencing nothing.
    return f ? f->info : InstallationInfo{"(not found)", {}, {}};
  };

  // A new installation's line goes on the first number without a port.
  InDialog([&menu] { menu.newInstallation(); },
           [](InstallationDialog& d) {
             EXPECT_EQ(d.spnPort->value(), 3);
             d.txtName->setText(QStringLiteral("Halle"));
             d.txtAdresse->setText(QStringLiteral("Am Hafen 7"));
             d.txtPort->setText(QStringLiteral("tcp://10.20.30.40:4001"));
             d.accept();
           });
  ASSERT_TRUE(ported.installation());
  // The port is saved in the form --port takes, number and device joined by '=', and the link
  // reaches the device at that number at once.
  EXPECT_EQ(saved().port, "COM3=tcp://10.20.30.40:4001");
  EXPECT_EQ(ported.link().deviceName(3), "tcp://10.20.30.40:4001");

  // Refused: the dialog stays open, and neither the file nor the map changes.
  const std::string before = dir.read("Halle/Anlage.ini");
  bool stayedOpen = false;
  InDialog([&menu] { menu.editCurrent(); },
           [&stayedOpen](InstallationDialog& d) {
             EXPECT_EQ(d.txtPort->text(), QStringLiteral("tcp://10.20.30.40:4001"));
             EXPECT_EQ(d.spnPort->value(), 3);
             d.txtAdresse->setText(QStringLiteral("Am Hafen 9"));
             d.txtPort->setText(QStringLiteral("tcp://10.20.30.40"));
             d.accept();
             // Read right after accept(): a refused accept leaves the dialog open, and reject()
             // then closes it so the slot can return.
             stayedOpen = d.isVisible();
             EXPECT_TRUE(d.lblFehler->text().contains(QStringLiteral("TCP-Port")));
             d.reject();
           });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(dir.read("Halle/Anlage.ini"), before);
  EXPECT_EQ(ported.installation()->info.port, "COM3=tcp://10.20.30.40:4001");
  EXPECT_EQ(ported.link().deviceName(3), "tcp://10.20.30.40:4001");

  // Moved to another number: the system's port there steps aside, the old number is free again.
  InDialog([&menu] { menu.editCurrent(); },
           [](InstallationDialog& d) {
             d.txtPort->setText(QStringLiteral("rfc2217://vu1.example:7001"));
             // Moving to 2 makes the system device there step aside, and number 3 drops out of the
             // map.
             d.spnPort->setValue(2);
             d.accept();
           });
  EXPECT_EQ(saved().port, "COM2=rfc2217://vu1.example:7001");
  EXPECT_EQ(saved().address, "Am Hafen 7");
  EXPECT_EQ(ported.link().portMap().entries(),
            Entries({{1, "/dev/ttyUSB0"}, {2, "rfc2217://vu1.example:7001"}}));

  // Emptied: no network port, the map the tool was started with.
  InDialog([&menu] { menu.editCurrent(); },
           [](InstallationDialog& d) {
             d.txtPort->clear();
             d.accept();
           });
  EXPECT_EQ(saved().port, "");
  EXPECT_EQ(dir.read("Halle/Anlage.ini").find("port="), std::string::npos);
  // With the port emptied, the saved info has no port key at all and the map is again the one the
  // tool started with.
  EXPECT_EQ(ported.link().portMap().entries(), Entries({{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}}));
}

// An edit that leaves the port alone writes the file's port back byte for byte, whatever it holds:
// a device path, a value in lower case, one the dialog would refuse (chosen while --port gave the
// ports, which then win).
TEST_F(InstallationMenuTest, AnEditThatLeavesThePortAloneKeepsTheFilesPort) {
  test::ModalGuard guard;
  // Ports given at start win over any installation's port, so the map below stays this one entry
  // whatever the info file holds.
  host::RunningTool given{*host::PortMap::fromOptions({QStringLiteral("COM1=/dev/pts/1")}, nullptr),
                          dir.dataDir(), op, log};
  MainWindow givenWindow{given.shell()};
  InstallationMenu menu(givenWindow, given, settingsFile);
  // Port values the dialog would show or refuse differently: lower case, a device path, a network
  // device with no port number.
  for (const auto& [name, port] :
       {std::pair{"Nord", "com7=/dev/ttyS9"}, std::pair{"West", "COM5=tcp://10.20.30.40"},
        std::pair{"Ost", "com2=tcp://h:1"}}) {
    SCOPED_TRACE(port);
    host::InstallationFolder f = open(name);
    f.info.notes = "Tor 2";
    // A texts file and notes are set too, so the byte comparison covers every field the edit did
    // not touch.
    f.info.textsFile = "C:\\texte\\halle.txt";
    f.info.port = port;
    ASSERT_TRUE(host::SaveInstallationInfo(f.folder, f.info).ok());
    ASSERT_EQ(menu.choose(f), host::SwitchOutcome::kSwitched);
    InDialog([&menu] { menu.editCurrent(); },
             [](InstallationDialog& d) {
               d.txtAdresse->setText(QStringLiteral("Am Hafen 7"));
               d.accept();
             });
    f.info.address = "Am Hafen 7";
    // Compared with the encoding of the expected info: only the address changed, the port string
    // is written back exactly as it was.
    EXPECT_EQ(dir.read(std::string(name) + "/" + kInstallationInfoFileName),
              EncodeInstallationInfo(f.info));
    EXPECT_EQ(given.link().portMap().entries(), Entries({{1, "/dev/pts/1"}}));
  }
}

// A switch is said at the window's foot with what the table holds then, until a job reports.
// "Neue Anlage…" while the table holds texts of its own asks whether the new installation takes
// them: Yes keeps them and saves them in its folder, so that they come back when it is chosen
// again; No gives it an initialised table; Cancel makes nothing.
TEST_F(InstallationMenuTest, ChoosingSaysWhatTheTableHoldsAndANewOneMayKeepItsTexts) {
  InstallationMenu menu(window, running, settingsFile);
  Tool& t = running.tool();
  // Reads the job-status label by its object name; JobStatusBar gives it "jobStatus" when built.
  const auto message = [&] { return window.statusBar()->findChild<QLabel*>("jobStatus")->text(); };
  const host::InstallationFolder sued = open(
      "Klinikum S\xC3\xBC"
      "d");
  {
    std::ofstream download(sued.folder / "VU1_Orte.txt", std::ios::binary);
    // 999 lines in the installation's texts file, so choosing it loads a full table.
    for (int a = 1; a <= 999; ++a) download << " Saal " << a << "\r\n";
  }
  ASSERT_EQ(menu.choose(sued), host::SwitchOutcome::kSwitched);
  EXPECT_EQ(message(),
            QStringLiteral("Anlage Klinikum S\u00fcd gew\u00e4hlt: 999 Ortstexte geladen"));
  ASSERT_EQ(menu.choose(std::nullopt), host::SwitchOutcome::kSwitched);
  EXPECT_EQ(message(),
            QStringLiteral("Datenordner gew\u00e4hlt (keine Anlage): keine gespeicherten "
                           "Ortstexte, Tabelle initialisiert"));
  // A job's report ends the chosen note: JobStatusBar::draw drops the note once the last report
  // number differs from the one it was shown at.
  running.shell().deliver([](Tool& tool) {
    EndJob(tool, {.job = Job::kServiceCommand, .outcome = Outcome::kDone, .what = "Licht Ein"});
  });
  EXPECT_EQ(message(), QStringLiteral("Licht Ein gesendet"));

  // made says whether the installation exists afterwards, kept whether the table still holds the
  // typed texts.
  const struct {
    int answer;
    const char* name;
    bool made;
    bool kept;
    QString said;  // the start of the status bar's message afterwards
  } cases[] = {
      {kAnswerYes, "Halle", true, true,
       QStringLiteral("Anlage Halle gew\u00e4hlt: Ortstexte der Tabelle \u00fcbernommen, "
                      "gespeichert in ")},
      {kAnswerNo, "Keller", true, false,
       QStringLiteral("Anlage Keller gew\u00e4hlt: keine gespeicherten Ortstexte")},
      {kAnswerCancel, "Dach", false, true, QStringLiteral("Anlage Keller gew\u00e4hlt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Three texts of the table's own, so the question counts 3.
    for (int a = 1; a <= 3; ++a) SetLocationText(t, a, "Raum " + std::to_string(a));
    op.boxes.clear();
    // The fake operator answers the one box with this value.
    op.answers = {c.answer};
    InDialog([&menu] { menu.newInstallation(); },
             [&c](InstallationDialog& d) {
               d.txtName->setText(QString::fromLatin1(c.name));
               d.accept();
             });
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text,
              "Die Tabelle enth\xE4lt 3 Ortstexte.\r\nSollen sie f\xFCr die neue "
              "Anlage \x84" +
                  std::string(c.name) +
                  "\x93 \xFC"
                  "bernommen werden?");
    EXPECT_EQ(op.boxes[0].flags, kMsgYesNoCancelYesFirst);
    EXPECT_EQ(host::FindInstallation(dir.dataDir(), c.name).has_value(), c.made);
    EXPECT_EQ(LocationText(t, 2), c.kept ? "Raum 2" : "Keine Ortsangabe");
    EXPECT_TRUE(message().startsWith(c.said)) << message().toStdString();
    EXPECT_FALSE(t.g.textsChanged);
  }
  // Halle's texts are in its folder and named in its info file: chosen again, they are loaded.
  const std::optional<host::InstallationFolder> halle =
      host::FindInstallation(dir.dataDir(), "Halle");
  ASSERT_TRUE(halle);
  EXPECT_EQ(fs::path(halle->info.textsFile), halle->folder / host::kKeptTextsFileName);
  // Runs on the tool's side through deliver, so choosing Halle must bring the texts back from its
  // saved file.
  running.shell().deliver([](Tool& tool) { InitLocationTable(tool); });
  ASSERT_EQ(menu.choose(halle), host::SwitchOutcome::kSwitched);
  EXPECT_EQ(LocationText(t, 2), "Raum 2");
  // 999, not 3: the saved file holds the whole table, typed and initialised entries alike.
  EXPECT_EQ(message(), QStringLiteral("Anlage Halle gew\u00e4hlt: 999 Ortstexte geladen"));

  // A name that is taken opens that installation with its own texts, and asks nothing.
  op.boxes.clear();
  // Klinikum Süd exists, so "Neue Anlage…" opens it with its own texts and no question is asked.
  InDialog([&menu] { menu.newInstallation(); },
           [](InstallationDialog& d) {
             d.txtName->setText(QStringLiteral("Klinikum S\u00fcd"));
             d.accept();
           });
  EXPECT_TRUE(op.boxes.empty());
  EXPECT_EQ(LocationText(t, 2), "Saal 2");
  EXPECT_EQ(message(),
            QStringLiteral("Anlage Klinikum S\u00fcd gew\u00e4hlt: 999 Ortstexte geladen"));
}

TEST_F(InstallationMenuTest, ALogbookLineThatCannotBeWrittenIsShown) {
  InstallationMenu menu(window, running, settingsFile);
  const host::InstallationFolder halle = open("Halle");
  ASSERT_EQ(menu.choose(halle), host::SwitchOutcome::kSwitched);
  // A directory in the logbook's place makes appending a line to it fail.
  fs::create_directory(halle.folder / kLogbookFileName);  // no file can be appended there
  bool boxShown = false;
  test::WhenModal([&boxShown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    boxShown = box->text().contains(QStringLiteral("Betriebsbuch"));
    box->accept();
  });
  // Ending a job is what tries to write the logbook line, and its failure then reaches the field
  // and a message box.
  running.shell().deliver(
      [](Tool& t) { EndJob(t, {.job = Job::kServiceCommand, .outcome = Outcome::kDone}); });
  EXPECT_TRUE(menu.field()->text().endsWith(QStringLiteral("Betriebsbuch nicht geschrieben!")))
      << menu.field()->text().toStdString();
  EXPECT_FALSE(menu.field()->toolTip().isEmpty());
  // The box may come after deliver has returned, so the test waits for it rather than checking at
  // once.
  EXPECT_TRUE(test::WaitUntil([&] { return boxShown; }));
}

}  // namespace
}  // namespace vu1::gui
