/*
 * Drives MainWindow the way an operator would and checks it against the core it draws. Each
 * fixture test builds a host::Shell over the fixture's tool and a MainWindow over that shell. It
 * then clicks, triggers menu entries, sends keys to the window's QWindow, or changes the core
 * through shell.deliver. Afterwards it reads back widgets, the bytes written to the port, the fake
 * operator's boxes and dialogs, or the shell's changed() signal. Widgets are read right after a
 * delivery returns, because changed() is connected to draw(). Layout tests show the window and
 * wait for it to be exposed before they measure.
 */
#include "gui/main_window.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <vector>

#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "gui/controls.h"
#include "gui/gui_test_support.h"
#include "host/qt_compat.h"
#include "support/tool_fixture.h"
#include "texts/location_table.h"

namespace vu1::gui {
namespace {

using vu1::test::ToolFixture;

// Members are built after the base ToolFixture, so the tool exists before the shell is handed it.
class MainWindowTest : public ToolFixture {
 protected:
  // The nearest frame (its name), tab (its caption) or the window that holds w.
  QString containerOf(const QWidget* w) const {
    // The walk goes outward from w's parent, one ancestor at a time, and returns at the first
    // match.
    const QTabWidget* tabs = window.widgets().SSTab1;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      // A frame nearer than the tab wins. For example, lblStatus on the first tab reports
      // "Frame4", never the tab.
      if (qobject_cast<const QGroupBox*>(p)) return p->objectName();
      // A tab page is found by comparing the ancestor with each of SSTab1's pages in turn.
      for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i) == p) return QStringLiteral("tab ") + tabs->tabText(i);
      }
      // Reaching the window itself means no frame or tab lay between. An empty result means w is
      // not under the window at all.
      if (p == &window) return QStringLiteral("Form1");
    }
    return {};
  }

  // Declared before window, so it is built first and destroyed last. The window's constructor
  // requires the shell to outlive it.
  host::Shell shell{tool, nullptr};
  MainWindow window{shell};
};

// Reads a control's caption the way its kind shows it. Any other widget kind gives an empty
// string.
QString CaptionOf(const QWidget* w) {
  if (auto* frame = qobject_cast<const QGroupBox*>(w)) return frame->title();
  // Button text goes through WithoutMnemonic, because a caption may carry an access-key marker, as
  // "Neu ver&binden" does.
  if (auto* button = qobject_cast<const QAbstractButton*>(w))
    return WithoutMnemonic(button->text());
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  return {};
}

