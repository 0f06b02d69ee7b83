// The window "Übersicht" after a test-book download from the simulated unit, and the printed
// report of that entry.

#include "gui/overview_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "events/dispatcher.h"
#include "gui/gui_test_support.h"
#include "gui/main_window.h"
#include "gui/report_pdf.h"
#include "gui/unit_exchange_test_support.h"
#include "installation/logbook.h"
#include "sim/sim_unit.h"
#include "support/tool_fixture.h"
#include "testbook/book_download.h"
#include "testbook/entry_format.h"
#include "texts/location_table.h"

namespace vu1::gui {
namespace {

class OverviewWindowTest : public vu1::test::ToolFixture {
 protected:
  OverviewWindowTest() {
    skipPortSearch();
    openPort();
    window.setSettingsFile(settingsDir.filePath(QStringLiteral("vu1tool.ini")));
    shell.deliver([](Tool& t) {
      SetLocationText(t, 7, "Treppenhaus EG");
      SetLocationText(t, 512, "Keller; Heizung");
    });
  }

  void exchange() { test::ExchangeWithUnit(port, unit, shell); }
  // Downloads the newest entry of the unit's test book: 999 addresses, 6 faults.
  void downloadEntry() {
    QTest::mouseClick(window.widgets().cmdDownloadTestBook, Qt::LeftButton);
    exchange();
    ASSERT_EQ(tool.g.testBook.entryFilesWritten, 1u);
  }
  // The addresses and locations of the rows shown, "007 Treppenhaus EG".
  std::vector<std::string> shownRows(const OverviewWindow& w) {
    std::vector<std::string> rows;
    const OverviewModel& m = w.model();
    for (int r = 0; r < m.rowCount(); ++r) {
      rows.push_back(m.index(r, kColAddress).data().toString().toStdString() + " " +
                     m.index(r, kColLocation).data().toString().toStdString());
    }
    return rows;
  }

