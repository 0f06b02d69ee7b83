// Garbled and hostile answers of the unit, with vu1ctl as a whole process: a result code CR, LF
// or another control byte, a test-book entry whose date cannot be or that lists an address
// outside 1 to 999. Each answer has one outcome however it is asked for (plain, --json, --csv -):
// one exit code, and any file written is one that the tool's own reader reads back whole. And an
// entry file that a full file system cannot take leaves nothing behind that blocks the next one.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/unit_files.h"
#include "e2e/vu1ctl_run.h"
#include "report/result_reader.h"
#include "testbook/entry_format.h"

namespace vu1::gui::test {
namespace {

using namespace std::string_literals;

// Twelve heading bytes and the codes of an entry as the unit sends it.
std::string Entry(int typeAndHour, int minute, int day, int month, int year, int first, int last,
                  const std::string& codes) {
  const int bytes[] = {typeAndHour, minute,      day,        month,      year / 256, year % 256,
                       first / 256, first % 256, last / 256, last % 256, 2,          7};
  std::string e;
  for (int b : bytes) e += static_cast<char>(b);
  return e + codes;
}

class HostileAnswersTest : public Vu1ctlTest {
 protected:
  // Removes the files a command wrote in the data folder.
  void clearData() {
    QDir folder(data());
    for (const QString& name : folder.entryList(QDir::Files)) folder.remove(name);
  }
  QStringList written() const {
    return QDir(data()).entryList({QStringLiteral("VU1_*")}, QDir::Files | QDir::System);
  }
};

TEST_F(HostileAnswersTest, EachAnswerHasOneOutcomeHoweverItIsAskedFor) {
  QTemporaryDir config;
  const struct {
    const char* name;
    std::string entry;  // the unit's only test-book entry, else
    char code;          // the code of address 5 in the answer to Get Result, all others 'A'
    int exitCode;       // of every way
  } cases[] = {
      {"result code CR", "", '\r', 1},
      {"result code LF", "", '\n', 1},
      {"result code ESC", "", '\x1B', 1},
      {"result code @, below A", "", '@', 0},
      {"entry of month 13", Entry(142, 5, 3, 13, 2012, 1, 1, "\x00"s), 0, 1},
      {"entry of day 0", Entry(142, 5, 0, 12, 2012, 1, 1, "\x00"s), 0, 1},
      {"entry at hour 31", Entry(31, 5, 3, 12, 2012, 1, 1, "\x00"s), 0, 1},
      {"entry with address 0", Entry(142, 5, 3, 12, 2012, 0, 2, "\x00\x01\x00"s), 0, 1},
      {"entry with address 1000", Entry(142, 5, 3, 12, 2012, 998, 1000, "\x00\x01\x00"s), 0, 1},
      {"entry of 29.02.2012 at 23:59 to 999", Entry(23, 59, 29, 2, 2012, 998, 999, "\x01\x00"s), 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool entry = !c.entry.empty();
    sim::SimOptions options = WithUnit::Unpaced();
    if (entry) {
      options.testBook = {c.entry};
    } else {
      options.extResults = std::string(999, 'A');
      options.extResults[4] = c.code;
    }
    start(options);
    const QString command = entry ? QStringLiteral("testbook") : QStringLiteral("result");
    const QByteArray password = entry ? QByteArray() : QByteArray("HV5\n");
    const std::string name =
        entry ? EntryFileName(DecodeEntryHeading(c.entry)).substr(3) : "VU1_Result.txt";
    std::vector<QStringList> ways = {{command}, {QStringLiteral("--json"), command}};
    if (entry) ways.push_back({command, QStringLiteral("--csv"), QStringLiteral("-")});
    for (const QStringList& way : ways) {
      SCOPED_TRACE(way.join(' ').toStdString());
      clearData();
      const CtlRun run = RunCtl(with(way), password, config.path());
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
      if (c.exitCode != 0) {
        EXPECT_TRUE(run.err.contains("refused") || run.err.contains("no test book entry"))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(written().isEmpty()) << written().join(' ').toStdString();
        continue;
      }
      // The file the answer made, read back whole by the reader of the overview.
      const QByteArray file = ReadFile(data(QString::fromStdString(name)));
      const std::string content(file.constData(), size_t(file.size()));
      std::string why;
      const std::optional<TestResults> back =
          entry ? ParseEntryFile(content, &why) : ParseResultFile(content, DateTime{}, &why);
      ASSERT_TRUE(back) << why;
      if (way.contains(QStringLiteral("--json"))) {
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        ASSERT_EQ(lines.size(), entry ? 3 : 1000);
        for (const QByteArray& line : lines) {
          EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
        }
        const QJsonObject fifth = QJsonDocument::fromJson(lines[entry ? 1 : 5]).object();
        EXPECT_EQ(fifth.value(QStringLiteral("address")).toInt(), entry ? 998 : 5);
        EXPECT_EQ(fifth.value(QStringLiteral("code")).isNull(), !entry);
      }
    }
  }
}

// Unmounts the file system mounted at path when the test ends.
struct Mounted {
  ~Mounted() {
    if (!path.empty()) ::umount2(path.c_str(), MNT_DETACH);
  }
  std::string path;
};

TEST_F(HostileAnswersTest, AnEntryFileAFullFileSystemCannotTakeLeavesNothingBehind) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string dataDir = folder.path().toStdString();
  if (::mount("tmpfs", dataDir.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root): " << std::strerror(errno);
  }
  Mounted mounted{dataDir};
  sim::SimOptions options = WithUnit::Unpaced();
  options.testBookOffer = 1;  // the example entry
  start(options);
  const QStringList args = {QStringLiteral("--device"),   device(),
                            QStringLiteral("--data-dir"), folder.path(),
                            QStringLiteral("--timeout"),  QStringLiteral("2"),
                            QStringLiteral("testbook")};

  // Fill the file system to its last byte.
  const std::string filler = dataDir + "/filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(1024, 'x');
    for (int i = 0; i < 64 && out; ++i) out.write(block.data(), std::streamsize(block.size()));
  }
  const CtlRun full = RunCtl(args);
  EXPECT_EQ(full.exitCode, 3) << full.err.toStdString();
  EXPECT_TRUE(full.err.contains("No space left on device")) << full.err.toStdString();
  const QStringList left =
      QDir(folder.path()).entryList({QStringLiteral("VU1_Buch_*")}, QDir::AllEntries);
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();

  // With room again the same entry is written, without --force: nothing of the failed write is
  // in its way.
  ASSERT_EQ(std::remove(filler.c_str()), 0);
  const CtlRun next = RunCtl(args);
  EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
  EXPECT_EQ(
      ReadFile(folder.path() + QStringLiteral("/VU1_Buch_2012.12.03_14.05.txt")).toStdString(),
      kExampleEntryFile);
}

}  // namespace
}  // namespace vu1::gui::test
