// vu1ctl as a whole process against the simulated unit on a pseudo-terminal: every command, its
// exit code, what it prints and the files it writes.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/pty_peer.h"
#include "e2e/tool_on_link.h"
#include "e2e/vu1ctl_run.h"
#include "gui/gui_test_support.h"
#include "gui/reason_text.h"
#include "link/port_search.h"
#include "sim/pty_simulator.h"
#include "texts/location_table.h"

namespace vu1::gui::test {
namespace {

TEST_F(Vu1ctlTest, FindNamesThePortTheDeviceAndTheModel) {
  start();
  const CtlRun direct = RunCtl(with({QStringLiteral("find")}));
  EXPECT_EQ(direct.exitCode, 0) << direct.err.toStdString();
  EXPECT_EQ(direct.out.toStdString(), "COM1 " + unit->devicePath() + " TQ-1\n");

  // Without --device the port search finds it, here behind COM3 of two ports.
  const CtlRun searched = RunCtl({QStringLiteral("--port"), QStringLiteral("COM2=/nonexistent/tty"),
                                  QStringLiteral("--port"), QStringLiteral("COM3=") + device(),
                                  QStringLiteral("--data-dir"), data(), QStringLiteral("find")});
  EXPECT_EQ(searched.exitCode, 0) << searched.err.toStdString();
  EXPECT_EQ(searched.out.toStdString(), "COM3 " + unit->devicePath() + " TQ-1\n");

  sim::SimOptions tq2 = WithUnit::Unpaced();
  tq2.tq2 = true;
  start(tq2);
  const CtlRun model = RunCtl(with({QStringLiteral("find")}));
  EXPECT_EQ(model.exitCode, 0) << model.err.toStdString();
  EXPECT_EQ(model.out.toStdString(), "COM1 " + unit->devicePath() + " TQ-2\n");
}

TEST_F(Vu1ctlTest, FailuresGiveTheirExitCodesAndReasons) {
  sim::SimOptions silent = WithUnit::Unpaced();
  silent.silent = true;
  start(silent);
  struct Case {
    const char* name;
    QStringList args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"silent unit", with({QStringLiteral("testbook")}), 1,
       "the unit did not answer the connect request"},
      {"missing device",
       {QStringLiteral("--device"), QStringLiteral("/nonexistent/tty"),
        QStringLiteral("--data-dir"), data(), QStringLiteral("light"), QStringLiteral("on")},
       3,
       "cannot open /nonexistent/tty: COM 1 (/nonexistent/tty): no such port"},
      {"no unit found",
       {QStringLiteral("--port"), QStringLiteral("COM1=/nonexistent/tty"),
        QStringLiteral("--data-dir"), data(), QStringLiteral("find")},
       1,
       "no unit answered the port search"},
      {"unknown command", with({QStringLiteral("dance")}), 2, "unknown command \"dance\""},
      {"option of another command", with({QStringLiteral("clock"), QStringLiteral("--yes")}), 2,
       "--yes belongs to \"factory-reset\""},
      {"reset without --yes", with({QStringLiteral("factory-reset")}), 2, "add --yes"},
      {"upload of a missing file",
       with({QStringLiteral("texts"), QStringLiteral("upload"), data(QStringLiteral("none.txt"))}),
       3, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CtlRun run = RunCtl(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_LT(run.ms, 10000);
  }
}

TEST_F(Vu1ctlTest, AUnitThatPrintsInsteadOfAnsweringTheConnectRequestEndsTheWait) {
  // The far end answers the search's probe, then prints without a pause instead of answering the
  // connect request; the wait for the answer must not last as long as the printing.
  PtyPeer peer;
  ASSERT_TRUE(peer.ok()) << peer.error().toStdString();
  peer.answer("\x06", "\x07");
  QTimer printing;
  QObject::connect(&printing, &QTimer::timeout, [&peer] { peer.send("Zeile\r\n"); });
  printing.start(50);
  // The printing never stops, so a run that ends at all (RunCtl gives it a minute) ended by the
  // wait's own bound, with the reason.
  const CtlRun run = RunCtl({QStringLiteral("--port"), QStringLiteral("COM1=") + peer.devicePath(),
                             QStringLiteral("--data-dir"), data(), QStringLiteral("find")});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("did not answer the connect request; it sent other data"))
      << run.err.toStdString();
}

TEST_F(Vu1ctlTest, ALinePulledInATransferIsAPortError) {
  sim::SimOptions options = WithUnit::Unpaced();
  options.hangUpAfter = 500;  // in the middle of the location texts
  start(options);
  const CtlRun run = RunCtl(with({QStringLiteral("texts"), QStringLiteral("download")}));
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("the line was lost: COM 1 (" + device().toUtf8() + ")"))
      << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST_F(Vu1ctlTest, HelpDocumentsTheCommandsAndExitCodes) {
  const CtlRun run = RunCtl({QStringLiteral("--help")});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* text :
       {"texts upload FILE", "testbook [--faults] [--csv FILE] [--texts FILE] [--force]",
        "capture [--idle S]", "factory-reset --yes", "--timeout <S>", "--trace <FILE>",
        "Exit codes:", "3  port or file error"}) {
    EXPECT_TRUE(run.out.contains(text)) << text << "\n" << run.out.toStdString();
  }
}

TEST_F(Vu1ctlTest, ServiceCommandsSendTheirFramesAndTraceTheLine) {
  start();
  const QString trace = data(QStringLiteral("trace.txt"));
  const struct {
    QStringList command;
    const char* printed;
  } cases[] = {
      {{QStringLiteral("light"), QStringLiteral("on")}, "light on: sent 03 21 04\n"},
      {{QStringLiteral("light"), QStringLiteral("off")}, "light off: sent 03 A7 04\n"},
      {{QStringLiteral("factory-reset"), QStringLiteral("--yes")},
       "factory reset: sent 03 24 04\n"},
  };
  for (const auto& c : cases) {
    const CtlRun run = RunCtl(QStringList{QStringLiteral("--trace"), trace} + with(c.command));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), c.printed);
  }
  // The trace of the last run: the connect request, the unit's answer, the command, one line
  // per write.
  const QStringList lines = QString::fromUtf8(ReadFile(trace)).split('\n', Qt::SkipEmptyParts);
  const char* expected[] = {"PC->VU1  03 +<ETX>", "PC->VU1  40 +@",     "PC->VU1  04 +<EOT>",
                            "VU1->PC  09 +<HT>",  "PC->VU1  03 +<ETX>", "PC->VU1  24 +\\$",
                            "PC->VU1  04 +<EOT>"};
  ASSERT_EQ(lines.size(), 7) << ReadFile(trace).toStdString();
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ +\\d+ ms  ") + QLatin1String(expected[i]) +
                                   QStringLiteral("$"))
                    .match(lines[i])
                    .hasMatch())
        << lines[i].toStdString();
  }

  const CtlRun clock = RunCtl(with({QStringLiteral("clock")}));
  EXPECT_EQ(clock.exitCode, 0) << clock.err.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^clock: sent 03 25( [0-9A-F]{2}){7} 25 04\n$"))
                  .match(QString::fromLatin1(clock.out))
                  .hasMatch())
      << clock.out.toStdString();
}