  QTemporaryDir settingsDir;
  sim::SimUnit unit{sim::SimOptions{}, [](std::string_view) {}};
  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
};

TEST_F(OverviewWindowTest, ShowsTheFaultsWithTheirLocationsAndFollowsTheTable) {
  downloadEntry();
  QTest::mouseClick(window.widgets().cmdUebersicht, Qt::LeftButton);
  OverviewWindow* w = window.overviewWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("\u00dcbersicht"));
  const OverviewModel& m = w->model();
  ASSERT_EQ(m.rowCount(), 999);
  EXPECT_EQ(m.index(6, kColLocation).data().toString(), QStringLiteral("Treppenhaus EG"));
  EXPECT_EQ(m.index(6, kColResult).data().toString(), QStringLiteral("Leuchtmittelfehler"));
  EXPECT_EQ(m.index(6, kColFault).data().toString(), QStringLiteral("ja"));
  EXPECT_TRUE(m.index(6, kColFault).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(m.index(5, kColFault).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(m.index(5, kColResult).data().toString(), QStringLiteral("Kein Fehler gemeldet"));
  const QString source = w->widgets().lblQuelle->text();
  EXPECT_TRUE(source.contains(QStringLiteral("Autopr\u00fcfung V"))) << source.toStdString();
  EXPECT_TRUE(source.contains(QStringLiteral("14.01.2013 Uhrzeit : 06:30")))
      << source.toStdString();
  const QString counts = w->widgets().lblZaehler->text();
  EXPECT_TRUE(
      counts.startsWith(QStringLiteral("Gepr\u00fcft : 999   ohne Fehler : 993   mit Fehler : 6")))
      << counts.toStdString();

  w->widgets().chkNurFehler->click();
  EXPECT_EQ(shownRows(*w),
            (std::vector<std::string>{"007 Treppenhaus EG", "120 Keine Ortsangabe",
                                      "256 Keine Ortsangabe", "512 Keller; Heizung",
                                      "998 Keine Ortsangabe", "999 Keine Ortsangabe"}));

  // A click on a caption sorts by its column, a second one turns the order round.
  QHeaderView* header = w->widgets().tblUebersicht->horizontalHeader();
  emit header->sectionClicked(kColLocation);
  EXPECT_EQ(shownRows(*w)[0], "120 Keine Ortsangabe");
  EXPECT_EQ(shownRows(*w)[5], "007 Treppenhaus EG");
  emit header->sectionClicked(kColLocation);
  EXPECT_EQ(shownRows(*w)[0], "007 Treppenhaus EG");
  EXPECT_EQ(shownRows(*w)[1], "512 Keller; Heizung");
  emit header->sectionClicked(kColAddress);
  EXPECT_EQ(shownRows(*w)[0], "007 Treppenhaus EG");
  EXPECT_EQ(shownRows(*w)[5], "999 Keine Ortsangabe");

  // A location text stored in the main window shows at once.
  shell.deliver([](Tool& t) { SetLocationText(t, 120, "Flur 2. OG"); });
  EXPECT_EQ(shownRows(*w)[1], "120 Flur 2. OG");
  // The search narrows the faults further, by location, case aside.
  QTest::keyClicks(w->widgets().txtSuchen, QStringLiteral("KELLERX"));
  // A filter that leaves nothing says so in the table, in one row across it that is no address.
  ASSERT_EQ(m.rowCount(), 1);
  EXPECT_EQ(m.index(0, kColAddress).data().toString(), NoRowsText());
  EXPECT_EQ(NoRowsText(), QStringLiteral("Keine Eintr\u00e4ge f\u00fcr diesen Filter"));
  EXPECT_EQ(w->widgets().tblUebersicht->columnSpan(0, 0), kColumnCount);
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsSelectable);
  QTest::keyClick(w->widgets().txtSuchen, Qt::Key_Backspace);
  EXPECT_EQ(shownRows(*w), std::vector<std::string>{"512 Keller; Heizung"});
  EXPECT_EQ(w->widgets().tblUebersicht->columnSpan(0, 0), 1);

  // The CSV of the rows shown, saved where the operator chose, under a name that Windows-1252
  // cannot hold; the status line shows it as it is.
  const std::string name = "bericht \xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.csv";  // отчёт
  const OperatorPath csvPath = OperatorPath::FromUtf8((files.dataDir() / name).string());
  op.saveAnswer = csvPath;
  w->widgets().cmdCsv->click();
  EXPECT_EQ(files.read(name),
            "\xEF\xBB\xBF"
            "Adresse;Ortsangabe;Code;Pr\xC3\xBC"
            "fresultat;Fehler\r\n"
            "512;\"Keller; Heizung\";22;Netzfehler;ja\r\n");
  EXPECT_EQ(w->widgets().lblStatus->text(),
            QString::fromStdString(" Datei " + csvPath.utf8() + " gespeichert "));
}

TEST_F(OverviewWindowTest, KeepsTheInstallationNameAndTellsWhenNothingIsThere) {
  window.widgets().mnuUebersicht->trigger();  // the menu entry opens it as the button does
  OverviewWindow* w = window.overviewWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->widgets().lblQuelle->text(), QStringLiteral("Keine Pr\u00fcfergebnisse vorhanden"));
  EXPECT_EQ(w->model().rowCount(), 0);
  w->widgets().txtAnlage->setText(QStringLiteral("Klinikum S\u00fcd, Haus B"));
  emit w->widgets().txtAnlage->editingFinished();

  // A download while the window is open shows the new entry.
  downloadEntry();
  EXPECT_EQ(w->model().rowCount(), 999);

