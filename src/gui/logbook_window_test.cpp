// The window "Betriebsbuch" over an installation's logbook on disk.

#include "gui/logbook_window.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/gui_test_support.h"
#include "gui/logbook_text.h"
#include "gui/main_window.h"
#include "host/logbook_file.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

namespace fs = std::filesystem;

// Each entry is dated in December 2026 at hour:05:09 with a matching weekday, and signed by a
// technician whose name has non-ASCII letters, so UTF-8 is checked throughout.
LogbookEntry Job_(Job job, Outcome outcome, int day, int hour) {
  LogbookEntry e;
  e.time = DateTime{2026, 12, day, hour, 5, 9, WeekdayOf(2026, 12, day)};
  e.technician = "Jörg Weiß";
  e.job = job;
  e.outcome = outcome;
  return e;
}

// The folder name holds "ü", and the clock is fixed at 14.12.2026 09:15:00, so a note added here
// shows that time.
class LogbookWindowTest : public vu1::test::ToolFixture {
 protected:
  LogbookWindowTest() {
    folder = files.dataDir() / "Klinikum Süd";
    fs::create_directories(folder);
    logbook = folder / kLogbookFileName;
    clock.setLocal(2026, 12, 14, 9, 15, 0);
  }

  // A logbook of one visit on 12 December and one on 13 December, with a damaged line.
  void writeVisits() {
    LogbookEntry connect = Job_(Job::kConnect, Outcome::kDone, 12, 8);
    connect.port = 1;
    connect.what = "TQ-1";
    LogbookEntry download = Job_(Job::kTextsDownload, Outcome::kLineLost, 12, 9);
    download.count = 123;
    download.total = 999;
    download.port = 1;
    download.file = "C:\\VU1_Orte.txt";
    download.why = "the line was lost";
    LogbookEntry entry = Job_(Job::kTestBook, Outcome::kDone, 13, 10);
    entry.count = 999;
    entry.faults = 6;
    entry.file = "C:\\VU1_Buch_2013.01.14_06.30.txt";
    LogbookEntry save = Job_(Job::kTextsSave, Outcome::kDone, 13, 11);
    save.file = "/home/jw/Klinikum Süd.txt";
    LogbookEntry note;
    note.time = DateTime{2026, 12, 13, 12, 0, 0, WeekdayOf(2026, 12, 13)};
    note.technician = "Anna";
    // The ";", the line break and the quotes test the table's " / ", the tool tip's escaping and
    // the CSV's quoting.
    note.note = "Leuchtmittel Adresse 007 getauscht;\nSchlüssel bei \"Hausmeister\"";
    std::ofstream out(logbook, std::ios::binary);
    out << EncodeLogbookLine(connect) << EncodeLogbookLine(download) << "1\tkaputt\n"
        << EncodeLogbookLine(entry) << EncodeLogbookLine(save) << EncodeLogbookLine(note);
  }

  // Opens the window on the logbook and waits until it was read.
  void openAndWait() {
    // The spy exists before open() starts the thread, so a fast read cannot emit loaded() before
    // anyone listens.
    QSignalSpy loaded(&window, &LogbookWindow::loaded);
    window.open(logbook, QStringLiteral("Klinikum S\u00fcd"));
    ASSERT_TRUE(loaded.wait(test::kPatienceMs));
    ASSERT_FALSE(window.loading());
  }
  void reloadAndWait() {
    QSignalSpy loaded(&window, &LogbookWindow::loaded);
    // F5 reaches the window's QShortcut, which clicks "Aktualisieren".
    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_TRUE(loaded.wait(test::kPatienceMs));
  }