TEST_F(MainWindowTest, ControlTreeIsForm1WithItsCaptions) {
  // A caption left as {} is null and means "nothing to compare". container is what containerOf
  // must report.
  struct Control {
    const char* name;
    const char* cls;
    QString caption;
    QString container;
  };
  // The trailing space is part of the expected caption, like the spaces in several frame titles
  // below.
  const QString tab1 = QStringLiteral("tab VU1 Ortstexte ");
  const QString tab2 = QStringLiteral("tab VU1 Druckeremulator");
  const std::vector<Control> controls = {
      {"SSTab1", "QTabWidget", {}, QStringLiteral("Form1")},
      {"MSFlexGrid1", "QTableView", {}, tab1},
      {"Frame4", "QGroupBox", QStringLiteral("Status "), tab1},
      {"lblStatus", "QLabel", QStringLiteral("- -"), QStringLiteral("Frame4")},
      {"lblCOM", "QLabel", QStringLiteral("- -"), QStringLiteral("Frame4")},
      {"Frame2", "QGroupBox", QStringLiteral("Service "), tab1},
      {"cmdConnect", "QPushButton", QStringLiteral("Connect "), QStringLiteral("Frame2")},
      {"cmdWerseinstellungen", "QPushButton", QStringLiteral("Werkseinstellungen"),
       QStringLiteral("Frame2")},
      {"cmdUhrzeit", "QPushButton", QStringLiteral("Uhrzeit / Datum setzen"),
       QStringLiteral("Frame2")},
      {"cmdLichtOn", "QPushButton", QStringLiteral("Licht Ein"), QStringLiteral("Frame2")},
      {"cmdLichtOff", "QPushButton", QStringLiteral("Licht Aus"), QStringLiteral("Frame2")},
      {"cmdUnconnect", "QPushButton", QStringLiteral("Unconnect"), QStringLiteral("Frame2")},
      {"Frame3", "QGroupBox", QStringLiteral("EDIT "), tab1},
      {"txtOrt", "QLineEdit", {}, QStringLiteral("Frame3")},
      {"Command2", "QPushButton", QStringLiteral("ENTER"), QStringLiteral("Frame3")},
      {"lblAdress", "QLabel", QStringLiteral(" Adresse : 1"), QStringLiteral("Frame3")},
      {"Label1", "QLabel",
       QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse eingeben und mit <ENTER> "
                      "best\u00e4tigen"),
       QStringLiteral("Frame3")},
      {"Frame1", "QGroupBox", QStringLiteral("Ortstexte "), tab1},
      {"Frame9", "QGroupBox", QStringLiteral("Fortschritt "), QStringLiteral("Frame1")},
      {"STprogressBar1", "QProgressBar", {}, QStringLiteral("Frame9")},
      {"cmdSendOrts", "QPushButton", QStringLiteral("Upload (PC -> VU1)"),
       QStringLiteral("Frame1")},
      {"cmdUploadOrtstexte", "QPushButton", QStringLiteral("Download (VU1 -> PC)"),
       QStringLiteral("Frame1")},
      {"Frame5", "QGroupBox", QStringLiteral("Pr\u00fcfbuch "), tab2},
      {"cmdDownloadTestBook", "QPushButton", QStringLiteral("Download (VU1 -> PC)"),
       QStringLiteral("Frame5")},
      {"Frame7", "QGroupBox", QStringLiteral("Darstellung "), QStringLiteral("Frame5")},
      {"Option1", "QRadioButton", {}, QStringLiteral("Frame7")},
      {"Label2", "QLabel", QStringLiteral("Standard"), QStringLiteral("Frame7")},
      {"Option2", "QRadioButton", {}, QStringLiteral("Frame7")},
      {"Label3", "QLabel", QStringLiteral("Fehler"), QStringLiteral("Frame7")},
      {"Frame8", "QGroupBox", QStringLiteral("Status "), QStringLiteral("Frame5")},
      {"lblStatus1", "QLabel", QStringLiteral("- -"), QStringLiteral("Frame8")},
      {"Frame6", "QGroupBox", QStringLiteral("Fortschritt "), QStringLiteral("Frame5")},
      {"STprogressBar2", "QProgressBar", {}, QStringLiteral("Frame6")},
      {"Frame11", "QGroupBox", QStringLiteral("Status "), tab2},
      {"cmdPortOpen", "QPushButton", QStringLiteral("Emulator Ein"), QStringLiteral("Frame11")},
      {"lblEmulator", "QLabel", QStringLiteral("Emulator ist ein"), QStringLiteral("Frame11")},
      {"Frame10", "QGroupBox", QStringLiteral("VU1 Ausgabe "), tab2},
      {"rtfDrucker", "QPlainTextEdit", {}, QStringLiteral("Frame10")},
      {"Command1", "QPushButton", QStringLiteral("Command1"), QStringLiteral("Form1")},
      {"STclock1", "QLabel", {}, QStringLiteral("Form1")},
  };
  // SCOPED_TRACE names the control in any failure inside this iteration.
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(c.name));
    // Exactly one widget may carry each name. A duplicate objectName anywhere in the window fails
    // here, before class, caption or place are checked.
    ASSERT_EQ(found.size(), 1);
    const QWidget* w = found.front();
    EXPECT_STREQ(w->metaObject()->className(), c.cls);
    // A null caption skips only this comparison. Class and container are still checked for every
    // control.
    if (!c.caption.isNull()) {
      EXPECT_EQ(CaptionOf(w), c.caption);
    }
    EXPECT_EQ(containerOf(w), c.container);
  }

  const QTabWidget* tabs = window.widgets().SSTab1;
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("VU1 Ortstexte "));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("VU1 Druckeremulator"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VU1 Tool"));

  // Status texts and captions may hold anything; no label may read them as markup.
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    // A label with Qt::AutoText would render a status such as "<b>" as rich text. This loop also
    // covers the labels in the status bar, which are children of the window.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
}

// The whole menu bar is compared as one value: each menu's objectName and caption, then its
// entries in order. An added, dropped or reordered entry fails the single EXPECT below.
TEST_F(MainWindowTest, MenusHoldEveryEntryInOrder) {
  using Entries = std::vector<std::pair<QString, QString>>;  // objectName, caption ("-": line)
  Entries com = {{QStringLiteral("mnuAutomatisch"), QStringLiteral("Automatisch")}};
  // Fourteen numbered port entries follow "Automatisch". The other port loops in this file also
  // run to 14.
  for (int n = 1; n <= 14; ++n) {
    com.emplace_back(QStringLiteral("mnuCom%1").arg(n), QStringLiteral("COM%1").arg(n));
  }
  // This separator has no objectName. The one in the file menu is expected as mnuTrenn.
  com.emplace_back(QString(), QStringLiteral("-"));
  com.emplace_back(QStringLiteral("mnuNeuSuchen"), QStringLiteral("Neu suchen"));
  com.emplace_back(QStringLiteral("mnuMonitor"), QStringLiteral("Monitor\u2026"));
  const std::vector<std::tuple<QString, QString, Entries>> expected = {
      {QStringLiteral("mnuFile"),
       QStringLiteral("Ortstexte"),
       {{QStringLiteral("mnuNeu"), QStringLiteral("Ortstexte initialisieren")},
        {QStringLiteral("mnuOpen"), QStringLiteral("Ortstexte laden")},
        {QStringLiteral("mnuSave"), QStringLiteral("Ortstexte speichern")},
        {QStringLiteral("mnuTrenn"), QStringLiteral("-")},
        {QStringLiteral("mnuEnd"), QStringLiteral("Beenden")}}},
      {QStringLiteral("mnuComPort"), QStringLiteral("COM Port"), com},
      {QStringLiteral("mnuAdr"),
       QStringLiteral("VU1 Druckeremulator"),
       {{QStringLiteral("mnuDatenSave"), QStringLiteral("Daten speichern")},
        {QStringLiteral("mnuUebersicht"), QStringLiteral("\u00dcbersicht\u2026")}}},
      {QStringLiteral("mnuAnlage"),
       QStringLiteral("Anlage"),
       {{QStringLiteral("mnuAnlageNeu"), QStringLiteral("Neue Anlage\u2026")},
        {QStringLiteral("mnuAnlageWaehlen"), QStringLiteral("Anlage w\u00e4hlen\u2026")},
        {QStringLiteral("mnuAnlageBearbeiten"), QStringLiteral("Anlage bearbeiten\u2026")},
        {QString(), QStringLiteral("-")},
        {QStringLiteral("mnuBetriebsbuch"), QStringLiteral("Betriebsbuch\u2026")}}},
  };
  std::vector<std::tuple<QString, QString, Entries>> actual;
  for (QAction* top : window.menuBar()->actions()) {
    QMenu* menu = top->menu();
    // Every top-level action in the bar must own a menu. A bare action there fails the ASSERT.
    ASSERT_NE(menu, nullptr);
    Entries entries;
    for (QAction* a : menu->actions()) {
      // The caption, without what the menu shows in its second column (after a tab).
      entries.emplace_back(a->objectName(), a->isSeparator()
                                                ? QStringLiteral("-")
                                                : WithoutMnemonic(a->text().section('\t', 0, 0)));
    }
    actual.emplace_back(menu->objectName(), WithoutMnemonic(menu->title()), entries);
  }
  EXPECT_EQ(actual, expected);
}