  OverviewWindow again(shell, settingsDir.filePath(QStringLiteral("vu1tool.ini")));
  EXPECT_EQ(again.widgets().txtAnlage->text(), QStringLiteral("Klinikum S\u00fcd, Haus B"));
}

TEST_F(OverviewWindowTest, OpensOnTheScreenAndAnswersItsKeys) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.move(30, 20);
  QTest::mouseClick(window.widgets().cmdUebersicht, Qt::LeftButton);
  OverviewWindow* w = window.overviewWindow();
  ASSERT_TRUE(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // Over the main window, as far as the screen allows: on the screen, whole.
  EXPECT_TRUE(window.screen()->availableGeometry().contains(w->frameGeometry()));

  // Ctrl+F goes to the search box, ready to type over what it holds.
  w->widgets().txtSuchen->setText(QStringLiteral("Keller"));
  w->widgets().tblUebersicht->setFocus();
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(w->widgets().txtSuchen->hasFocus());
  EXPECT_EQ(w->widgets().txtSuchen->selectedText(), QStringLiteral("Keller"));

  // F5 reads the list again: an entry downloaded while the window stood hidden appears.
  EXPECT_EQ(w->widgets().cboVerlauf->count(), 0);
  w->hide();
  ASSERT_TRUE(test::WaitUntil([w] { return !w->isActiveWindow(); }));
  shell.deliver(cmdDownloadTestBook_Click);  // not by a click, which would raise the main window
  exchange();
  ASSERT_EQ(tool.g.testBook.entryFilesWritten, 1u);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_EQ(w->widgets().cboVerlauf->count(), 0);
  QTest::keyClick(w, Qt::Key_F5);
  EXPECT_TRUE(test::Eventually([w] { return w->widgets().cboVerlauf->count(); }, 1));

  QTest::keyClick(w->widgets().txtSuchen, Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(OverviewWindowTest, AFileTooLargeToBeTheToolsIsNamedInTheStatusLine) {
  downloadEntry();
  const std::string huge = "C:\\VU1_Buch_2013.01.16_06.30.txt";
  files.write("VU1_Buch_2013.01.16_06.30.txt", std::string(kMaxResultFileBytes + 1, 'x'));
  window.widgets().mnuUebersicht->trigger();
  OverviewWindow* w = window.overviewWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->widgets().cboVerlauf->count(), 1);  // the downloaded entry, shown
  EXPECT_EQ(w->model().rowCount(), 999);
  EXPECT_EQ(w->widgets().lblStatus->text(),
            QString::fromStdString(" Datei " + huge + " zu gro\u00DF, nicht angezeigt "));

  files.write("VU1_Result.txt", std::string(2 << 20, 'y'));
  w->reload();
  EXPECT_EQ(w->widgets().lblStatus->text(),
            QStringLiteral(" 2 Dateien zu gro\u00DF, nicht angezeigt "));
}

// What a poppler tool prints about a PDF; empty when it failed.
QString Poppler(const QString& tool, const QStringList& arguments) {
  QProcess p;
  p.start(tool, arguments);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}
// The text of a PDF through pdftotext, one form feed after each page.
QString PdfText(const QString& pdf) {
  return Poppler(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}
// Why a check of the report's text cannot run: its reader is missing (Debian: poppler-utils), or,
// under wine, is no program of that system.
constexpr const char* kNoPoppler = "pdftotext and pdfinfo (poppler-utils) are not on the PATH";

bool HavePoppler() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// Writes an entry file of the function test of day.month.year 06:30 as the tool writes it, over
// addresses 1 to 300 in the "Standard" view, with lamp faults at the given addresses.
void WriteEntry(vu1::test::TempFileStore& files, int day, int month, int year,
                const std::vector<int>& faulty) {
  EntryHeading h;
  h.hour = 6;
  h.minute = 30;
  h.day = day;
  h.month = month;
  h.year = year;
  h.first = 1;
  h.last = 300;
  h.versionHigh = 2;
  h.versionLow = 7;
  const std::string name = EntryFileName(h);
  std::string content;
  for (const std::string& line : EntryHeadingLines(h, name)) content += line + "\r\n";
  for (int a = h.first; a <= h.last; ++a) {
    const bool fault = std::find(faulty.begin(), faulty.end(), a) != faulty.end();
    content += AddressLine(a, FaultTextTable()[fault ? 1 : 0]) + "\r\n";
  }
  files.write(name.substr(3), content);
}

TEST_F(OverviewWindowTest, FollowsTheFaultsAcrossTheEntriesOfTheFolder) {
  downloadEntry();  // 14.01.2013: faults at 7, 120, 256, 512, 998 and 999
  WriteEntry(files, 13, 12, 2012, {7});
  WriteEntry(files, 13, 11, 2012, {7, 120});
  WriteEntry(files, 13, 10, 2012, {256});  // beyond the newest three
  window.widgets().mnuUebersicht->trigger();
  OverviewWindow* w = window.overviewWindow();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->widgets().cboVerlauf->count(), 4);
  const OverviewModel& m = w->model();
  EXPECT_EQ(m.headerData(kColFaultTests, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Fehler in Pr\u00fcfungen"));
  const auto cells = [&](int row) {
    QStringList c;
    for (int col = kColFaultTests; col <= kColLastFault; ++col) {
      c << m.index(row, col).data().toString();
    }
    return c.join(QChar('|')).toStdString();
  };
  EXPECT_EQ(cells(6), "3|13.11.2012|14.01.2013");
  EXPECT_EQ(cells(255), "2|13.10.2012|14.01.2013");
  EXPECT_EQ(cells(997), "1|14.01.2013|14.01.2013");
  EXPECT_EQ(cells(0), "||");

  w->widgets().chkWiederholt->click();
  EXPECT_EQ(shownRows(*w),
            (std::vector<std::string>{"007 Treppenhaus EG", "120 Keine Ortsangabe"}));
  // The filter narrows the CSV as it does the table; the CSV keeps its columns.
  const OperatorPath csvPath = OperatorPath::FromUtf8((files.dataDir() / "w.csv").string());
  op.saveAnswer = csvPath;
  w->widgets().cmdCsv->click();
  const std::string csv = files.read("w.csv");
  EXPECT_EQ(
      csv.substr(csv.find("\r\n") + 2),
      "007;Treppenhaus EG;1;Leuchtmittelfehler;ja\r\n120;Keine Ortsangabe;3;Ladefehler!;ja\r\n");

  // The report: PDF/A-1b with its title, and the repeated faults in a section of their own.
  if (!HavePoppler()) GTEST_SKIP() << kNoPoppler;
  w->widgets().txtAnlage->setText(QStringLiteral("Klinikum S\u00fcd"));
  const OperatorPath pdfPath = OperatorPath::FromUtf8((files.dataDir() / "w.pdf").string());
  op.saveAnswer = pdfPath;
  w->widgets().cmdPdf->click();
  const QString pdf = QString::fromStdString(pdfPath.utf8());
  const QString info = Poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf}) +
                       Poppler(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(
      "Title:\\s+VU1 Pr\u00fcfbericht \u2013 Klinikum S\u00fcd \u2013 14.01.2013 06:30"))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+VU1 Tool"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.4"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("pdfaid:part(>|=\")1"))))
      << info.toStdString();
  const QString text = PdfText(pdf);
  const qsizetype section = text.indexOf(QStringLiteral("Wiederholt fehlerhaft"));
  ASSERT_GE(section, 0) << text.toStdString();
  const QString rest = text.mid(section);
  EXPECT_TRUE(rest.contains(
      QStringLiteral("mindestens 2 der letzten 3 Pr\u00fcfungen (Pr\u00fcfungen im Verlauf : 4)")));
  EXPECT_TRUE(rest.contains(
      QRegularExpression(QStringLiteral("007\\s+Treppenhaus EG\\s+3\\s+13.11.2012\\s+14.01.2013"))))
      << rest.toStdString();
  EXPECT_TRUE(rest.contains(QRegularExpression(QStringLiteral("120\\s+Keine Ortsangabe\\s+2\\s"))));
  EXPECT_FALSE(rest.contains(QStringLiteral("256 ")));
  // A data folder without a logbook is no installation: the report has no logbook section.
  EXPECT_FALSE(text.contains(QStringLiteral("Betriebsbuch"))) << text.toStdString();
}

