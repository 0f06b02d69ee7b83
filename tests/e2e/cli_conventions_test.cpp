// The command-line conventions of the three programs, as whole processes: --version, one line
// and exit status 2 for a usage error, "--opt=value", Ctrl+C during a transfer (130, the port
// closed first), "-" for standard output, and vu1ctl's --json records held against the fields
// its manual page names.

#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <map>
#include <set>

#include "e2e/program.h"
#include "e2e/vu1ctl_run.h"
#include "vu1_version.h"

namespace vu1::gui::test {
namespace {

// exitCode stays −1 when the program ran too long or did not end normally, so any check of 0 or 2
// then fails.
struct ProgramRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs a program that ends by itself (at most 20 s).
ProgramRun RunProgram(const char* path, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen Qt platform lets the GUI program start and end without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QLatin1String(path), args);
  ProgramRun run;
  // After 20 s the program is killed and waited for, so no process is left behind. The run keeps
  // −1 and empty outputs.
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    return run;
  }
  // A crash gives −1 rather than the exit code, so it can't pass as success.
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput();
  run.err = p.readAllStandardError();
  return run;
}

TEST(CliConventionsTest, EveryProgramPrintsItsVersion) {
  for (const auto& [path, name] :
       {std::pair{VU1_CTL_PATH, "vu1ctl"}, std::pair{VU1_TOOL_PATH, "vu1tool"},
        std::pair{VU1_SIM_PATH, "vu1-sim"}}) {
    SCOPED_TRACE(name);
    const ProgramRun run = RunProgram(path, {QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    // The macros join into one literal. The expected output is the name, a blank, the version, a
    // newline, then the licence lines.
    EXPECT_EQ(run.out, QByteArray(name) + " " VU1_VERSION "\n" VU1_LICENCE_LINES);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }
}

// Each case must give exactly one line on standard error, exit status 2 and nothing on standard
// output.
TEST(CliConventionsTest, AUsageErrorIsOneLineWithAPointerToHelpAndExitsTwo) {
  const struct {
    const char* path;
    QStringList args;
    // The newline inside the command name is shown as <0A>. The --port given once as "--port=" and
    // once with a separate value counts as given twice.
    const char* line;
  } cases[] = {
      {VU1_CTL_PATH,
       {QStringLiteral("--bogus"), QStringLiteral("find")},
       "vu1ctl: unknown option --bogus (see vu1ctl --help)\n"},
      {VU1_CTL_PATH,
       {QStringLiteral("da\nnce")},
       "vu1ctl: unknown command \"da<0A>nce\" (see vu1ctl --help)\n"},
      {VU1_CTL_PATH,
       {QStringLiteral("testbook"), QStringLiteral("--csv")},
       "vu1ctl: missing value after '--csv' (see vu1ctl --help)\n"},
      {VU1_TOOL_PATH,
       {QStringLiteral("--bogus")},
       "vu1tool: unknown option --bogus (see vu1tool --help)\n"},
      {VU1_TOOL_PATH,
       {QStringLiteral("stray")},
       "vu1tool: unexpected argument \"stray\" (see vu1tool --help)\n"},
      {VU1_TOOL_PATH,
       {QStringLiteral("--port=COM2=/dev/a"), QStringLiteral("--port"),
        QStringLiteral("COM2=/dev/b")},
       "vu1tool: --port: COM2 is given twice (see vu1tool --help)\n"},
      {VU1_SIM_PATH,
       {QStringLiteral("--bogus")},
       "vu1-sim: unknown option --bogus (see vu1-sim --help)\n"},
      {VU1_SIM_PATH,
       {QStringLiteral("--link")},
       "vu1-sim: --link needs a value (see vu1-sim --help)\n"},
      {VU1_SIM_PATH,
       {QStringLiteral("--tq2=1"), QStringLiteral("--link=/tmp/x")},
       "vu1-sim: --tq2 takes no value (see vu1-sim --help)\n"},
      {VU1_SIM_PATH,
       {QStringLiteral("--link=/tmp/x"), QStringLiteral("--testbook-entry=0")},
       "vu1-sim: --testbook-entry wants a number from 1 to 65535 (see vu1-sim --help)\n"},
      {VU1_SIM_PATH,
       {QStringLiteral("stray")},
       "vu1-sim: unexpected argument 'stray' (see vu1-sim --help)\n"},
      {VU1_SIM_PATH,
       {},
       "vu1-sim: --link PATH or --listen HOST:PORT is required (see vu1-sim --help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ProgramRun run = RunProgram(c.path, c.args);
    // 2 is the usage-error status, apart from the 3 and 130 other runs expect.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.toStdString(), c.line);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }
}

class CtlConventionsTest : public Vu1ctlTest {};

TEST_F(CtlConventionsTest, OptionValuesMayFollowAnEqualsSign) {
  ASSERT_TRUE(dir.isValid());
  // The unit simulator serves this file's one line as its location texts, which the download below
  // must bring back.
  const QString texts = data(QStringLiteral("unit.txt"));
  {
    QFile f(texts);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Halle 1\r\n");
  }
  const QString link = data(QStringLiteral("vu1"));
  Program sim(QStringLiteral(VU1_SIM_PATH),
              {QStringLiteral("--link=") + link, QStringLiteral("--unpaced"),
               QStringLiteral("--texts=") + texts});
  // A negative result means "linked" never appeared. Waiting for it makes sure the link exists
  // before vu1ctl opens it.
  ASSERT_GE(sim.waitFor("linked"), 0) << sim.output().toStdString();
  const QString folder = data(QStringLiteral("data"));
  const CtlRun run =
      RunCtl({QStringLiteral("--device=") + link, QStringLiteral("--data-dir=") + folder,
              QStringLiteral("--timeout=2"), QStringLiteral("texts"), QStringLiteral("download")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The file line starts with a blank before the text sent.
  EXPECT_TRUE(
      ReadFile(QDir(folder).filePath(QStringLiteral("VU1_Orte.txt"))).startsWith(" Halle 1\r\n"));

  const ProgramRun list = RunProgram(
      VU1_TOOL_PATH, {QStringLiteral("--port=COM3=/dev/pts/7"),
                      QStringLiteral("--data-dir=") + folder, QStringLiteral("--list-ports")});
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  // The mapping given as "COM3=/dev/pts/7" is listed as name, blank, device.
  EXPECT_EQ(list.out, "COM3 /dev/pts/7\n");
}

// A signal in the middle of the location text download (paced, so it lasts half a minute): the
// run ends at once with 130, the download file as it was, the records received in the incomplete
// file with whole lines; a capture ended so is done.
TEST_F(CtlConventionsTest, AnInterruptedTransferExits130AndAnInterruptedCaptureIsDone) {
  for (const int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    // A unit of its own each time: the last one still sends the rest of its download.
    sim::SimOptions paced;
    paced.paced = true;
    start(paced);
    // This older download file must survive the interruption byte for byte.
    const QString earlier = data(QStringLiteral("VU1_Orte.txt"));
    {
      QFile f(earlier);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(" Halle alt\r\n");
    }
    const QDir folder(data(QString()));
    // Incomplete files left from the loop before are removed, so the one found below belongs to
    // this run.
    for (const QString& old : folder.entryList({QStringLiteral("VU1_Orte_unvollstaendig_*")})) {
      QFile::remove(folder.filePath(old));
    }
    QString file;
    const CtlRun run = RunCtl(with({QStringLiteral("texts"), QStringLiteral("download")}), {}, {},
                              [&](QProcess& ctl, QByteArray&) {
                                // The test waits up to 10 s until exactly one incomplete file
                                // exists and holds more than 100 bytes, so some records are in it
                                // before the signal.
                                ASSERT_TRUE(WaitUntil(
                                    [&] {
                                      const QStringList found = folder.entryList(
                                          {QStringLiteral("VU1_Orte_unvollstaendig_*")});
                                      if (found.size() == 1) file = folder.filePath(found[0]);
                                      return !file.isEmpty() && QFileInfo(file).size() > 100;
                                    },
                                    10000));
                                ::kill(pid_t(ctl.processId()), number);
                              });
    EXPECT_EQ(run.exitCode, 130) << run.err.toStdString();
    // Standard error must name the unchanged file first and end with the path of the incomplete
    // file.
    EXPECT_TRUE(run.err.startsWith(
        "vu1ctl: interrupted while waiting for the location text download\nvu1ctl: " +
        earlier.toUtf8() + " unchanged; the "))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(" records received are in " + file.toUtf8() + "\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(ReadFile(earlier), " Halle alt\r\n");
    const QByteArray got = ReadFile(file);
    // The incomplete file ends on a whole line, and it holds fewer lines than a full download.
    EXPECT_TRUE(got.endsWith("\r\n")) << got.toStdString();
    EXPECT_LT(got.count("\r\n"), 999);  // ended by the signal, not by the last record
  }

  // A fresh unit, since the paced one may still be sending its download.
  start();
  const CtlRun capture =
      RunCtl(with({QStringLiteral("capture")}), {}, {}, [&](QProcess& ctl, QByteArray& err) {
        ASSERT_TRUE(WaitUntil([&] { return err.contains("capturing"); }));
        unit->print("Kopf\r\nEnde\r\n");
        // The signal is sent only once a capture file exists, so the job has something to save.
        ASSERT_TRUE(WaitUntil(
            [&] { return !QDir(data()).entryList({QStringLiteral("VU1_Emulator_*")}).isEmpty(); }));
        ::kill(pid_t(ctl.processId()), SIGINT);
      });
  // A capture ended by SIGINT is done, with status 0 rather than 130.
  EXPECT_EQ(capture.exitCode, 0) << capture.err.toStdString();
  EXPECT_TRUE(capture.err.contains("vu1ctl: print job saved to ")) << capture.err.toStdString();
}

TEST_F(CtlConventionsTest, ADashIsStandardOutputAndTheReportGoesToStandardError) {
  start();
  const CtlRun texts =
      RunCtl(with({QStringLiteral("texts"), QStringLiteral("download"), QStringLiteral("-")}));
  EXPECT_EQ(texts.exitCode, 0) << texts.err.toStdString();
  // These are 999 default fields of 30 characters, each ended by CR LF, on standard output.
  EXPECT_EQ(texts.out, QByteArray("Keine Ortsangabe" + QByteArray(14, ' ') + "\r\n").repeated(999));
  // The report goes to standard error. It still names the download file path, and it says the file
  // went to standard output.
  EXPECT_EQ(texts.err, "999 location texts downloaded to " +
                           data(QStringLiteral("VU1_Orte.txt")).toUtf8() +
                           "\nlocation text file written to standard output\n");
  // "-" must not become a file name in the data folder.
  EXPECT_FALSE(QFile::exists(data(QStringLiteral("-"))));

  const CtlRun csv = RunCtl(with({QStringLiteral("testbook"), QStringLiteral("--faults"),
                                  QStringLiteral("--csv"), QStringLiteral("-")}));
  EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
  // The CSV starts with the UTF-8 byte order mark, then its header.
  EXPECT_TRUE(
      csv.out.startsWith("\xEF\xBB\xBF"
                         "Adresse;Ortsangabe;"))
      << csv.out.toStdString();
  EXPECT_EQ(csv.out.count("\r\n"), 7) << csv.out.toStdString();  // the header and six faults
  EXPECT_EQ(csv.err, data(QStringLiteral("VU1_Buch_2013.01.14_06.30.txt")).toUtf8() +
                         "\nCSV written to standard output\n");

  const CtlRun trace = RunCtl(QStringList{QStringLiteral("--trace"), QStringLiteral("-")} +
                              with({QStringLiteral("light"), QStringLiteral("on")}));
  EXPECT_EQ(trace.exitCode, 0) << trace.err.toStdString();
  // Seven lines of trace on standard output, each of them a timed PC->VU1 or VU1->PC line.
  // Standard error holds only the command's report.
  const QStringList lines = QString::fromUtf8(trace.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 7) << trace.out.toStdString();
  for (const QString& line : lines) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ +\\d+ ms  (PC->VU1|VU1->PC)  "))
                    .match(line)
                    .hasMatch())
        << line.toStdString();
  }
  EXPECT_EQ(trace.err, "light on: sent 03 21 04\n");

  Program tool(QStringLiteral(VU1_TOOL_PATH),
               {QStringLiteral("--simulate"), QStringLiteral("--data-dir"), data(),
                QStringLiteral("--trace=-")});
  // vu1tool with --trace=- puts its trace into its output, and the test waits for a line it sent.
  EXPECT_GE(tool.waitFor(" ms  PC->VU1  06 "), 0) << tool.output().toStdString();
}

// The fields of each kind of --json record as the manual page lists them: its section JSON
// OUTPUT holds one ".TP" paragraph per kind, the kind's name first and its fields after it, each
// in bold on a line of its own (".B name"); "format" and "type" are in every record.
std::map<QString, std::set<QString>> ManualFields() {
  QFile page(QStringLiteral(VU1_MAN_DIR "/vu1ctl.1"));
  // Without the page the map is empty, so the test's size check fails.
  if (!page.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(page.readAll());
  const qsizetype from = text.indexOf(QStringLiteral(".SH JSON OUTPUT"));
  // The search runs from the section heading to the next ".SH", so fields of other sections are
  // not taken.
  const qsizetype to = text.indexOf(QStringLiteral("\n.SH "), from + 1);
  std::map<QString, std::set<QString>> fields;
  QString kind;
  // Set by ".TP", so the next bold line is read as the kind's name rather than as a field.
  bool takeName = false;
  const QRegularExpression bold(QStringLiteral("^\\.B ([a-z_]+)$"));
  for (const QString& line : text.mid(from, to - from).split('\n')) {
    if (line == QLatin1String(".TP")) {
      takeName = true;
    } else if (line.startsWith(QLatin1String(".PP"))) {
      // A ".PP" ends the kind, so bold lines after it add no fields.
      kind.clear();
    } else if (const auto m = bold.match(line); m.hasMatch()) {
      if (takeName) {
        kind = m.captured(1);
        // Example: ".TP", ".B entry", ".B file" gives entry → {format, type, file}.
        fields[kind] = {QStringLiteral("format"), QStringLiteral("type")};
        takeName = false;
      } else if (!kind.isEmpty()) {
        fields[kind].insert(m.captured(1));
      }
    }
  }
  return fields;
}

TEST_F(CtlConventionsTest, JsonRecordsHoldExactlyTheFieldsOfTheManualPage) {
  const std::map<QString, std::set<QString>> manual = ManualFields();
  // The manual page must list five kinds. The test's last loop checks that each of them was seen.
  ASSERT_EQ(manual.size(), 5u);
  start();
  // The location texts of the records come from the last download's file; one holds what a
  // unit may send: an umlaut and an escape.
  {
    QFile orte(data(QStringLiteral("VU1_Orte.txt")));
    ASSERT_TRUE(orte.open(QIODevice::WriteOnly));
    // Address 7 holds a 0xFC byte and an escape. The others hold "Flur".
    for (int a = 1; a <= 999; ++a) orte.write(a == 7 ? " T\xFCr\x1B 7\r\n" : " Flur\r\n");
  }
  QTemporaryDir config;
  std::map<QString, int> seen;
  std::vector<QJsonObject> addresses;
  // Each output line must parse as a JSON object with format 1. Its key set must equal the
  // manual's list for its type: an extra or a missing key fails. A type the page does not list
  // fails and is left out of the result.
  const auto check = [&](const CtlRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::vector<QJsonObject> records;
    for (const QByteArray& line : run.out.split('\n')) {
      if (line.isEmpty()) continue;
      QJsonParseError error;
      const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
      const QJsonObject o = doc.object();
      EXPECT_EQ(o.value(QStringLiteral("format")).toInt(), 1) << line.toStdString();
      const QString kind = o.value(QStringLiteral("type")).toString();
      ++seen[kind];
      const auto listed = manual.find(kind);
      if (listed == manual.end()) {
        ADD_FAILURE() << "a record the manual page does not list: " << line.toStdString();
        continue;
      }
      const QStringList keys = o.keys();
      EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()), listed->second) << line.toStdString();
      records.push_back(o);
    }
    // The last record also ends with a newline.
    EXPECT_TRUE(run.out.endsWith('\n'));
    return records;
  };

  const auto found = check(RunCtl(with({QStringLiteral("--json"), QStringLiteral("find")})));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].value(QStringLiteral("port")).toString(), QStringLiteral("COM1"));
  EXPECT_EQ(found[0].value(QStringLiteral("device")).toString(), device());
  EXPECT_EQ(found[0].value(QStringLiteral("model")).toString(), QStringLiteral("TQ-1"));

  const QString csv = data(QStringLiteral("book.csv"));
  const auto book = check(RunCtl(with({QStringLiteral("testbook"), QStringLiteral("--faults"),
                                       QStringLiteral("--json"), QStringLiteral("--csv"), csv})));
  // book[0] is the entry, the rest are addresses with "fault" set.
  ASSERT_EQ(book.size(), 7u);  // the entry and its six faults
  EXPECT_EQ(book[0].value(QStringLiteral("type")).toString(), QStringLiteral("entry"));
  EXPECT_EQ(book[0].value(QStringLiteral("file")).toString(),
            data(QStringLiteral("VU1_Buch_2013.01.14_06.30.txt")));
  EXPECT_EQ(book[0].value(QStringLiteral("date")).toString(), QStringLiteral("2013-01-14"));
  EXPECT_EQ(book[0].value(QStringLiteral("csv")).toString(), csv);
  EXPECT_TRUE(book[0].value(QStringLiteral("faults_only")).toBool());
  for (size_t i = 1; i < book.size(); ++i) {
    EXPECT_TRUE(book[i].value(QStringLiteral("fault")).toBool());
    EXPECT_EQ(book[i].value(QStringLiteral("type")).toString(), QStringLiteral("address"));
  }

  // Standard input "HV5\n" and a config folder of its own feed the result command. The output is
  // 1000 records: one with the file, then addresses 1 to 999, so index 7 is address 7.
  const auto result = check(
      RunCtl(with({QStringLiteral("--json"), QStringLiteral("result")}), "HV5\n", config.path()));
  ASSERT_EQ(result.size(), 1000u);
  EXPECT_EQ(result[0].value(QStringLiteral("file")).toString(),
            data(QStringLiteral("VU1_Result.txt")));
  const QJsonObject a7 = result[7];
  EXPECT_EQ(a7.value(QStringLiteral("address")).toInt(), 7);
  // The file's 0xFC byte comes out as ü, and the escape stays a character of the string.
  EXPECT_EQ(a7.value(QStringLiteral("location")).toString(), QStringLiteral("T\u00FCr\u001B 7"));
  EXPECT_EQ(a7.value(QStringLiteral("code")).toInt(), 1);
  EXPECT_TRUE(a7.value(QStringLiteral("fault")).toBool());
  EXPECT_EQ(result[1].value(QStringLiteral("location")).toString(), QStringLiteral("Flur"));

  const auto jobs =
      check(RunCtl(with({QStringLiteral("--json"), QStringLiteral("capture"),
                         QStringLiteral("--idle"), QStringLiteral("1")}),
                   {}, {}, [this](QProcess&, QByteArray& err) {
                     ASSERT_TRUE(WaitUntil([&] { return err.contains("capturing"); }));
                     unit->print("Kopf\r\nEnde\r\n");
                   }));
  ASSERT_EQ(jobs.size(), 1u);
  // "bytes" must equal the size of the capture file that the record names.
  EXPECT_EQ(jobs[0].value(QStringLiteral("bytes")).toInt(),
            ReadFile(jobs[0].value(QStringLiteral("file")).toString()).size());
  EXPECT_TRUE(jobs[0].value(QStringLiteral("complete")).toBool());
  EXPECT_TRUE(jobs[0].value(QStringLiteral("error")).isNull());

  // Every kind the manual page lists has been seen.
  for (const auto& [kind, fields] : manual) EXPECT_GT(seen[kind], 0) << kind.toStdString();
}

// An explicit --texts file comes before the last download's file, and with neither there is the
// default text.
TEST_F(CtlConventionsTest, TheCsvTakesItsLocationsFromTextsElseFromTheDownload) {
  start();
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const auto firstRow = [&](const QStringList& extra) {
    const CtlRun run = RunCtl(
        with(QStringList{QStringLiteral("testbook"), QStringLiteral("--csv"), QStringLiteral("-")} +
             extra));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> rows = run.out.split('\n');
    return rows.size() > 1 ? rows[1].left(rows[1].indexOf(";0;")) : QByteArray("<none>");
  };
  EXPECT_EQ(firstRow({}), "001;Keine Ortsangabe");
  write(data(QStringLiteral("VU1_Orte.txt")), " Halle 1\r\n");
  EXPECT_EQ(firstRow({}), "001;Halle 1");
  const QString texts = data(QStringLiteral("texte.txt"));
  write(texts, "Flur 1\r\n");
  EXPECT_EQ(firstRow({QStringLiteral("--texts"), texts}), "001;Flur 1");

  // A download file the tool did not write so is refused before anything is sent.
  write(data(QStringLiteral("VU1_Orte.txt")), "kaputt");
  const std::string before = received();
  const CtlRun broken =
      RunCtl(with({QStringLiteral("testbook"), QStringLiteral("--csv"), QStringLiteral("-")}));
  EXPECT_EQ(broken.exitCode, 3);
  EXPECT_TRUE(broken.err.contains("cannot take the location texts of " +
                                  data(QStringLiteral("VU1_Orte.txt")).toUtf8()))
      << broken.err.toStdString();
  EXPECT_TRUE(broken.out.isEmpty());
  EXPECT_EQ(received(), before);
}

}  // namespace
}  // namespace vu1::gui::test