// Ctrl+O and Ctrl+S are sent to the grid, not to a menu. They can reach mnuOpen and mnuSave only
// as window shortcuts, which needs the window to be active.
TEST_F(MainWindowTest, CtrlOAndCtrlSLoadAndSaveTheLocationTexts) {
  EXPECT_EQ(window.widgets().mnuOpen->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(window.widgets().mnuSave->shortcut(), QKeySequence(QKeySequence::Save));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.widgets().MSFlexGrid1, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(op.openDialogs.size(), 1u);  // cancelled by the fake operator
  QTest::keyClick(window.widgets().MSFlexGrid1, Qt::Key_S, Qt::ControlModifier);
  // Each shortcut must ask the operator for exactly one dialog of its own kind.
  EXPECT_EQ(op.saveDialogs.size(), 1u);
}

TEST_F(MainWindowTest, WindowSizeAndTheTwoButtonsThatStartHidden) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The size it was drawn for where the screen holds it with its frame, else the screen's room
  // (never below the smallest size that keeps every caption whole).
  const QSize room = window.screen()->availableGeometry().size();
  const QSize smallest = window.minimumSizeHint();
  // Example: with an available width of 1920, min(968, 1912) gives 968. With 900 it gives 892, and
  // either result is raised to the minimum hint if the hint is wider.
  EXPECT_EQ(window.width(), std::max(std::min(968, room.width() - 8), smallest.width()));
  // The height works the same way: 564 plus the menu bar's height, capped at the available height
  // less 40, and never below the minimum hint.
  EXPECT_EQ(
      window.height(),
      std::max(std::min(564 + window.menuBar()->height(), room.height() - 40), smallest.height()));

  // No button on screen that does nothing: both are there, but not shown.
  for (const QPushButton* b : {window.widgets().Command1, window.widgets().cmdUnconnect}) {
    // isVisible alone could be false because of an ancestor. isVisibleTo(&window) proves that the
    // button itself is hidden.
    EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(b->isVisibleTo(&window)) << b->objectName().toStdString();
  }
  // Unconnect is red all the same: look at a pixel beside its caption.
  const QImage image = window.widgets().cmdUnconnect->grab().toImage();
  const QColor edge = image.pixelColor(4, image.height() / 2);
  // These thresholds accept any strongly red shade, whatever exact colour the style paints.
  EXPECT_GT(edge.red(), 200);
  EXPECT_LT(edge.green(), 60);
  EXPECT_LT(edge.blue(), 60);
}

TEST_F(MainWindowTest, ConnectWritesTheRequestAndShowsTheStatus) {
  // Port 1 is opened first, so the click has somewhere to write.
  openPort(1);
  QTest::mouseClick(window.widgets().cmdConnect, Qt::LeftButton);
  // The request must already be written when mouseClick returns, and the status label must already
  // show the core's text.
  EXPECT_EQ(port.written, "\x03@\x04");
  EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" Try to conect VU1 "));
}

TEST_F(MainWindowTest, ServiceButtonsWriteTheirFramedCommands) {
  openPort(1);
  // A fixed local time makes the frame written by the time-setting button predictable.
  clock.setLocal(2012, 10, 3, 14, 5, 9);
  const std::vector<std::pair<QPushButton*, std::string>> cases = {
      {window.widgets().cmdLichtOn, "\x03!\x04"},
      {window.widgets().cmdLichtOff, "\x03\xA7\x04"},
      {window.widgets().cmdWerseinstellungen, "\x03$\x04"},
      {window.widgets().cmdUhrzeit, "\x03%\x0E\x05\x09\x03\x0A\x0C\x02%\x04"},
  };
  // takeWritten is called after each click, so each case compares only its own command.
  for (const auto& [button, bytes] : cases) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(port.takeWritten(), bytes) << button->objectName().toStdString();
  }
}