TEST_F(OverviewWindowTest, ReportOfAnInstallationListsItsLogbookOfThePeriod) {
  if (!HavePoppler()) GTEST_SKIP() << kNoPoppler;
  downloadEntry();                       // 14.01.2013 06:30
  WriteEntry(files, 13, 12, 2012, {7});  // the test before it
  const auto at = [](int year, int month, int day, int hour, int minute) {
    return DateTime{year, month, day, hour, minute, 0, WeekdayOf(year, month, day)};
  };
  const auto note = [](DateTime time, std::string text) {
    LogbookEntry e;
    e.time = time;
    e.technician = "Anna";
    e.note = std::move(text);
    return e;
  };
  LogbookEntry download;
  download.time = at(2013, 1, 14, 18, 2);
  download.technician = "Jörg";
  download.job = Job::kTextsDownload;
  download.outcome = Outcome::kLineLost;
  download.count = 123;
  download.total = 999;
  std::string longNote = "Leuchtmittel getauscht an den Adressen";
  for (int a = 1; a <= 40; ++a) longNote += " " + std::to_string(a);
  longNote += " und Ende der Notiz";
  files.write("Betriebsbuch.log",
              EncodeLogbookLine(note(at(2012, 12, 13, 6, 30), "zur Prüfung davor")) +
                  EncodeLogbookLine(note(at(2012, 12, 20, 9, 0), longNote)) +
                  EncodeLogbookLine(download) +
                  EncodeLogbookLine(note(at(2013, 1, 15, 0, 0), "am Tag danach")));
  window.widgets().mnuUebersicht->trigger();
  OverviewWindow* w = window.overviewWindow();
  ASSERT_TRUE(w);
  const OperatorPath pdfPath = OperatorPath::FromUtf8((files.dataDir() / "b.pdf").string());
  op.saveAnswer = pdfPath;
  w->widgets().cmdPdf->click();
  const QString text = PdfText(QString::fromStdString(pdfPath.utf8()));
  const qsizetype section = text.indexOf(QStringLiteral("Betriebsbuch"));
  ASSERT_GE(section, 0) << text.toStdString();
  const QString rest = text.mid(section);
  EXPECT_TRUE(rest.contains(
      QStringLiteral("Zeitraum : nach der Pr\u00fcfung vom 13.12.2012 06:30 bis 14.01.2013")));
  EXPECT_TRUE(rest.contains(QRegularExpression(
      QStringLiteral("20.12.2012 09:00\\s+Anna\\s+Notiz\\s+Leuchtmittel getauscht"))))
      << rest.toStdString();
  EXPECT_TRUE(rest.contains(QStringLiteral("und Ende der Notiz")));  // wrapped, not cut
  // The failed download, its details wrapped over two lines.
  EXPECT_TRUE(rest.contains(QRegularExpression(QStringLiteral(
      "14.01.2013 18:02\\s+J\u00f6rg\\s+Ortstexte\\s+Download abgebrochen: Verbindung\\s+"
      "verloren\\s+nach\\s+123\\s+von\\s+999\\s+Ortstexten"))))
      << rest.toStdString();
  EXPECT_FALSE(rest.contains(QStringLiteral("zur Pr\u00fcfung davor")));
  EXPECT_FALSE(rest.contains(QStringLiteral("am Tag danach")));
  EXPECT_TRUE(rest.contains(QStringLiteral("Unterschrift :")));  // the section comes before it
}