TEST_F(Vu1ctlTest, TestBookWritesTheEntryFileInEitherView) {
  sim::SimOptions options = WithUnit::Unpaced();
  options.testBook = {
      std::string("\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00", 15)};
  start(options);
  const QString file = data(QStringLiteral("VU1_Buch_2012.12.03_14.05.txt"));
  const std::string heading =
      "% Name : C:\\VU1_Buch_2012.12.03_14.05.txt\r\n"
      "% Typ : Betriebsdauertest V2.7\r\n"
      "% Pr\xFC"
      "fdatum : 03.12.2012 Uhrzeit : 14:05\r\n"
      "%\r\n"
      "% Erste Adresse : 1 letzte Adresse : 3\r\n";

  const CtlRun standard = RunCtl(with({QStringLiteral("testbook")}));
  EXPECT_EQ(standard.exitCode, 0) << standard.err.toStdString();
  EXPECT_EQ(standard.out, file.toUtf8() + "\n");
  const QByteArray all = ReadFile(file);
  EXPECT_TRUE(all.startsWith(QByteArray::fromStdString(heading))) << all.toStdString();
  EXPECT_EQ(all.count("% Adr. : "), 3);

  // The other view of the same entry has the same name: kept unless --force says otherwise.
  const QString csv = data(QStringLiteral("faults.csv"));
  const CtlRun refused = RunCtl(
      with({QStringLiteral("testbook"), QStringLiteral("--faults"), QStringLiteral("--csv"), csv}));
  EXPECT_EQ(refused.exitCode, 3) << refused.err.toStdString();
  EXPECT_TRUE(refused.err.contains("vu1ctl: " + file.toUtf8() +
                                   " holds another entry or view; kept it, nothing written "
                                   "(--force replaces it)"))
      << refused.err.toStdString();
  EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
  EXPECT_EQ(ReadFile(file), all);
  EXPECT_FALSE(QFile::exists(csv));

  const CtlRun faults = RunCtl(with({QStringLiteral("testbook"), QStringLiteral("--faults"),
                                     QStringLiteral("--force"), QStringLiteral("--csv"), csv}));
  EXPECT_EQ(faults.exitCode, 0) << faults.err.toStdString();
  EXPECT_EQ(faults.out, file.toUtf8() + "\n" + csv.toUtf8() + "\n");
  EXPECT_EQ(ReadFile(file).toStdString(), heading +
                                              "% Adr. : 002  Pr\xFC"
                                              "fresultat : Leuchtmittelfehler  \r\n");
  // The overview's CSV of the faults: its header and the one address with a fault.
  const QByteArray rows = ReadFile(csv);
  EXPECT_TRUE(
      rows.startsWith("\xEF\xBB\xBF"
                      "Adresse;Ortsangabe;"))
      << rows.toStdString();
  EXPECT_EQ(rows.count("\r\n"), 2) << rows.toStdString();
  EXPECT_TRUE(rows.contains("Leuchtmittelfehler")) << rows.toStdString();
}