// What cannot be undone asks first, with "Abbrechen" preselected (flags 289); "Abbrechen" sends
// nothing and leaves the table, OK goes on.
TEST_F(MainWindowTest, WerkseinstellungenUploadAndInitialisingAskFirst) {
  openPort(1);
  // textStart is matched as a prefix only. An empty sent marks the case that writes nothing and
  // changes the table instead.
  const struct {
    const char* name;
    std::function<void()> click;
    const char* textStart;
    const char* title;
    std::string sent;  // after OK
  } cases[] = {
      {"Werkseinstellungen",
       [&] { QTest::mouseClick(window.widgets().cmdWerseinstellungen, Qt::LeftButton); },
       "Der VU1 wird auf Werkseinstellungen zur\xFC"
       "ckgesetzt.",
       "VU1 Tool", "\x03$\x04"},
      {"Upload", [&] { QTest::mouseClick(window.widgets().cmdSendOrts, Qt::LeftButton); },
       "Alle 999 Ortstexte der Tabelle werden zum VU1 gesendet", "VU1 Tool",
       "\x01vorher" + std::string(24, ' ') + "\x02"},
      {"Ortstexte initialisieren", [&] { window.widgets().mnuNeu->trigger(); },
       "Alle 999 Ortstexte der Tabelle werden auf", "Ortstexte", ""},
  };
  for (const auto& c : cases) {
    // Cancel runs before OK for every case. Text 1 is set back to "vorher" and textsChanged is
    // cleared on each round, so an OK in one round cannot leak into the next.
    for (const int answer : {kAnswerCancel, kAnswerOk}) {
      SCOPED_TRACE(std::string(c.name) + (answer == kAnswerOk ? " OK" : " Abbrechen"));
      SetLocationText(tool, 1, "vorher");
      tool.g.textsChanged = false;
      op.boxes.clear();
      // One queued answer, and exactly one box must appear per click.
      op.answers = {answer};
      c.click();
      ASSERT_EQ(op.boxes.size(), 1u);
      // rfind(prefix, 0) == 0 only matches at position 0, which makes it a prefix test.
      EXPECT_EQ(op.boxes[0].text.rfind(c.textStart, 0), 0u) << op.boxes[0].text;
      EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);
      EXPECT_EQ(op.boxes[0].title, c.title);
      if (answer == kAnswerCancel) {
        EXPECT_EQ(port.takeWritten(), "");
        EXPECT_EQ(LocationText(tool, 1), "vorher");
      } else if (c.sent.empty()) {
        EXPECT_EQ(LocationText(tool, 1), "Keine Ortsangabe");
      } else {
        EXPECT_EQ(port.takeWritten(), c.sent);
      }
    }
  }
}

TEST_F(MainWindowTest, AReceivedChunkWaitsUntilTheMessageBoxIsAnswered) {
  // COM3 cannot be opened: the handler shows a box. While it is up, the unit's 9 arrives; it must
  // run after the handler, so its text is the last one standing.
  tool.g.receiveMode = mode::kConnect;
  bool arrived = false;
  std::string statusWhileBoxUp;
  // onBox runs while the box is up. It queues the chunk on the shell, then spins the event loop
  // once, as a modal box's own loop would.
  op.onBox = [&] {
    QMetaObject::invokeMethod(
        &shell,
        [&] {
          arrived = true;
          // This is delivered from inside the handler that is still running. The shell has to hold
          // it until that handler returns.
          shell.deliver([](Tool& t) { ReceiveChunk(t, "\x09"); });
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();  // the box's own event loop
    // The status is captured before the box returns. The chunk must not have run yet, so the
    // status still reads "- -".
    statusWhileBoxUp = tool.form1.lblStatus;
  };
  QSignalSpy draws(&shell, &host::Shell::changed);

  // COM3 is not among the fake port's existing ports here, so opening it fails and the handler
  // shows its box.
  window.widgets().mnuCom[3]->trigger();

  ASSERT_TRUE(arrived);
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text,
            "COM 3 kann nicht ge\xF6"
            "ffnet werden !");
  EXPECT_EQ(statusWhileBoxUp, "- -");
  // The chunk did run once the handler finished, so its text is the last one set.
  EXPECT_EQ(tool.form1.lblStatus, " TQ-1 is connect ");
  EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" TQ-1 is connect "));
  EXPECT_EQ(window.widgets().lblCOM->text(), QStringLiteral("COM 3"));
  EXPECT_EQ(draws.count(), 1);  // the handler and the chunk it held back, drawn once
}

// The core decides every mark, not Qt's checkable-action toggling. draw() rewrites any mark that
// Qt flipped when the entry was triggered.
TEST_F(MainWindowTest, MenuChecksFollowTheCoreNotQt) {
  // Port 3 exists here, so choosing it opens the port and the connect request is written.
  port.existing.insert(3);
  QAction* com3 = window.widgets().mnuCom[3];
  QAction* automatic = window.widgets().mnuAutomatisch;
  EXPECT_TRUE(automatic->isChecked());

  com3->trigger();
  EXPECT_TRUE(com3->isChecked());
  EXPECT_FALSE(automatic->isChecked());
  EXPECT_EQ(port.takeWritten(), "\x03@\x04");

  // Choosing the checked entry again: Qt would clear its mark, the core keeps it.
  com3->trigger();
  EXPECT_TRUE(com3->isChecked());

  automatic->trigger();
  EXPECT_TRUE(automatic->isChecked());
  EXPECT_FALSE(com3->isChecked());
  // Triggering the checked "Automatisch" again leaves it checked, just as with COM3.
  automatic->trigger();
  EXPECT_TRUE(automatic->isChecked());
}

