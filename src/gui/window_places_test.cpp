/*
 * Tests for WindowPlaces, the part that decides where the tool's own windows open. A table of
 * cases checks the pure placing rule, Fit, against fixed screen areas. A fixture with a shown
 * owner window checks centring over the owner, remembering a place across hide and show and across
 * a new WindowPlaces on the same INI file, and running without a file. A last fixture drives the
 * whole tool on a single 910x480 area and checks that each window opens wholly inside it.
 */
#include "gui/window_places.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "events/dispatcher.h"
#include "gui/ext_pc_window.h"
#include "gui/logbook_window.h"
#include "gui/main_window.h"
#include "gui/monitor_window.h"
#include "gui/overview_window.h"
#include "gui/unit_exchange_test_support.h"
#include "host/qt_compat.h"
#include "monitor/traffic_record.h"
#include "sim/sim_unit.h"
#include "support/tool_fixture.h"
#include "testbook/book_download.h"

namespace vu1::gui {
namespace {

// Screens' available areas: a laptop of 1366x768 less a task bar, a second screen to its right,
// and the laptop's at a scale of 1.5.
const QRect kLaptop(0, 0, 1366, 728);
// Starts where the laptop's area ends (x 1366), so a window can straddle the two screens.
const QRect kRight(1366, 0, 1920, 1040);
// The case names give this as the laptop's area at a scale of 1.5.
const QRect kLaptopAt1_5(0, 0, 910, 480);

// Each case gives Fit a remembered place, the place to use otherwise, and the available areas.
// Examples from the table: centred is (1366-600)/2 = 383 by (728-400)/2 = 164. A window at
// 1000,600 of 700x500 is moved in to 1366-700 = 666 by 728-500 = 228. At scale 1.5, 233,44 900x640
// becomes 910-900 = 10 by 0, its height cut to 480.
TEST(WindowPlacesTest, FitKeepsAPlaceOnAScreenAndBringsEveryOtherInside) {
  struct Case {
    const char* name;
    // A place whose top lies above every area, as in the case at y -40, is not moved in: the case
    // expects otherwise instead.
    QRect remembered;  // invalid: nothing remembered
    QRect otherwise;
    QList<QRect> areas;
    QRect expected;
  };
  const QRect centred(383, 164, 600, 400);
  const Case cases[] = {
      {"remembered, on the screen", {50, 60, 700, 500}, centred, {kLaptop}, {50, 60, 700, 500}},
      {"nothing remembered: centred", {}, centred, {kLaptop}, centred},
      {"remembered off every screen", {3000, 2000, 600, 400}, centred, {kLaptop}, centred},
      {"title bar above the screen", {50, -40, 600, 400}, centred, {kLaptop}, centred},
      {"title bar on, the rest beyond the right and bottom edges: moved in",
       {1000, 600, 700, 500},
       centred,
       {kLaptop},
       {666, 228, 700, 500}},
      {"larger than the screen: shrunk to it", {10, 10, 1500, 900}, centred, {kLaptop}, kLaptop},
      {"centred place partly off: moved in",
       {},
       {-100, 500, 600, 400},
       {kLaptop},
       {0, 328, 600, 400}},
      {"on the second screen: stays there",
       {1500, 100, 900, 640},
       centred,
       {kLaptop, kRight},
       {1500, 100, 900, 640}},
      {"title bar on the second screen, partly on the first: moved onto the second",
       {1300, 100, 900, 640},
       centred,
       {kLaptop, kRight},
       {1366, 100, 900, 640}},
      {"the second screen unplugged: its size centred on the first",
       {1500, 100, 900, 640},
       centred,
       {kLaptop},
       {233, 44, 900, 640}},
      {"scale 1.5: a window remembered at scale 1 shrunk onto the smaller screen",
       {233, 44, 900, 640},
       centred,
       {kLaptopAt1_5},
       {10, 0, 900, 480}},
      {"scale 1.5: centred over a main window, taller than the screen",
       {},
       {5, -80, 900, 640},
       {kLaptopAt1_5},
       {5, 0, 900, 480}},
  };
  // SCOPED_TRACE puts the case's name on any failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument, 30, is the same for every case.
    const QRect placed = WindowPlaces::Fit(c.remembered, c.otherwise, c.areas, 30);
    EXPECT_EQ(placed, c.expected);
    // Besides the exact place, every result must lie wholly inside one of the areas.
    EXPECT_TRUE(std::any_of(c.areas.begin(), c.areas.end(),
                            [&](const QRect& area) { return area.contains(placed); }));
  }
}

// The owner is shown and exposed in SetUp, before any test shows a window, so its frame geometry
// is final when windows are centred over it.
class WindowPlacesShowTest : public ::testing::Test {
 protected:
  // The owner sits 40,30 inside the primary screen's available area, so a window of 200x150
  // centred over it fits on that screen.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    owner.setObjectName(QStringLiteral("Form1"));
    owner.setGeometry(screen.left() + 40, screen.top() + 30, 500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  }
  // A window of its own as the tool makes them, looked after by places.
  std::unique_ptr<QWidget> secondary(WindowPlaces& places) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("frmUebersicht"));
    window->resize(200, 150);
    // The window is only registered here; its place is decided when it is shown.
    places.manage(*window, owner);
    return window;
  }
  QString settingsFile() const { return dir.filePath(QStringLiteral("vu1tool.ini")); }

  QTemporaryDir dir;
  QWidget owner;
};