TEST_F(Vu1ctlTest, CaptureWritesEachPrintJobToItsFileAndStandardOutput) {
  start();
  const CtlRun run =
      RunCtl(with({QStringLiteral("capture"), QStringLiteral("--idle"), QStringLiteral("1")}), {},
             {}, [this](QProcess&, QByteArray& err) {
               ASSERT_TRUE(WaitUntil([&] { return err.contains("capturing"); }));
               unit->print("Kopf\r\nT\xFCr 1\r\nEnde\r\n");
             });
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Each line after the first begins with the LF of the unit's CR LF, as in the window.
  EXPECT_EQ(run.out.toStdString(), "Kopf\n\nT\xC3\xBCr 1\n\nEnde\n");
  const QStringList captures =
      QDir(data()).entryList({QStringLiteral("VU1_Emulator_*.txt")}, QDir::Files);
  ASSERT_EQ(captures.size(), 1);
  EXPECT_EQ(ReadFile(data(captures.front())).toStdString(), "Kopf\r\n\nT\xFCr 1\r\n\nEnde\r\n");
  EXPECT_TRUE(run.err.contains("print job saved to " + data(captures.front()).toUtf8()))
      << run.err.toStdString();
}

TEST_F(Vu1ctlTest, ResultNeedsThePasswordAndWritesTheResultFile) {
  start();
  QTemporaryDir config;
  const CtlRun wrong = RunCtl(with({QStringLiteral("result")}), "hv5\n", config.path());
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_TRUE(wrong.err.contains("wrong password; nothing sent")) << wrong.err.toStdString();
  EXPECT_EQ(received().find("received"), std::string::npos) << "nothing may reach the unit";

  const CtlRun right = RunCtl(with({QStringLiteral("result")}), "HV5\n", config.path());
  EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
  const QString file = data(QStringLiteral("VU1_Result.txt"));
  EXPECT_EQ(right.out, file.toUtf8() + "\n");
  const QByteArray result = ReadFile(file);
  EXPECT_TRUE(result.startsWith("% Name : C:\\VU1_Result.txt\r\n%\r\n% Adresse 001 : A : "))
      << result.left(200).toStdString();
  EXPECT_EQ(result.count("\r\n"), 1001);
  EXPECT_TRUE(result.contains("% Adresse 007 : B : ")) << result.toStdString();
}