// The way back after a pulled line, as the technician sees it at the window's foot and in the
// port menu: both status texts say the line is lost, "Connect" says that it sent nothing and what
// to do, and "Neu suchen" finds the unit again.
TEST_F(MainWindowTest, AfterALostLineTheStatusAgreesAndNeuSuchenFindsTheUnitAgain) {
  port.existing = {3};
  const Form1Widgets& w = window.widgets();
  // Both status bar labels are found by objectName in each call, so every check reads the current
  // text.
  const auto message = [&] { return window.statusBar()->findChild<QLabel*>("jobStatus")->text(); };
  const auto connection = [&] {
    return window.statusBar()->findChild<QLabel*>("connectionStatus")->text();
  };
  const auto inUse = [&] {
    // Emitting aboutToShow runs refreshPortTips. Entries drawn bold are the ones reported in use,
    // and their text includes the tab and the device column.
    emit w.mnuComPort->aboutToShow();
    QStringList marked;
    for (int n = 1; n <= 14; ++n) {
      if (w.mnuCom[size_t(n)]->font().bold())
        marked << WithoutMnemonic(w.mnuCom[size_t(n)]->text());
    }
    return marked;
  };
  // Time passes inside a delivery, so each step is one input followed by its own draw.
  const auto pass = [&](int ms) { shell.deliver([this, ms](Tool&) { advance(ms); }); };
  // Runs the search step by step; the unit on COM 3 answers its probe and the connect request.
  const auto unitAnswers = [&] {
    // The search runs for at most 40 steps of 100 ms, and stops earlier once its job stops
    // running. Each time COM3 is the selected port and exactly the probe byte was written, the
    // unit's answer is fed back.
    for (int tick = 0; tick < 40 && tool.jobs.running(Job::kPortSearch); ++tick) {
      pass(100);
      if (port.selectedPort() == 3 && port.takeWritten() == "\x06") {
        shell.deliver([](Tool& t) { ReceiveChunk(t, "\x07"); });
      }
    }
    // The closing chunk is delivered after the search has settled, and it completes the
    // connection.
    shell.deliver([](Tool& t) { ReceiveChunk(t, "\x09"); });
  };

  pass(1000);  // the search at start
  unitAnswers();
  EXPECT_EQ(message(), QStringLiteral("TQ-1 an COM 3 verbunden"));
  EXPECT_EQ(connection(), QStringLiteral("COM 3 \u2013 TQ-1"));
  // "Automatisch" keeps the only mark; the port in use says so beside its device.
  EXPECT_TRUE(w.mnuAutomatisch->isChecked());
  EXPECT_EQ(inUse(), QStringList{QStringLiteral("COM3\tkein Ger\u00e4t \u2013 in Verwendung")});
  for (int n = 1; n <= 14; ++n) EXPECT_FALSE(w.mnuCom[size_t(n)]->isChecked()) << n;

  // The port is closed inside the same delivery, before LinkLost runs, so the core hears of the
  // loss with the port already shut.
  shell.deliver([](Tool& t) {
    t.port.close();
    LinkLost(t, "Input/output error");
  });
  EXPECT_EQ(message(), QStringLiteral("Verbindung zum TQ-1 an COM 3 verloren, Port geschlossen"));
  EXPECT_EQ(connection(), QStringLiteral("nicht verbunden \u2013 COM 3 verloren"));
  // isHidden reads the button's own flag. The window is never shown in this test, so isVisible
  // would be false either way.
  EXPECT_FALSE(window.reconnectButton()->isHidden());
  // A closed port is no longer reported in use, so no entry is bold.
  EXPECT_TRUE(inUse().isEmpty());

  // "Connect" on the closed port: nothing is sent, and it says so at once, not as a silent unit.
  const QString notSent = QStringLiteral(
      "Verbindungsanfrage nicht gesendet: kein COM-Port ge\u00f6ffnet \u2013 COM-Port im "
      "Men\u00fc \u201eCOM Port\u201c w\u00e4hlen oder \u201eNeu suchen\u201c");
  // Discards anything written earlier, so the next check sees only what Connect writes.
  port.takeWritten();
  QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
  EXPECT_EQ(port.takeWritten(), "");
  EXPECT_EQ(message(), notSent);
  // Half a second later Form1's own status shows that there is no connection. The status bar note
  // stays, because no job has reported since.
  pass(500);
  EXPECT_EQ(w.lblStatus->text(), QStringLiteral("VU1 is not connect ! "));
  EXPECT_EQ(message(), notSent);

  w.mnuNeuSuchen->trigger();
  EXPECT_EQ(message(), QStringLiteral("Suche den VU1 an COM1 bis COM30 \u2026"));
  unitAnswers();
  EXPECT_EQ(message(), QStringLiteral("TQ-1 an COM 3 verbunden"));
  EXPECT_EQ(connection(), QStringLiteral("COM 3 \u2013 TQ-1"));
  EXPECT_TRUE(window.reconnectButton()->isHidden());
  // After reconnecting, exactly one port is marked in use again.
  EXPECT_EQ(inUse().size(), 1);
}