TEST_F(OverviewWindowTest, ReportOfTheFullEntryHasEveryPageAndTheFaults) {
  if (!HavePoppler()) GTEST_SKIP() << kNoPoppler;
  downloadEntry();
  const std::vector<HistoryItem> items = ListHistory(files, log);
  ASSERT_EQ(items.size(), 1u);
  const std::optional<TestResults> results = LoadHistoryItem(files, log, items[0]);
  ASSERT_TRUE(results);
  const Overview ov = JoinOverview(*results, LocationTexts(tool.form1.MSFlexGrid1));

  // The list of faults opens the report on a page of its own, unless the table is that list.
  const struct {
    bool faultsOnly;
    int pages;
  } cases[] = {{false, 20}, {true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faultsOnly ? "faults only" : "all addresses");
    const QByteArray pdf =
        ReportPdf(ov, ViewRows(ov, OverviewView{c.faultsOnly, kColAddress, false, ""}),
                  ReportInfo{QStringLiteral("Klinikum S\u00fcd"), c.faultsOnly, std::nullopt});
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString path = settingsDir.filePath(QStringLiteral("bericht.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    const QString text = PdfText(path);
    ASSERT_FALSE(text.isEmpty());
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    EXPECT_EQ(pages.size(), c.pages);
    for (int n = 1; n <= c.pages; ++n) {
      const QString header = QStringLiteral("Seite %1 von %2").arg(n).arg(c.pages);
      ASSERT_TRUE(pages.value(n - 1).contains(QStringLiteral("VU1 Pr\u00fcfbericht"))) << n;
      ASSERT_TRUE(pages.value(n - 1).contains(header)) << header.toStdString();
    }
    const QString first = pages.value(0);
    EXPECT_TRUE(first.contains(QStringLiteral("Pr\u00fcfdatum : 14.01.2013 Uhrzeit : 06:30")));
    EXPECT_TRUE(first.contains(QStringLiteral("Erste Adresse : 1 letzte Adresse : 999")));
    EXPECT_TRUE(first.contains(QStringLiteral("mit Fehler : 6")));
    // The faulty address 7 and its location stand on one line of the table.
    const QRegularExpression row(
        QStringLiteral("007\\s+Treppenhaus EG\\s+1\\s+Leuchtmittelfehler"));
    EXPECT_TRUE(text.contains(row)) << text.left(3000).toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("Kein Fehler gemeldet")), !c.faultsOnly);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Unterschrift :")));
    EXPECT_EQ(first.contains(QStringLiteral("Fehlerliste")), !c.faultsOnly);
    if (c.faultsOnly) continue;
    // The first page lists the six faults and nothing else of the table; the table follows.
    EXPECT_FALSE(first.contains(QStringLiteral("Kein Fehler gemeldet")));
    for (const char* fault :
         {"007\\s+Treppenhaus EG\\s+Leuchtmittelfehler", "120\\s+Keine Ortsangabe",
          "256\\s+Keine Ortsangabe", "512\\s+Keller; Heizung\\s+Netzfehler",
          "998\\s+Keine Ortsangabe", "999\\s+Keine Ortsangabe"}) {
      EXPECT_TRUE(first.contains(QRegularExpression(QString::fromLatin1(fault)))) << fault;
    }
    const QString second = pages.value(1);
    EXPECT_TRUE(
        second.contains(QRegularExpression(QStringLiteral("Adresse\\s+Ortsangabe\\s+Code"))));
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("001\\s+Keine Ortsangabe"))));
  }
}