TEST_F(Vu1ctlTest, EveryCollectionTakesOnlyItsOwnAnswer) {
  // Found by the port search (whose connect request the unit answers), after a connect, and on
  // a line that held an earlier exchange's bytes when the port was opened.
  enum class Way { kSearch, kConnect, kStaleAtOpen };
  QTemporaryDir config;
  const auto runOn = [&](Way way, const QStringList& command, const QByteArray& input) {
    start();
    if (way == Way::kStaleAtOpen) {
      unit->print(
          std::string("\x05"
                      "Alt\r\x09\x05",
                      7));
      EXPECT_TRUE(BytesWaitAt(device()));
    }
    const QStringList args =
        way == Way::kSearch
            ? QStringList{QStringLiteral("--port"), QStringLiteral("COM1=") + device(),
                          QStringLiteral("--data-dir"), data()} +
                  command
            : with(command);
    return RunCtl(args, input, config.path());
  };
  for (const Way way : {Way::kSearch, Way::kConnect, Way::kStaleAtOpen}) {
    SCOPED_TRACE(int(way));
    const CtlRun result = runOn(way, {QStringLiteral("result")}, "HV5\n");
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QByteArray codes = ReadFile(data(QStringLiteral("VU1_Result.txt")));
    for (const char* line : {"% Adresse 001 : A : ", "% Adresse 007 : B : ", "% Adresse 042 : D : ",
                             "% Adresse 999 : N : "}) {
      EXPECT_TRUE(codes.contains(line)) << line << "\n" << codes.left(300).toStdString();
    }

    const CtlRun texts = runOn(way, {QStringLiteral("texts"), QStringLiteral("download")}, {});
    EXPECT_EQ(texts.exitCode, 0) << texts.err.toStdString();
    EXPECT_TRUE(texts.out.startsWith("999 location texts downloaded")) << texts.out.toStdString();
    EXPECT_EQ(ReadFile(data(QStringLiteral("VU1_Orte.txt"))),
              (" Keine Ortsangabe" + QByteArray(14, ' ') + "\r\n").repeated(999));

    const CtlRun book = runOn(way, {QStringLiteral("testbook")}, {});
    EXPECT_EQ(book.exitCode, 0) << book.err.toStdString();
    EXPECT_EQ(book.out, data(QStringLiteral("VU1_Buch_2013.01.14_06.30.txt")).toUtf8() + "\n");
  }
}

// What the technician typed for address a: umlauts, exactly 30 characters, longer ones, empty.
std::string Typed(int a) {
  switch (a % 5) {
    case 0:
      return "T\xFC"
             "r " +
             std::to_string(a) +
             " Gro\xDF"
             "e Halle";
    case 1:
      return std::string(30, char('A' + a % 26));
    case 2:
      return "Notausgang Treppenhaus Nord " + std::to_string(a) + " bis zum Dach";
    case 3:
      return "";
    default:
      return "Flur " + std::to_string(a);
  }
}

// The location text file the save handler writes for a table holding Typed(a).
std::string TextFile() {
  std::string file;
  for (int a = 1; a <= kAddressCount; ++a) {
    std::string field = Typed(a);
    if (field.size() < 30) field.resize(30, ' ');
    file += field + "\r\n";
  }
  return file;
}

TEST_F(Vu1ctlTest, TextsUploadedByTheCommandLineAreWhatTheWindowDownloads) {
  start();
  const QString upload = data(QStringLiteral("upload.txt"));
  {
    QFile f(upload);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(TextFile()));
  }
  const CtlRun up = RunCtl(with({QStringLiteral("texts"), QStringLiteral("upload"), upload}));
  ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
  // Every fifth text is longer than 30 characters: the unit gets its first 30, and the command
  // says so.
  EXPECT_EQ(up.out, "999 location texts uploaded from " + upload.toUtf8() +
                        "; 200 of them longer than 30 characters, sent as their first 30 "
                        "characters\n");

  // The window fetches them from the unit.
  struct Window : ToolOnLink {
    explicit Window(const QString& device) : ToolOnLink(device) {}
    using ToolOnLink::shell;
    using ToolOnLink::tool;
    using ToolOnLink::window;
  } gui(device());
  gui.shell.deliver([](Tool& t) {
    Form_Load(t);
    t.timers.setEnabled(TimerId::Timer6, false);
    mnuCom_Click(t, 1);
  });
  ASSERT_TRUE(Eventually([&] { return gui.tool.form1.lblStatus; }, " TQ-1 is connect "));
  QTest::mouseClick(gui.window.widgets().cmdUploadOrtstexte, Qt::LeftButton);
  ASSERT_TRUE(Eventually([&] { return gui.tool.form1.lblStatus; }, " Download komplett ",
                         kTransferPatienceMs));
  for (int a = 1; a <= kAddressCount; ++a) {
    std::string field = Typed(a).substr(0, 30);
    EXPECT_EQ(LocationText(gui.tool, a), std::string(Trim(field))) << "address " << a;
  }
  gui.shell.deliver(Form_Unload);

  // And the command line fetches them back into the same file.
  const QString download = data(QStringLiteral("download.txt"));
  const CtlRun down = RunCtl(with({QStringLiteral("texts"), QStringLiteral("download"), download}));
  ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();
  EXPECT_EQ(down.out, "999 location texts downloaded to " +
                          data(QStringLiteral("VU1_Orte.txt")).toUtf8() + "\nlocation text file " +
                          download.toUtf8() + "\n");
  std::string cut;  // what the unit holds: the first 30 characters of each field
  for (int a = 1; a <= kAddressCount; ++a) {
    std::string field = Typed(a).substr(0, 30);
    field.resize(30, ' ');
    cut += field + "\r\n";
  }
  EXPECT_EQ(ReadFile(download).toStdString(), cut);
}

