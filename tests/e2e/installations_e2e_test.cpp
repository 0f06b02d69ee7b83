// vu1ctl with installations against the simulated unit: each installation's folder holds its own
// files and its logbook lists exactly its own jobs; appends from programs running at once all
// arrive whole.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "e2e/tool_on_link.h"
#include "gui/gui_test_support.h"
#include "sim/pty_simulator.h"

namespace vu1::gui::test {
namespace {

struct CtlResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

QProcess* StartCtl(const QStringList& args, QObject* parent) {
  auto* ctl = new QProcess(parent);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VU1_TECHNICIAN"), QStringLiteral("Jörg Weiß"));
  ctl->setProcessEnvironment(env);
  ctl->start(QStringLiteral(VU1_CTL_PATH), args);
  return ctl;
}

CtlResult Finish(QProcess& ctl) {
  CtlResult run;
  if (!ctl.waitForFinished(2 * kPatienceMs)) ctl.kill();
  run.out = ctl.readAllStandardOutput();
  run.err = ctl.readAllStandardError();
  run.exitCode = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
  return run;
}

CtlResult RunCtl(const QStringList& args) {
  QObject owner;
  return Finish(*StartCtl(args, &owner));
}

QByteArray ReadFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<sim::PtySimulator> Unit(const std::string& entry) {
  sim::SimOptions options = WithUnit::Unpaced();
  options.testBook = {entry};
  std::string error;
  auto unit = sim::PtySimulator::start(
      options, [](std::string_view) {}, &error);
  EXPECT_TRUE(unit) << error;
  return unit;
}

// A test-book entry of 3 addresses, one of them with a fault, taken on day.month.2012 14:05.
std::string Entry(char day) {
  std::string e("\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00", 15);
  e[2] = day;
  return e;
}

TEST(Installations, EachKeepsItsOwnFilesAndLogbook) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const struct {
    QString name;
    char day;
  } sites[] = {{QStringLiteral("Klinikum Nord"), 3}, {QStringLiteral("../Süd"), 4}};
  QStringList folders;
  for (const auto& site : sites) {
    std::unique_ptr<sim::PtySimulator> unit = Unit(Entry(site.day));
    ASSERT_TRUE(unit);
    const QStringList common = {
        QStringLiteral("--device"),   QString::fromStdString(unit->devicePath()),
        QStringLiteral("--data-dir"), root.path(),
        QStringLiteral("--timeout"),  QStringLiteral("2"),
        QStringLiteral("--anlage"),   site.name};
    const CtlResult texts =
        RunCtl(common + QStringList{QStringLiteral("texts"), QStringLiteral("download")});
    ASSERT_EQ(texts.exitCode, 0) << texts.err.toStdString();
    EXPECT_TRUE(texts.err.contains("vu1ctl: new installation \"" + site.name.toUtf8() + "\""))
        << texts.err.toStdString();
    const CtlResult book = RunCtl(common + QStringList{QStringLiteral("testbook")});
    ASSERT_EQ(book.exitCode, 0) << book.err.toStdString();
    EXPECT_FALSE(book.err.contains("new installation")) << book.err.toStdString();
    const CtlResult note =
        RunCtl(common + QStringList{QStringLiteral("log"), QStringLiteral("--add"),
                                    QStringLiteral("Leuchtmittel Adresse 002 getauscht")});
    ASSERT_EQ(note.exitCode, 0) << note.err.toStdString();
    folders << QFileInfo(QString::fromUtf8(book.out.trimmed())).absolutePath();

    const CtlResult log = RunCtl(common + QStringList{QStringLiteral("log")});
    ASSERT_EQ(log.exitCode, 0) << log.err.toStdString();
    const QList<QByteArray> lines = log.out.trimmed().split('\n');
    // Each run opens COM1 (--device: no search) and connects before its job; then the note.
    ASSERT_EQ(lines.size(), 7) << log.out.toStdString();
    const QByteArray who = "  Jörg Weiß  ";
    for (int i : {0, 3}) {
      EXPECT_TRUE(lines[i].endsWith(who + "port-open done (COM1)")) << lines[i].toStdString();
      EXPECT_TRUE(lines[i + 1].endsWith(who + "connect done (TQ-1, COM1)"))
          << lines[i + 1].toStdString();
    }
    EXPECT_TRUE(lines[2].endsWith(who + "texts-download done (COM1, 999 of 999, c:\\VU1_Orte.txt)"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[5].endsWith(who + "testbook done (COM1, 3, 1 fault, C:\\VU1_Buch_2012.12.0" +
                                  QByteArray(1, char('0' + site.day)) + "_14.05.txt)"))
        << lines[5].toStdString();
    EXPECT_TRUE(lines[6].endsWith(who + "note: Leuchtmittel Adresse 002 getauscht"))
        << lines[6].toStdString();
  }

  // Each folder lies directly in the root and holds its own files; the root holds none of them.
  ASSERT_EQ(folders.size(), 2);
  EXPECT_NE(folders[0], folders[1]);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(QFileInfo(folders[i]).dir().absolutePath(), QDir(root.path()).absolutePath());
    const QStringList files = QDir(folders[i]).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.join(QLatin1Char(' ')),
              QStringLiteral("Anlage.ini Betriebsbuch.log PLW.txt VU1_Buch_2012.12.0%1_14.05.txt "
                             "VU1_Orte.txt")
                  .arg(i + 3))
        << files.join(QLatin1Char(' ')).toStdString();
  }
  EXPECT_TRUE(QDir(root.path()).entryList(QDir::Files).isEmpty());