// More faults than a page holds: the first page lists those that fit and counts the others.
TEST_F(OverviewWindowTest, TheFaultListOfTheReportStaysOnePage) {
  if (!HavePoppler()) GTEST_SKIP() << kNoPoppler;
  TestResults results;
  results.path = "C:\\VU1_Buch_2013.01.14_06.30.txt";
  results.typeText = "Autopr\374fung";
  for (int a = 1; a <= kReportAddresses; ++a) {
    results.byAddress[size_t(a)] = {true, 1, FaultTextTable()[1]};
  }
  const Overview ov = JoinOverview(results, LocationTexts(tool.form1.MSFlexGrid1));
  const QByteArray pdf = ReportPdf(ov, ViewRows(ov, OverviewView{}),
                                   ReportInfo{QStringLiteral("Halle"), false, std::nullopt});
  const QString path = settingsDir.filePath(QStringLiteral("viele.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  file.close();
  const QStringList pages = PdfText(path).split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 2);
  const QString first = pages.value(0);
  const QRegularExpression more(QStringLiteral("und (\\d+) weitere Adressen mit Fehler"));
  const QRegularExpressionMatch counted = more.match(first);
  ASSERT_TRUE(counted.hasMatch()) << first.toStdString();
  // Listed and counted, every fault is there once; the table begins on the second page.
  int listed = 0;
  for (auto rows = QRegularExpression(QStringLiteral("^\\d{3}\\s.*Leuchtmittelfehler$"),
                                      QRegularExpression::MultilineOption)
                       .globalMatch(first);
       rows.hasNext(); rows.next()) {
    ++listed;
  }
  EXPECT_GT(listed, 20);
  EXPECT_EQ(listed + counted.captured(1).toInt(), 999) << first.toStdString();
  EXPECT_TRUE(
      pages.value(1).contains(QRegularExpression(QStringLiteral("Adresse\\s+Ortsangabe\\s+Code"))));
}

}  // namespace
}  // namespace vu1::gui