TEST_F(MainWindowTest, KeyDownReachesTheKeyHandlerOnceAndTheTextBoxStillGetsIt) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  QLineEdit* txtOrt = window.widgets().txtOrt;
  txtOrt->setFocus();
  // The caret is placed at the end, so the typed character is appended.
  txtOrt->setCursorPosition(int(txtOrt->text().size()));
  const QString before = txtOrt->text();
  // Counts the inputs delivered from here on. Each delivery emits changed() once.
  QSignalSpy inputs(&shell, &host::Shell::changed);

  // The key goes to the QWindow, where MainWindow's filter sees it before the focused box does.
  QTest::keyClick(window.windowHandle(), Qt::Key_X);

  // The key-down, then the box's key press and its text change; the key-up is no input.
  EXPECT_EQ(inputs.count(), 3);
  // The tests take " Test " in lblStatus as the sign that Form_KeyDown ran.
  EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" Test "));
  EXPECT_EQ(txtOrt->text(), before + QStringLiteral("x"));
}

// Every key-down reaches the key handler, also one that Qt takes as a shortcut of an entry or a
// menu's access key; the entry still does its work.
TEST_F(MainWindowTest, ShortcutKeysReachTheKeyHandlerToo) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The dialog counts are totals so far, not per key.
    size_t openDialogs, saveDialogs;  // asked for so far, after the key
  };
  const Case cases[] = {{Qt::Key_O, Qt::ControlModifier, 1, 0},
                        {Qt::Key_S, Qt::ControlModifier, 1, 1},
                        {Qt::Key_C, Qt::AltModifier, 1, 1}};  // opens "COM Port"
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    // lblStatus is reset before each key, so " Test " afterwards can only come from this key.
    shell.deliver([](Tool& t) { t.form1.lblStatus = " other "; });
    QTest::keyClick(window.windowHandle(), c.key, c.modifiers);
    EXPECT_EQ(window.widgets().lblStatus->text(), QStringLiteral(" Test "));
    EXPECT_EQ(op.openDialogs.size(), c.openDialogs);
    EXPECT_EQ(op.saveDialogs.size(), c.saveDialogs);
  }
  EXPECT_TRUE(window.widgets().mnuComPort->isVisible());
  // Alt+C left the popup open. It is closed here so it does not outlive the test.
  window.widgets().mnuComPort->close();
}

TEST_F(MainWindowTest, PrinterTextIsPlainAndLoadedOnlyWhenItChanges) {
  QPlainTextEdit* rtf = window.widgets().rtfDrucker;
  EXPECT_TRUE(rtf->isReadOnly());
  // Monospaced as drawn (Qt's own fixed-pitch flag is wrong for some monospaced faces).
  const QFontMetrics metrics(rtf->font());
  // Equal advances for 'i' and 'W' are taken as the sign of a monospaced face.
  EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'))
      << QFontInfo(rtf->font()).family().toStdString();

  // The text holds markup and CRLF line ends. It must show literally, with markup as text and each
  // CRLF as one newline.
  shell.deliver([](Tool& t) {
    t.form1.setRtfDrucker(
        "<b>Pr\xFC"
        "fung</b>\r\nLinie 2\r\n");
  });
  EXPECT_EQ(rtf->toPlainText(), QStringLiteral("<b>Pr\u00fcfung</b>\nLinie 2\n"));

  // The operator's place in the text survives inputs that leave the text alone.
  QTextCursor cursor = rtf->textCursor();
  // Position 5 stands for the operator's place in the text.
  cursor.setPosition(5);
  rtf->setTextCursor(cursor);
  // Only lblStatus changes, so draw() does not reload the text and the cursor stays put.
  shell.deliver([](Tool& t) { t.form1.lblStatus = " other "; });
  EXPECT_EQ(rtf->textCursor().position(), 5);

  // The same text set again is a new print job: shown afresh.
  shell.deliver([](Tool& t) { t.form1.setRtfDrucker(t.form1.rtfDrucker); });
  EXPECT_EQ(rtf->textCursor().position(), 0);
}

TEST_F(MainWindowTest, GridShowsTheLocationTable) {
  QTableView* view = window.widgets().MSFlexGrid1;
  QAbstractItemModel* model = view->model();
  ASSERT_EQ(model->rowCount(), 999);
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Adresse"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ortsangabe"));
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("001"));
  EXPECT_EQ(model->index(998, 0).data().toString(), QStringLiteral("999"));
  EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral(" Keine Ortsangabe "));
  // The address column cannot be selected, so clicks land in the text column.
  EXPECT_FALSE(model->flags(model->index(5, 0)) & Qt::ItemIsSelectable);  // fixed column
  EXPECT_EQ(view->columnWidth(0), kAddressColumnPx);
  // The core's 1-based row 1, column 1 becomes model index (0, 1) through draw()'s row - 1.
  EXPECT_EQ(view->currentIndex(), model->index(0, 1));

  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // Core row 42 becomes model row 41. Setting one cell must emit exactly one dataChanged, and
  // moving the row follows it as the current index.
  shell.deliver([](Tool& t) {
    t.form1.MSFlexGrid1.setCell(42, 1,
                                "Flur <b>K\xFC"
                                "che</b>");
    t.form1.MSFlexGrid1.row = 42;
  });
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model->index(41, 1).data().toString(), QStringLiteral("Flur <b>K\u00fcche</b>"));
  EXPECT_EQ(view->currentIndex(), model->index(41, 1));

  shell.deliver([](Tool& t) { t.form1.lblStatus = " x "; });
  EXPECT_EQ(changed.count(), 1);  // nothing new in the grid, nothing redrawn
}