// "-" takes the file from standard input: what the unit then holds is what was piped in; more
// than a location text file may hold, or nothing at all, is refused before anything is sent.
TEST_F(Vu1ctlTest, TextsUploadFromStandardInput) {
  start();
  const QString trace = data(QStringLiteral("trace.txt"));
  const CtlRun tooLong = RunCtl(with({QStringLiteral("--trace"), trace, QStringLiteral("texts"),
                                      QStringLiteral("upload"), QStringLiteral("-")}),
                                QByteArray((1 << 20) + 1, 'x'));
  EXPECT_EQ(tooLong.exitCode, 3);
  EXPECT_EQ(tooLong.err,
            "vu1ctl: standard input holds more than 1048576 bytes: no location text file; "
            "nothing sent\n");
  EXPECT_FALSE(ReadFile(trace).contains("PC->VU1")) << ReadFile(trace).toStdString();
  const CtlRun empty = RunCtl(with({QStringLiteral("--trace"), trace, QStringLiteral("texts"),
                                    QStringLiteral("upload"), QStringLiteral("-")}));
  EXPECT_EQ(empty.exitCode, 3);
  EXPECT_EQ(empty.err,
            "vu1ctl: standard input held nothing: no location text file; nothing sent\n");
  EXPECT_FALSE(ReadFile(trace).contains("PC->VU1")) << ReadFile(trace).toStdString();

  const CtlRun up =
      RunCtl(with({QStringLiteral("texts"), QStringLiteral("upload"), QStringLiteral("-")}),
             QByteArray::fromStdString(TextFile()));
  ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
  EXPECT_EQ(up.out,
            "999 location texts uploaded from standard input; 200 of them longer than 30 "
            "characters, sent as their first 30 characters\n");
  const CtlRun down =
      RunCtl(with({QStringLiteral("texts"), QStringLiteral("download"), QStringLiteral("-")}));
  ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();
  std::string cut;  // what the unit holds: the first 30 characters of each line
  for (int a = 1; a <= kAddressCount; ++a) {
    std::string field = Typed(a).substr(0, 30);
    field.resize(30, ' ');
    cut += field + "\r\n";
  }
  EXPECT_EQ(down.out.toStdString(), cut);
}

// Names the operator gives stay as they are: a download saved under a name Windows-1252 cannot
// hold is written under that very name, and an upload of a file that does not exist fails even
// where a file of the name's "?" form does.
// vu1ctl speaks English: a reason the window shows in German reaches its output as the core
// wrote it.
TEST_F(Vu1ctlTest, ReasonsStayEnglish) {
  start();
  const struct {
    QStringList args;
    std::string reason;
  } cases[] = {
      {{QStringLiteral("--device"), QStringLiteral("/nonexistent/tty"),
        QStringLiteral("--data-dir"), data(), QStringLiteral("light"), QStringLiteral("on")},
       "COM 1 (/nonexistent/tty): no such port"},
      {with({QStringLiteral("texts"), QStringLiteral("upload"), data(QStringLiteral("none.txt"))}),
       std::generic_category().message(ENOENT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const CtlRun run = RunCtl(c.args);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(c.reason.c_str())) << run.err.toStdString();
    const QString german = GermanReason(c.reason);
    EXPECT_NE(german, QString::fromStdString(c.reason));  // the window would say it in German
    EXPECT_FALSE(run.err.contains(german.toUtf8())) << run.err.toStdString();
  }
}

TEST_F(Vu1ctlTest, FileNamesOnTheCommandLineStayUnicode) {
  start();
  const QString report = data(QStringLiteral("\u043e\u0442\u0447\u0451\u0442.txt"));  // отчёт
  const CtlRun down = RunCtl(with({QStringLiteral("texts"), QStringLiteral("download"), report}));
  ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();
  EXPECT_TRUE(down.out.endsWith("location text file " + report.toUtf8() + "\n"))
      << down.out.toStdString();
  const QStringList written = QDir(data()).entryList(QDir::Files);
  EXPECT_TRUE(written.contains(QFileInfo(report).fileName())) << written.join(' ').toStdString();
  EXPECT_FALSE(written.join(' ').contains(QLatin1Char('?'))) << written.join(' ').toStdString();
  EXPECT_EQ(ReadFile(report).count("\r\n"), 999);

  // A file named as "плохо.txt" would be by Windows-1252 stands ready; the upload must not take it.
  {
    QFile decoy(data(QStringLiteral("?????.txt")));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("Decoy\r\n");
  }
  const std::string before = received();
  const QString missing = data(QStringLiteral("\u043f\u043b\u043e\u0445\u043e.txt"));  // плохо
  const CtlRun bad = RunCtl(with({QStringLiteral("texts"), QStringLiteral("upload"), missing}));
  EXPECT_EQ(bad.exitCode, 3) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains("cannot read " + missing.toUtf8() + ": ")) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains("No such file or directory")) << bad.err.toStdString();
  EXPECT_TRUE(bad.out.isEmpty()) << bad.out.toStdString();
  EXPECT_EQ(received(), before) << "nothing may reach the unit";

  const CtlRun up = RunCtl(with({QStringLiteral("texts"), QStringLiteral("upload"), report}));
  EXPECT_EQ(up.exitCode, 0) << up.err.toStdString();
  EXPECT_EQ(up.out, "999 location texts uploaded from " + report.toUtf8() + "\n");
}