  // The rows shown, their cells joined by "|".
  std::vector<std::string> shownRows() {
    std::vector<std::string> rows;
    const LogbookModel& m = window.model();
    for (int r = 0; r < m.rowCount(); ++r) {
      QStringList cells;
      // Each cell's display text, as the table shows it.
      for (int c = 0; c < kLogColumnCount; ++c) cells << m.index(r, c).data().toString();
      rows.push_back(cells.join(QChar('|')).toStdString());
    }
    return rows;
  }
  size_t logbookLines() {
    // Counts the raw file's line feeds; every encoded line and the damaged one end in one.
    std::ifstream in(logbook, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return size_t(std::count(text.begin(), text.end(), '\n'));
  }

  host::Shell shell{tool, nullptr};
  // Declared after shell, so it is destroyed first; its destructor waits for a running read, and
  // the shell outlives it.
  LogbookWindow window{shell, "Jörg Weiß"};
  fs::path folder;
  fs::path logbook;
};

TEST_F(LogbookWindowTest, ShowsTheLinesNewestFirstInTheWordsOfTheStatusBar) {
  writeVisits();
  openAndWait();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Betriebsbuch \u2013 Klinikum S\u00fcd"));
  EXPECT_EQ(shownRows(),
            (std::vector<std::string>{
                "13.12.2026 12:00:00|Anna|Notiz||Leuchtmittel Adresse 007 getauscht; / "
                "Schlüssel bei \"Hausmeister\"",
                "13.12.2026 11:05:09|Jörg Weiß|Ortstexte|erledigt|Ortstexte gespeichert in "
                "/home/jw/Klinikum Süd.txt",
                "13.12.2026 10:05:09|Jörg Weiß|Prüfbuch|erledigt|Prüfbuch-Eintrag gespeichert "
                "in VU1_Buch_2013.01.14_06.30.txt: 999 Adressen, 6 mit Fehler",
                "12.12.2026 09:05:09|Jörg Weiß|Ortstexte|Verbindung verloren|Download "
                "abgebrochen: Verbindung verloren nach 123 von 999 Ortstexten",
                "12.12.2026 08:05:09|Jörg Weiß|Verbindung|erledigt|TQ-1 an COM 1 verbunden"}));
  EXPECT_EQ(window.widgets().lblZaehler->text(),
            QStringLiteral("5 von 5 Eintr\u00e4gen   1 besch\u00e4digte Zeile \u00fcbersprungen"));
  ASSERT_EQ(log.lines.size(), 1u);
  // The damaged line is the only thing the read logs.
  EXPECT_EQ(log.lines[0], "logbook: line 3 is damaged; skipped");
  // The failed download is marked, the note set apart, the tool tip holds the note whole and
  // as text.
  const LogbookModel& m = window.model();
  // Row 3 is the download that lost the line, so its result is marked; row 4, the done connect, is
  // not.
  EXPECT_TRUE(m.index(3, kLogResult).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(m.index(4, kLogResult).data(Qt::BackgroundRole).isValid());
  EXPECT_TRUE(m.index(0, kLogDetails).data(Qt::FontRole).value<QFont>().italic());
  EXPECT_TRUE(m.index(0, kLogDetails)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .contains(QStringLiteral(";\nSchl\u00fcssel bei &quot;Hausmeister&quot;")));

  // The kind and the days choose the lines.
  const auto shownTimes = [this] {
    std::vector<std::string> times;
    // 13 characters keep "dd.MM.yyyy hh", enough to tell the lines apart.
    for (const std::string& row : shownRows()) times.push_back(row.substr(0, 13));
    return times;
  };
  const LogbookWindow::Widgets& w = window.widgets();
  w.cboArt->setCurrentText(QStringLiteral("Ortstexte"));
  EXPECT_EQ(shownTimes(), (std::vector<std::string>{"13.12.2026 11", "12.12.2026 09"}));
  w.cboArt->setCurrentText(QStringLiteral("Notizen"));
  EXPECT_EQ(shownTimes(), (std::vector<std::string>{"13.12.2026 12"}));
  w.cboArt->setCurrentText(QStringLiteral("Alle"));
  // The days start at the logbook's first and last.
  EXPECT_EQ(w.datVon->date(), QDate(2026, 12, 12));
  EXPECT_EQ(w.datBis->date(), QDate(2026, 12, 13));
  // Ticking "bis" and choosing 12.12. leaves only the two lines of 12 December, newest first.
  w.chkBis->click();
  w.datBis->setDate(QDate(2026, 12, 12));
  EXPECT_EQ(shownTimes(), (std::vector<std::string>{"12.12.2026 09", "12.12.2026 08"}));
  w.chkVon->click();
  // "von" 13.12. after "bis" 12.12. leaves nothing, and the counter says 0 of the 5.
  w.datVon->setDate(QDate(2026, 12, 13));
  EXPECT_TRUE(shownRows().empty());
  EXPECT_TRUE(w.lblZaehler->text().startsWith(QStringLiteral("0 von 5 Eintr\u00e4gen ")));
  // Without "bis", from 13 December on: the test book entry, the save and the note.
  w.chkBis->click();
  EXPECT_EQ(shownRows().size(), 3u);
}

TEST_F(LogbookWindowTest, NotesAreAppendedSignedAndReadAgainOrRefusedWithTheReason) {
  writeVisits();
  openAndWait();
  const LogbookWindow::Widgets& w = window.widgets();
  const struct {
    const char* name;
    QString note;
    QString status;
  } refused[] = {
      {"empty", QString(), QStringLiteral(" Notiz ist leer: nichts eingetragen ")},
      {"blanks only", QStringLiteral("   "),
       QStringLiteral(" Notiz ist leer: nichts eingetragen ")},
      {"over the limit in bytes", QString(1001, QChar(0xE4)),  // 2002 bytes of UTF-8
       QStringLiteral(" Notiz zu lang: 2002 Bytes, h\u00f6chstens 2000 ")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    w.txtNotiz->setText(c.note);
    w.cmdNotiz->click();
    EXPECT_EQ(w.lblStatus->text(), c.status);
    // No refused note touched the file: still five entries plus the damaged line.
    EXPECT_EQ(logbookLines(), 6u);
    EXPECT_EQ(w.txtNotiz->text(), c.note);  // kept for correcting
  }

  w.txtNotiz->setText(QString(1000, QChar(0xE4)));  // 2000 bytes: the most a note holds
  QSignalSpy loaded(&window, &LogbookWindow::loaded);
  // Return in the note field calls addNote() too; loaded() comes from the reload after the append.
  QTest::keyClick(w.txtNotiz, Qt::Key_Return);
  ASSERT_TRUE(loaded.wait(test::kPatienceMs));
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral(" Notiz eingetragen "));
  EXPECT_TRUE(w.txtNotiz->text().isEmpty());
  EXPECT_EQ(logbookLines(), 7u);
  ASSERT_EQ(window.model().rowCount(), 6);
  std::string longest;
  for (int i = 0; i < 1000; ++i) longest += "ä";
  // The new note is newest: the fixed clock's time, the window's technician, an empty result
  // column.
  EXPECT_EQ(shownRows()[0], "14.12.2026 09:15:00|Jörg Weiß|Notiz||" + longest);

  // Another program appends; F5 shows its line.
  host::DiskLogbookFile other(logbook);
  LogbookEntry light = Job_(Job::kServiceCommand, Outcome::kDone, 14, 10);
  light.what = "Licht Ein";
  // Written through a second file object, as another program would, without the window knowing.
  ASSERT_TRUE(other.append(EncodeLogbookLine(light)).ok());
  reloadAndWait();
  ASSERT_EQ(window.model().rowCount(), 7);
  EXPECT_EQ(shownRows()[0], "14.12.2026 10:05:09|Jörg Weiß|Service|erledigt|Licht Ein gesendet");

#ifndef _WIN32  // a symbolic link is a POSIX one here (wine cannot make them)
  // A logbook that is a link is not written through; the window says why.
  fs::remove(logbook);
  // The link points at a file that does not exist; the refused append must not create it, and the
  // note text stays.
  fs::create_symlink(folder / "elsewhere.log", logbook);
  w.txtNotiz->setText(QStringLiteral("Batterie getauscht"));
  w.cmdNotiz->click();
  EXPECT_TRUE(w.lblStatus->text().startsWith(QStringLiteral(" Notiz nicht eingetragen: ")))
      << w.lblStatus->text().toStdString();
  EXPECT_FALSE(fs::exists(folder / "elsewhere.log"));
  EXPECT_EQ(w.txtNotiz->text(), QStringLiteral("Batterie getauscht"));
#endif
}

TEST_F(LogbookWindowTest, CsvHoldsTheLinesShownAsTheOverviewsCsvDoes) {
  writeVisits();
  openAndWait();
  const LogbookWindow::Widgets& w = window.widgets();
  w.chkBis->click();
  // Only the lines of 12 December are shown, and the CSV holds just those, in the table's order.
  w.datBis->setDate(QDate(2026, 12, 12));
  const OperatorPath csvPath = OperatorPath::FromUtf8((folder / "bb.csv").string());
  // The fixture's operator answers the save dialog with this path.
  op.saveAnswer = csvPath;
  w.cmdCsv->click();
  // A UTF-8 byte order mark, ";" between fields and CRLF after each row.
  EXPECT_EQ(files.read("Klinikum Süd/bb.csv"),
            "\xEF\xBB\xBFZeit;Techniker;Art;Ergebnis;Details\r\n"
            "12.12.2026 09:05:09;Jörg Weiß;Ortstexte;Verbindung verloren;Download abgebrochen: "
            "Verbindung verloren nach 123 von 999 Ortstexten\r\n"
            "12.12.2026 08:05:09;Jörg Weiß;Verbindung;erledigt;TQ-1 an COM 1 verbunden\r\n");
  EXPECT_EQ(w.lblStatus->text(),
            QStringLiteral(" Datei %1 gespeichert ").arg(QString::fromStdString(csvPath.utf8())));

  // The note, with its ";", quotes and line break, stays one field; replacing asks first.
  w.chkBis->click();
  // Unticking "bis" and choosing "Notizen" leaves the note alone; the file gets overwritten.
  w.cboArt->setCurrentText(QStringLiteral("Notizen"));
  w.cmdCsv->click();
  EXPECT_EQ(files.read("Klinikum Süd/bb.csv"),
            "\xEF\xBB\xBFZeit;Techniker;Art;Ergebnis;Details\r\n"
            "13.12.2026 12:00:00;Anna;Notiz;;\"Leuchtmittel Adresse 007 getauscht;\n"
            "Schlüssel bei \"\"Hausmeister\"\"\"\r\n");
  // The one box is from the second save over the existing bb.csv.
  EXPECT_EQ(op.boxes.size(), 1u);
}

TEST_F(LogbookWindowTest, AMissingLogbookReadsAsEmpty) {
  // No logbook file was written here; reading one that is missing gives no entries and leaves the
  // status bar at "- -".
  openAndWait();
  EXPECT_EQ(window.model().rowCount(), 0);
  EXPECT_EQ(window.widgets().lblZaehler->text(), QStringLiteral("0 von 0 Eintr\u00e4gen"));
  EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral("- -"));
}

TEST_F(LogbookWindowTest, MainWindowOpensItSignedByTheTechnicianAndRemembersItsPlace) {
  // The main window signs notes with this variable; it can be unset right after the click, because
  // addNote() appends before it reloads.
  qputenv("VU1_TECHNICIAN", "Anna Schmidt");
  QTemporaryDir settingsDir;
  const QString settings = settingsDir.filePath(QStringLiteral("vu1tool.ini"));
  MainWindow main(shell);
  main.setSettingsFile(settings);
  main.openLogbook(logbook, QStringLiteral("Klinikum S\u00fcd"));
  LogbookWindow* w = main.logbookWindow();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->logbook(), logbook);
  w->widgets().txtNotiz->setText(QStringLiteral("Batterie getauscht"));
  QSignalSpy loaded(w, &LogbookWindow::loaded);
  w->widgets().cmdNotiz->click();
  qunsetenv("VU1_TECHNICIAN");
  ASSERT_TRUE(loaded.wait(test::kPatienceMs));
  ASSERT_EQ(w->model().rowCount(), 1);
  EXPECT_EQ(w->model().index(0, kLogTechnician).data().toString(), QStringLiteral("Anna Schmidt"));

  w->resize(700, 450);
  // Closing stores the window's place under its object name in the given settings file.
  w->close();
  EXPECT_TRUE(QSettings(settings, QSettings::IniFormat)
                  .contains(QStringLiteral("windows/frmBetriebsbuch")));
  // Opening again reuses the same window rather than making a second one.
  main.openLogbook(logbook, QStringLiteral("Klinikum S\u00fcd"));
  EXPECT_EQ(main.logbookWindow(), w);  // one window, opened again
  EXPECT_TRUE(w->isVisible());
}

}  // namespace
}  // namespace vu1::gui