  const CtlResult list =
      RunCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("anlagen")});
  ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
  const QList<QByteArray> rows = list.out.trimmed().split('\n');
  ASSERT_EQ(rows.size(), 2) << list.out.toStdString();
  EXPECT_TRUE(rows[0].startsWith("../Süd\tlast visit ")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].startsWith("Klinikum Nord\tlast visit ")) << rows[1].toStdString();
  for (const QByteArray& row : rows) EXPECT_TRUE(row.endsWith(", 1 fault")) << row.toStdString();

  // log without an installation is refused; a name no installation can have too.
  EXPECT_EQ(RunCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("log")}).exitCode, 2);
  EXPECT_EQ(RunCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("--anlage"),
                    QStringLiteral("a\tb"), QStringLiteral("log")})
                .exitCode,
            2);
}

TEST(Installations, NotesFromProgramsRunningAtOnceAllArriveWhole) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  constexpr int kPrograms = 6;
  QObject owner;
  std::vector<QProcess*> running;
  for (int i = 0; i < kPrograms; ++i) {
    running.push_back(
        StartCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("--anlage"),
                  QStringLiteral("Halle"), QStringLiteral("log"), QStringLiteral("--add"),
                  QStringLiteral("note %1 ").arg(i) + QString(1500, QLatin1Char('x'))},
                 &owner));
  }
  for (QProcess* p : running) {
    const CtlResult run = Finish(*p);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  }
  // One installation was made, not one per program.
  EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  const CtlResult log =
      RunCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("--anlage"),
              QStringLiteral("Halle"), QStringLiteral("log")});
  ASSERT_EQ(log.exitCode, 0) << log.err.toStdString();
  EXPECT_TRUE(log.err.isEmpty()) << log.err.toStdString();  // no damaged line
  for (int i = 0; i < kPrograms; ++i) {
    EXPECT_EQ(log.out.count("note: note " + QByteArray::number(i) + " "), 1) << i;
  }
  EXPECT_EQ(log.out.count('\n'), kPrograms);
}

// The logbook's place holds a symbolic link (planted, or left by a copy): it is a file error,
// exit 3 as for every file of the tool's that cannot be written or read, and the link's target
// is not touched. Only a note that cannot be one is a usage error.
TEST(Installations, ALinkInPlaceOfTheLogbookIsAFileError) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QStringList halle{QStringLiteral("--data-dir"), root.path(), QStringLiteral("--anlage"),
                          QStringLiteral("Halle"), QStringLiteral("log")};
  ASSERT_EQ(RunCtl(halle + QStringList{QStringLiteral("--add"), QStringLiteral("vorher")}).exitCode,
            0);
  const QString book = root.filePath(QStringLiteral("Halle/Betriebsbuch.log"));
  const QString target = root.filePath(QStringLiteral("fremd.txt"));
  {
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("fremd\n");
  }
  ASSERT_TRUE(QFile::remove(book));
  ASSERT_TRUE(QFile::link(target, book));

  const CtlResult add = RunCtl(halle + QStringList{QStringLiteral("--add"), QStringLiteral("x")});
  EXPECT_EQ(add.exitCode, 3) << add.err.toStdString();
  EXPECT_TRUE(add.err.contains("the note was not added")) << add.err.toStdString();
  const CtlResult read = RunCtl(halle);
  EXPECT_EQ(read.exitCode, 3) << read.err.toStdString();
  QFile t(target);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), "fremd\n");
  // A note too long is the usage error it was.
  EXPECT_EQ(RunCtl(halle + QStringList{QStringLiteral("--add"), QString(2001, QLatin1Char('x'))})
                .exitCode,
            2);
}

// An Anlage.ini spoilt by hand keeps its installation: listed, found by --anlage under its name
// (in any case), no second folder, and standard error says what could not be read.
TEST(Installations, ADamagedInfoFileKeepsItsInstallation) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Nord")));
  {
    QFile ini(root.filePath(QStringLiteral("Nord/Anlage.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "\xEF\xBB\xBF"
        "address=Stra\xDF"
        "e 1\r\nHausmeister Paul\r\n");
  }
  const CtlResult list =
      RunCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("anlagen")});
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  EXPECT_TRUE(list.out.startsWith("Nord\tlast visit never")) << list.out.toStdString();
  EXPECT_TRUE(list.err.contains("Anlage.ini: line 2 has no '='; it names no installation"))
      << list.err.toStdString();
  for (const char* name : {"Nord", "NORD"}) {
    SCOPED_TRACE(name);
    const CtlResult add =
        RunCtl({QStringLiteral("--data-dir"), root.path(), QStringLiteral("--anlage"),
                QString::fromUtf8(name), QStringLiteral("log"), QStringLiteral("--add"),
                QStringLiteral("da")});
    EXPECT_EQ(add.exitCode, 0) << add.err.toStdString();
    EXPECT_TRUE(add.err.contains("it names no installation")) << add.err.toStdString();
    EXPECT_FALSE(add.err.contains("new installation")) << add.err.toStdString();
  }
  EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Nord")});
  EXPECT_EQ(ReadFileBytes(root.filePath(QStringLiteral("Nord/Betriebsbuch.log"))).count('\n'), 2);
}

}  // namespace
}  // namespace vu1::gui::test