TEST_F(MainWindowTest, GridKeepsItsColumnWidthsWhenTheTableIsBuiltAnew) {
  // The program builds the window before Form_Load makes the table.
  shell.deliver([](Tool& t) { t.form1.MSFlexGrid1.resize(0, 0); });
  // The model follows the emptied table down to zero columns.
  ASSERT_EQ(window.widgets().MSFlexGrid1->model()->columnCount(), 0);
  // This builds the table anew. The model reset reruns setGridColumnWidths, which puts column 0
  // back to kAddressColumnPx.
  shell.deliver(InitLocationTable);
  ASSERT_EQ(window.widgets().MSFlexGrid1->model()->rowCount(), 999);
  EXPECT_EQ(window.widgets().MSFlexGrid1->columnWidth(0), kAddressColumnPx);
  // The current cell returns to row 0, even though the table was empty before.
  EXPECT_EQ(window.widgets().MSFlexGrid1->currentIndex().row(), 0);  // address 1
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QTableView* grid = window.widgets().MSFlexGrid1;
  // The text column stretches, so once laid out the two widths fill the viewport exactly.
  // WaitUntil gives the layout time to settle.
  EXPECT_TRUE(test::WaitUntil([grid] {
    return grid->columnWidth(0) + grid->columnWidth(1) == grid->viewport()->width();
  })) << grid->columnWidth(1)
      << " beside a view of " << grid->viewport()->width();
}

TEST_F(MainWindowTest, TheGridTakesTheRoomTheWindowGains) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QTableView* grid = window.widgets().MSFlexGrid1;
  const QWidget* service = window.findChild<QWidget*>(QStringLiteral("Frame2"));
  const QWidget* edit = window.findChild<QWidget*>(QStringLiteral("Frame3"));
  // Resizes, then waits until the size has taken effect and the columns fill the viewport, so the
  // measurements below are taken after layout.
  const auto settled = [&](QSize size) {
    window.resize(size);
    return test::WaitUntil([&] {
      return window.size() == size &&
             grid->columnWidth(0) + grid->columnWidth(1) == grid->viewport()->width();
    });
  };
  // From the size every control asks for on, the grid takes all the window gains.
  const QSize asked = window.sizeHint().expandedTo(window.minimumSizeHint());
  ASSERT_TRUE(settled(asked));
  const int text = grid->columnWidth(1);
  const int gridHeight = grid->height();
  const QRect serviceAt = service->geometry();
  const QRect editAt = edit->geometry();

  ASSERT_TRUE(settled(asked + QSize(300, 200)));
  // All 300 extra pixels go to the text column, and all 200 go to the grid's height.
  EXPECT_EQ(grid->columnWidth(1), text + 300);
  EXPECT_EQ(grid->height(), gridHeight + 200);
  // The frames beside the grid keep their size and their order, service left of the editor.
  EXPECT_EQ(service->size(), serviceAt.size());
  EXPECT_EQ(edit->size(), editAt.size());
  EXPECT_LT(service->x(), edit->x());
  // Both positions are mapped into window coordinates, so the service frame is compared with the
  // grid's left edge.
  EXPECT_GT(service->mapTo(&window, QPoint()).x(), grid->mapTo(&window, QPoint()).x());
}

// A laptop's 1366×768 screen at a scale of 150 % has 910×512 to give, less a task bar and the
// window's frame; at its smallest the window fits there with every caption whole.
TEST_F(MainWindowTest, AtItsSmallestTheWindowFitsALaptopAtOneAndAHalfWithEveryCaptionWhole) {
  if (compat::FontFamilies<QFontDatabase>().isEmpty()) {
    GTEST_SKIP() << "no fonts to measure the captions with (Qt's offscreen platform on Windows)";
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize smallest = window.minimumSizeHint();
  // The two subtractions from 512 stand for the task bar and the window's frame. 8 comes off the
  // width for the frame.
  EXPECT_LE(smallest.width(), 910 - 8);
  EXPECT_LE(smallest.height(), 512 - 32 - 40);
  shell.deliver([](Tool& t) {
    // A long status must not change the minimum size hint. This text is longer than any caption in
    // the window.
    t.form1.lblStatus = " Ortstexte Download abgebrochen, die Datei C:\\VU1_Orte.txt fehlt ";
  });
  EXPECT_EQ(window.minimumSizeHint(), smallest) << "a status text widened the window";

  window.resize(smallest);
  // The window is waited on until it has shrunk to its minimum width before the captions are
  // measured.
  ASSERT_TRUE(test::WaitUntil([&] { return window.width() == window.minimumWidth(); }));
  EXPECT_LE(window.height(), 512 - 32 - 40) << "the wrapped texts made it taller";
  const auto whole = [](const QWidget* w, const QString& caption, int room) {
    return w->fontMetrics().horizontalAdvance(caption) <= room;
  };
  QTabWidget* tabs = window.widgets().SSTab1;
  for (int tab = 0; tab < tabs->count(); ++tab) {
    // Only the current page is laid out and visible, so each tab is shown in turn before its
    // captions are checked.
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    SCOPED_TRACE(tabs->tabText(tab).toStdString());
    EXPECT_TRUE(whole(tabs->tabBar(), tabs->tabText(tab), tabs->tabBar()->tabRect(tab).width()));
    for (const QWidget* w : tabs->currentWidget()->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      SCOPED_TRACE(w->objectName().toStdString());
      if (auto* frame = qobject_cast<const QGroupBox*>(w)) {
        // The 8 pixels for a frame title and the 4 for a button's text are margins inside the
        // control. Labels that wrap are skipped, because their text may span lines.
        EXPECT_TRUE(whole(frame, frame->title(), frame->width() - 8));
      } else if (auto* button = qobject_cast<const QPushButton*>(w)) {
        EXPECT_TRUE(whole(button, WithoutMnemonic(button->text()), button->width() - 4));
      } else if (auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap()) {
        EXPECT_TRUE(whole(label, label->text(), label->width()));
      }
    }
  }
  const QTableView* grid = window.widgets().MSFlexGrid1;
  // The text column must hold kLocationTextChars characters of average width.
  EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().averageCharWidth() * kLocationTextChars);
  // Every menu in the bar, none pushed into an overflow.
  const QMenuBar* bar = window.menuBar();
  for (QAction* menu : bar->actions()) {
    // A menu whose right edge passed the bar's width would be pushed into the bar's overflow.
    EXPECT_LE(bar->actionGeometry(menu).right(), bar->width()) << menu->text().toStdString();
  }
  // The clock's label must fit a full time string as wide as "00:00:00".
  EXPECT_TRUE(whole(window.widgets().STclock1, QStringLiteral("00:00:00"),
                    window.widgets().STclock1->width()));
}