// On Linux an argument is bytes: one that is no UTF-8 cannot be taken as a name without naming
// another file, so it is refused before anything happens.
TEST_F(Vu1ctlTest, AnArgumentThatIsNoTextIsRefused) {
  ASSERT_TRUE(dir.isValid());
  const QByteArray name = QFile::encodeName(data()) + "/bad\xFF\xFE.txt";
  const QByteArray dataDir = QFile::encodeName(data());
  const QByteArray program = VU1_CTL_PATH;
  std::vector<char*> argv = {const_cast<char*>(program.constData()),
                             const_cast<char*>("--data-dir"),
                             const_cast<char*>(dataDir.constData()),
                             const_cast<char*>("texts"),
                             const_cast<char*>("upload"),
                             const_cast<char*>(name.constData()),
                             nullptr};
  int errPipe[2];
  ASSERT_EQ(::pipe(errPipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(errPipe[1]);
  ASSERT_EQ(spawned, 0);
  QByteArray err;
  char block[4096];
  for (ssize_t n; (n = ::read(errPipe[0], block, sizeof block)) > 0;) err.append(block, n);
  ::close(errPipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << err.toStdString();
  EXPECT_TRUE(err.contains("is not valid UTF-8")) << err.toStdString();
  EXPECT_TRUE(QDir(data()).isEmpty());
}

// A link planted in the folders the tool writes never redirects a write: not beside a file the
// operator saves (the save goes to a fresh file of its own), and not at a fixed file of the data
// folder (refused, a port or file error).
TEST_F(Vu1ctlTest, APlantedLinkRedirectsNoWrite) {
  start();
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("victim.txt"));
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious");
  }
  const QString texts = data(QStringLiteral("texts.txt"));
  ASSERT_TRUE(QFile::link(victim, texts + QStringLiteral(".saving")));
  const CtlRun saved = RunCtl(with({QStringLiteral("texts"), QStringLiteral("download"), texts}));
  EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
  EXPECT_EQ(ReadFile(texts).count("\r\n"), 999);
  EXPECT_EQ(ReadFile(victim), "precious");

  // A link at the download file's name is replaced by the complete download, never written
  // through.
  ASSERT_TRUE(QFile::remove(data(QStringLiteral("VU1_Orte.txt"))));
  ASSERT_TRUE(QFile::link(victim, data(QStringLiteral("VU1_Orte.txt"))));
  const CtlRun replaced = RunCtl(with({QStringLiteral("texts"), QStringLiteral("download")}));
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
  EXPECT_FALSE(QFileInfo(data(QStringLiteral("VU1_Orte.txt"))).isSymLink());
  EXPECT_EQ(ReadFile(data(QStringLiteral("VU1_Orte.txt"))).count("\r\n"), 999);
  EXPECT_EQ(ReadFile(victim), "precious");
}

}  // namespace
}  // namespace vu1::gui::test