// The inner block ends both the window and the first WindowPlaces before a new one reads the same
// file, as a second run of the tool would.
TEST_F(WindowPlacesShowTest, OpensCentredOverItsOwnerAndComesBackWhereItWasLeft) {
  {
    WindowPlaces places(settingsFile());
    auto window = secondary(places);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // With nothing remembered, the window's frame is centred on the owner's frame.
    EXPECT_EQ(window->frameGeometry().center(), owner.frameGeometry().center());

    window->move(owner.x() + 5, owner.y() + 7);
    window->resize(260, 180);
    window->hide();  // remembered
    window->show();  // later in the same run: where the operator left it
    EXPECT_EQ(window->pos(), QPoint(owner.x() + 5, owner.y() + 7));
  }
  // A place read back from the file, not one held in memory.
  WindowPlaces nextRun(settingsFile());
  auto window = secondary(nextRun);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->pos(), QPoint(owner.x() + 5, owner.y() + 7));
  // The size is restored along with the position.
  EXPECT_EQ(window->size(), QSize(260, 180));
}

// The place is written straight into the INI file before WindowPlaces reads it.
TEST_F(WindowPlacesShowTest, APlaceOffEveryScreenIsIgnored) {
  QSettings(settingsFile(), QSettings::IniFormat)
      .setValue(QStringLiteral("windows/frmUebersicht"), QRect(20000, 20000, 240, 160));
  WindowPlaces places(settingsFile());
  auto window = secondary(places);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Only the position is dropped: the remembered 240x160 replaces the window's own 200x150.
  EXPECT_EQ(window->frameGeometry().size(), QSize(240, 160));  // the size still counts
  EXPECT_EQ(window->frameGeometry().center(), owner.frameGeometry().center());
}

TEST_F(WindowPlacesShowTest, WithoutASettingsFileNothingIsRemembered) {
  // An empty path: hiding writes nothing, and the window still opens centred.
  WindowPlaces places{QString()};
  auto window = secondary(places);
  window->show();
  window->hide();
  EXPECT_FALSE(QFile::exists(settingsFile()));
  EXPECT_EQ(window->frameGeometry().center(), owner.frameGeometry().center());
}

// A laptop's 1366x768 screen at a scale of 1.5 gives the windows 910x512 pixels, less its
// panel; a run at scale 1 left the windows of their own where that screen has no room for them.
class WindowsAtOneAndAHalfTest : public vu1::test::ToolFixture {
 protected:
  // Runs the exchange between the port and the simulated unit.
  void exchange() { test::ExchangeWithUnit(port, unit, shell); }

  host::Shell shell{tool, nullptr};
  // The unit's log lines are dropped.
  sim::SimUnit unit{sim::SimOptions{}, [](std::string_view) {}};
  QTemporaryDir dir;
};

// Remembered places from a run at scale 1 are each off the 910x480 area in a different way: too
// large for it, beyond its right and bottom edges, and left of it.
TEST_F(WindowsAtOneAndAHalfTest, EveryWindowOpensWhollyOnTheScreen) {
  // The windows' least sizes come from their captions' widths.
  if (compat::FontFamilies<QFontDatabase>().isEmpty()) {
    // Without fonts the captions cannot be measured, so the windows' least sizes cannot be
    // checked.
    GTEST_SKIP() << "no fonts to measure the captions with (Qt's offscreen platform on Windows)";
  }
  ASSERT_TRUE(dir.isValid());
  const QString settings = dir.filePath(QStringLiteral("vu1tool.ini"));
  {
    // QSettings writes to the file when it is destroyed at the end of this block, before the main
    // window reads it.
    QSettings remembered(settings, QSettings::IniFormat);
    remembered.setValue(QStringLiteral("windows/frmUebersicht"), QRect(233, 44, 900, 640));
    remembered.setValue(QStringLiteral("windows/frmMonitor"), QRect(1200, 600, 1000, 480));
    remembered.setValue(QStringLiteral("windows/frmBetriebsbuch"), QRect(-300, 100, 900, 600));
  }
  MainWindow window(shell);
  window.setSettingsFile(settings);
  // Replaces the real screens with the single scale-1.5 area the places are checked against.
  window.places().setAreas({kLaptopAt1_5});
  TrafficRecord record(clock);
  MonitorWindow monitor(record);
  ExtPcWindow form3(shell);
  // The monitor and the external PC window are managed here, with the main window as their owner.
  window.places().manage(monitor, window);
  window.places().manage(form3, window);
  // A test-book entry, so that "Übersicht" shows its results and the long line naming their file.
  skipPortSearch();
  openPort();
  shell.deliver(cmdDownloadTestBook_Click);
  exchange();
  // Exactly one entry file must have been written, so the overview has results to show.
  ASSERT_EQ(tool.g.testBook.entryFilesWritten, 1u);

  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"main window",
       [&] {
         // The main window is the first case, so it is shown before any window centred over it
         // opens.
         window.show();
         return &window;
       }},
      {"Uebersicht",
       [&] {
         window.widgets().cmdUebersicht->click();
         return window.overviewWindow();
       }},
      {"Monitor",
       [&] {
         monitor.showAndRaise();
         return &monitor;
       }},
      {"external PC window",
       [&] {
         shell.deliver([](Tool& t) { t.form3.window.show(); });
         return &form3;
       }},
      {"Betriebsbuch",
       [&] {
         window.openLogbook(files.dataDir() / kLogbookFileName, QStringLiteral("Anlage"));
         return window.logbookWindow();
       }},
  };
  // The cases open in order, each on top of those before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Frame geometry includes the window frame, so the whole window must fit, not just its
    // contents.
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(kLaptopAt1_5.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  }
}

}  // namespace
}  // namespace vu1::gui
