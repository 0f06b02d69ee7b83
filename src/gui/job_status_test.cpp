// The status bars of the main window and the external PC window: what a technician reads there
// after each kind of job, and the connection field.
#include "gui/job_status.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <functional>

#include "extpc/ext_pc_commands.h"
#include "gui/ext_pc_window.h"
#include "gui/gui_test_support.h"
#include "gui/main_window.h"
#include "host/qt_compat.h"
#include "host/qt_path.h"
#include "link/commands.h"
#include "service/service_commands.h"
#include "support/tool_fixture.h"
#include "texts/location_transfer.h"

namespace vu1::gui {
namespace {

using vu1::test::ToolFixture;

class JobStatusBarTest : public ToolFixture {
 protected:
  JobStatusBarTest() {
    skipPortSearch();
    openPort(1);
  }
  // Runs input as the window's controls do, so the window draws after it.
  void run(host::Shell::Input input) { shell.deliver(std::move(input)); }
  QString message() const { return window.statusBar()->findChild<QLabel*>("jobStatus")->text(); }
  QString connection() const {
    return window.statusBar()->findChild<QLabel*>("connectionStatus")->text();
  }
  static std::string Records(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) bytes += "\x05Ort\r";
    return bytes;
  }

  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
};

TEST_F(JobStatusBarTest, TheMainWindowSaysHowEachJobEnded) {
  const QString captureDir = QString::fromStdString(files.dataDir().string());
  const struct {
    const char* name;
    std::function<void(Tool&)> act;
    QString shown;
  } cases[] = {
      {"download_lost",
       [](Tool& t) {
         cmdUploadOrtstexte_Click(t);
         ReceiveChunk(t, Records(123));
         t.port.close();
         PortLost(t, "Input/output error");
       },
       QStringLiteral(
           "Download abgebrochen: Verbindung verloren nach 123 von 999 Ortstexten; "
           "Tabelle unvollst\u00e4ndig, VU1_Orte.txt unver\u00e4ndert, Empfangenes in ")},
      {"download_silent",
       [](Tool& t) {
         cmdUploadOrtstexte_Click(t);
         NoAnswer_Timer(t);
       },
       QStringLiteral("Keine Antwort vom VU1: Download abgebrochen nach 0 von 999 Ortstexten; "
                      "Tabelle unvollst\u00e4ndig, VU1_Orte.txt unver\u00e4ndert")},
      {"download_ended_too_soon",
       [](Tool& t) {
         cmdUploadOrtstexte_Click(t);
         ReceiveChunk(t, Records(3) + "\x06");
       },
       QStringLiteral("Download unvollst\u00e4ndig: VU1 meldete das Ende nach 3 von 999 "
                      "Ortstexten; Tabelle unvollst\u00e4ndig, VU1_Orte.txt unver\u00e4ndert, "
                      "Empfangenes in ")},
      {"light_on", cmdLichtOn_Click, QStringLiteral("Licht Ein gesendet")},
      {"light_on_closed",
       [](Tool& t) {
         t.port.close();
         cmdLichtOn_Click(t);
       },
       QStringLiteral("Licht Ein nicht gesendet: kein COM-Port ge\u00f6ffnet, nichts gesendet")},
      {"print_job_running", [](Tool& t) { ReceiveChunk(t, "Zeile 1\rZeile 2\r"); },
       QStringLiteral("Druckauftrag: 18 Bytes empfangen, in ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!port.isOpen()) openPort(1);
    tool.g.receiveMode = mode::kIdle;
    run(c.act);
    EXPECT_TRUE(message().startsWith(c.shown)) << message().toStdString();
    EXPECT_EQ(message(), window.statusBar()->findChild<QLabel*>("jobStatus")->toolTip());
  }
  // The running print job names its capture file.
  EXPECT_TRUE(message().contains(captureDir)) << message().toStdString();
}

// A path of 300 characters does not push the count or the outcome out of the bar: its folder is
// cut in the middle, the file name stays, the message may take a second line, and the tool tip
// holds it whole.
TEST_F(JobStatusBarTest, ALongPathKeepsTheCountsAndTheFileNameInSight) {
  if (compat::FontFamilies<QFontDatabase>().isEmpty()) {
    GTEST_SKIP() << "no fonts to measure the message with (Qt's offscreen platform on Windows)";
  }
  std::filesystem::path folder = files.dataDir();
  while (folder.string().size() < 290) folder /= "Kundenordner Klinikum S\u00fcd Haus B";
  const OperatorPath file(folder / "VU1_Orte_Klinikum.txt");
  ASSERT_GE(host::FromOperatorPath(file).size(), 300);
  window.resize(900, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A load of 999 texts, two of them longer than 30 characters, from a file 300 characters deep.
  run([&file](Tool& t) {
    EndJob(t, {.job = Job::kTextsLoad,
               .outcome = Outcome::kDone,
               .count = 999,
               .total = 999,
               .longTexts = 2,
               .chosen = file});
  });

  const auto* bar = window.statusBar()->findChild<StatusMessage*>("jobStatus");
  ASSERT_NE(bar, nullptr);
  const QString whole = QStringLiteral("999 Ortstexte geladen aus ") +
                        host::FromOperatorPath(file) +
                        QStringLiteral(
                            "; 2 Ortstexte l\u00e4nger als 30 Zeichen, ganz behalten "
                            "und rot markiert");
  EXPECT_EQ(bar->toolTip(), whole);
  EXPECT_EQ(bar->message(), whole);
  // The bar makes room for the second line once its layout has run.
  const QFontMetrics metrics = bar->fontMetrics();
  EXPECT_TRUE(vu1::gui::test::Eventually(
      [&] { return bar->contentsRect().height() >= 2 * metrics.lineSpacing(); }, true));
  const QString shown = bar->text();
  EXPECT_NE(shown, whole);
  for (const QString& part :
       {QStringLiteral("999 Ortstexte geladen aus "), QStringLiteral("\u2026"),
        QStringLiteral("VU1_Orte_Klinikum.txt; 2 Ortstexte l\u00e4nger als 30 Zeichen, ganz "
                       "behalten und rot markiert")}) {
    EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
  }
  // All of it in sight: two lines of the width the bar gives it.
  const QRect used =
      metrics.boundingRect(QRect(0, 0, bar->contentsRect().width(), 1000), Qt::TextWordWrap, shown);
  EXPECT_LE(used.width(), bar->contentsRect().width());
  EXPECT_LE(used.height(), bar->contentsRect().height());
  // Both lines lie inside the window.
  EXPECT_LE(bar->mapTo(&window, QPoint(0, bar->height())).y(), window.height());
}

TEST_F(JobStatusBarTest, TheConnectionFieldStaysWhileTheStatusLabelChanges) {
  port.close();
  run([](Tool&) {});
  EXPECT_EQ(connection(), QStringLiteral("nicht verbunden"));
  openPort(1);
  run(cmdConnect_Click);
  EXPECT_EQ(connection(), QStringLiteral("COM 1 \u2013 warte auf Antwort"));
  run([](Tool& t) { ReceiveChunk(t, "\x09"); });
  EXPECT_EQ(connection(), QStringLiteral("COM 1 \u2013 TQ-1"));
  EXPECT_EQ(message(), QStringLiteral("TQ-1 an COM 1 verbunden"));
  run([](Tool& t) { Form_KeyDown(t, 65, 0); });  // a key press overwrites lblStatus
  EXPECT_EQ(tool.form1.lblStatus, " Test ");
  EXPECT_EQ(connection(), QStringLiteral("COM 1 \u2013 TQ-1"));
}

TEST_F(JobStatusBarTest, TheExternalPcWindowShowsItsOwnJobs) {
  ExtPcWindow ext(shell);
  const auto extMessage = [&] { return ext.statusBar()->findChild<QLabel*>("jobStatus")->text(); };
  // Before its own port is open: nothing sent, and where that port is chosen.
  run(btGetStatus_Click);
  EXPECT_EQ(extMessage(),
            QStringLiteral("Get Status nicht gesendet: kein COM-Port ge\u00f6ffnet \u2013 COM-Port "
                           "im Men\u00fc \u201eCOM Port\u201c w\u00e4hlen"));
  run([](Tool& t) { Form3_mnuCom_Click(t, 1); });
  std::filesystem::create_directories(files.dataDir() / "VU1_Result.txt");  // in the way
  run(btGetResult_Click);
  run([](Tool& t) { ReceiveChunk(t, std::string(999, 'A')); });
  const QString shown = ext.statusBar()->findChild<QLabel*>("jobStatus")->text();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Get Result: Datei "))) << shown.toStdString();
  EXPECT_TRUE(
      shown.contains(QStringLiteral("VU1_Result.txt nicht vollst\u00e4ndig geschrieben: "
                                    "nicht angelegt: ")))
      << shown.toStdString();
  // The main window's bar keeps to the main window's jobs.
  EXPECT_FALSE(message().startsWith(QStringLiteral("Get Result"))) << message().toStdString();
}

}  // namespace
}  // namespace vu1::gui