TEST_F(MainWindowTest, ProgressBarsAndLabelsFollowTheCore) {
  shell.deliver([](Tool& t) {
    t.form1.STprogressBar1 = {250, 999};
    t.form1.STprogressBar2.max = 0;  // must not turn into a busy indicator
    t.form1.lblCOM = "COM 7";
    t.form1.lblStatus1 =
        "Pr\xFC"
        "fbuch";
    t.form1.Option1 = false;
    t.form1.Option2 = true;
  });
  const Form1Widgets& w = window.widgets();
  EXPECT_EQ(w.STprogressBar1->maximum(), 999);
  EXPECT_EQ(w.STprogressBar1->value(), 250);
  // DrawBar turns a maximum of 0 into 1, so the bar ends with range 0..1 and value 0, not the busy
  // look.
  EXPECT_GT(w.STprogressBar2->maximum(), 0);
  EXPECT_EQ(w.lblCOM->text(), QStringLiteral("COM 7"));
  EXPECT_EQ(w.lblStatus1->text(), QStringLiteral("Pr\u00fcfbuch"));
  EXPECT_FALSE(w.Option1->isChecked());
  EXPECT_TRUE(w.Option2->isChecked());
}

TEST_F(MainWindowTest, ClockLabelShowsThePcTime) {
  // The constructor calls showClock once, so the label holds a time without waiting for the timer.
  static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
  EXPECT_TRUE(time.match(window.widgets().STclock1->text()).hasMatch())
      << window.widgets().STclock1->text().toStdString();
}

TEST_F(MainWindowTest, ClosingTheWindowUnloadsTheTool) {
  openPort(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy unloaded(&window, &MainWindow::unloaded);
  // close() returns true only when closeEvent accepted the close: Form_QueryUnload allowed it,
  // Form_Unload then closed the port, and unloaded() was emitted once.
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(port.isOpen());
  // The last event the port recorded must be the close itself.
  EXPECT_EQ(port.events.back(), "close");
  EXPECT_EQ(unloaded.count(), 1);
}

// A port whose device names the test sets.
class NamedPort : public vu1::test::FakeSerialPort {
 public:
  // Port number to device name. A number missing from the map gives an empty name.
  std::map<int, std::string> names;
  std::string deviceName(int n) const override {
    const auto it = names.find(n);
    return it == names.end() ? std::string() : it->second;
  }
};

// Built without the fixture: its own tool around NamedPort runs Form_Load before the shell and
// window exist.
TEST(MainWindowPortMenuTest, EntriesTellTheDeviceBehindTheNumberWhenTheMenuOpens) {
  NamedPort port;
  vu1::test::TempFileStore files;
  vu1::test::FakeClock clock;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  Tool tool(port, files, clock, op, log);
  Form_Load(tool);
  host::Shell shell(tool, nullptr);
  MainWindow window(shell);
  const Form1Widgets& w = window.widgets();

  port.names[2] = "/dev/ttyUSB0";
  port.names[5] = "tcp://10.20.30.40:4001";
  // Emitting aboutToShow runs refreshPortTips, as opening the menu would.
  emit w.mnuComPort->aboutToShow();
  // The caption "COMn", then in the menu's second column the device behind it.
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[2]->text()), QStringLiteral("COM2\t/dev/ttyUSB0"));
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[5]->text()), QStringLiteral("COM5\ttcp://10.20.30.40:4001"));
  // A port whose device name is empty shows "kein Gerät" in the second column.
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[3]->text()), QStringLiteral("COM3\tkein Ger\u00e4t"));
  // The status tip joins the caption and the device with a colon, without the tab.
  EXPECT_EQ(w.mnuCom[2]->statusTip(), QStringLiteral("COM2: /dev/ttyUSB0"));

  port.names[3] = "/dev/ttyS0";  // plugged in while the tool runs
  emit w.mnuComPort->aboutToShow();
  // Devices are read again at every opening, so a name set after the first opening shows.
  EXPECT_EQ(WithoutMnemonic(w.mnuCom[3]->text()), QStringLiteral("COM3\t/dev/ttyS0"));
}

}  // namespace
}  // namespace vu1::gui
