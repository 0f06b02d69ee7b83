// Garbled and hostile answers of the unit, with vu1ctl as a whole process: a result code CR, LF
// or another control byte, a test-book entry with a date no calendar has or that lists address 0
// or 1000 to 1002. Each answer has one outcome however it is asked for (plain, --json, --csv -):
// one exit code, and any file written is one that the tool's own reader reads back whole, whose
// addresses the records and the CSV list as the file does. And an entry file that a full file
// system cannot take leaves nothing behind that blocks the next one.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/unit_files.h"
#include "e2e/vu1ctl_run.h"
#include "report/result_reader.h"
#include "support/entry_bytes.h"
#include "testbook/entry_format.h"

namespace vu1::gui::test {
namespace {

using namespace std::string_literals;

// An entry as the unit sends it: its heading, then its codes.
std::string Entry(int typeAndHour, int minute, int day, int month, int year, int first, int last,
                  const std::string& codes) {
  return vu1::test::EntryHeadingBytes(typeAndHour, minute, day, month, year, first, last) + codes;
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

// "03" for 3, "13" for 13, "127" for 127: a two-digit field as the entry file writes it.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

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
      {"entry of month 13", Entry(142, 5, 3, 13, 2012, 1, 1, "\x00"s), 0, 0},
      {"entry of day 0", Entry(142, 5, 0, 12, 2012, 1, 1, "\x01"s), 0, 0},
      {"entry at hour 31", Entry(31, 5, 3, 12, 2012, 1, 1, "\x00"s), 0, 0},
      {"entry at hour 127", Entry(127, 60, 3, 12, 2012, 1, 1, "\x00"s), 0, 0},
      {"entry with address 0", Entry(142, 5, 3, 12, 2012, 0, 2, "\x01\x00\x00"s), 0, 0},
      {"entry with address 1000", Entry(142, 5, 3, 12, 2012, 998, 1000, "\x00\x00\x01"s), 0, 0},
      {"entry up to address 1002", Entry(142, 5, 3, 12, 2012, 1001, 1002, "\x16\x00"s), 0, 0},
      {"entry up to address 1003", Entry(142, 5, 3, 12, 2012, 1002, 1003, "\x00\x00"s), 0, 1},
      {"entry of 29.02.2012 at 23:59 to 999", Entry(23, 59, 29, 2, 2012, 998, 999, "\x01\x00"s), 0,
       0},
  };
  // Digits and points only: a name Linux and Windows both take, whatever the entry's bytes.
  const QRegularExpression entryName(
      QStringLiteral("^VU1_Buch_\\d+\\.\\d+\\.\\d+_\\d+\\.\\d+\\.txt$"));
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
    const EntryHeading h = entry ? DecodeEntryHeading(c.entry) : EntryHeading{};
    const std::string name = entry ? EntryFileName(h).substr(3) : "VU1_Result.txt";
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
      EXPECT_EQ(written(), QStringList{QString::fromStdString(name)});
      if (entry) {
        EXPECT_TRUE(entryName.match(QString::fromStdString(name)).hasMatch()) << name;
      }
      // The file the answer made, read back whole by the reader of the overview.
      const QByteArray file = ReadFile(data(QString::fromStdString(name)));
      const std::string content(file.constData(), size_t(file.size()));
      std::string why;
      const std::optional<TestResults> back =
          entry ? ParseEntryFile(content, &why) : ParseResultFile(content, DateTime{}, &why);
      ASSERT_TRUE(back) << why;
      if (!entry) {
        if (way.contains(QStringLiteral("--json"))) {
          const QList<QByteArray> lines = run.out.trimmed().split('\n');
          ASSERT_EQ(lines.size(), 1000);
          const QJsonObject fifth = QJsonDocument::fromJson(lines[5]).object();
          EXPECT_EQ(fifth.value(QStringLiteral("address")).toInt(), 5);
          EXPECT_TRUE(fifth.value(QStringLiteral("code")).isNull());
        }
        continue;
      }
      EXPECT_EQ(back->first, h.first);
      EXPECT_EQ(back->last, h.last);
      if (way.contains(QStringLiteral("--json"))) {
        // The entry's record with its date and time as the file holds them, then one record
        // per listed address, 0 and 1000 to 1002 included, with the file's code and fault.
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1 + h.last - h.first + 1);
        const QJsonObject head = QJsonDocument::fromJson(lines[0]).object();
        EXPECT_EQ(head.value(QStringLiteral("date")).toString().toStdString(),
                  std::to_string(h.year) + "-" + Two(h.month) + "-" + Two(h.day));
        EXPECT_EQ(head.value(QStringLiteral("time")).toString().toStdString(),
                  Two(h.hour) + ":" + Two(h.minute));
        for (int a = h.first; a <= h.last; ++a) {
          const QJsonObject record = QJsonDocument::fromJson(lines[1 + a - h.first]).object();
          const AddressResult& r = back->byAddress[size_t(a)];
          EXPECT_EQ(record.value(QStringLiteral("address")).toInt(), a);
          EXPECT_EQ(record.value(QStringLiteral("code")).toInt(-1), r.code) << a;
          EXPECT_EQ(record.value(QStringLiteral("fault")).toBool(), IsFault(r)) << a;
        }
      } else if (way.contains(QStringLiteral("--csv"))) {
        // A row per listed address with the file's code and fault, in address order.
        std::map<int, std::string> rows;
        for (const QByteArray& line : run.out.split('\n')) {
          const QList<QByteArray> cells = line.trimmed().split(';');
          bool number = false;
          const int a = cells[0].toInt(&number);
          if (number && cells.size() == 5 && !cells[2].isEmpty()) {
            rows[a] = (cells[2] + ";" + cells[4]).toStdString();
          }
        }
        ASSERT_EQ(rows.size(), size_t(h.last - h.first + 1));
        for (int a = h.first; a <= h.last; ++a) {
          const AddressResult& r = back->byAddress[size_t(a)];
          EXPECT_EQ(rows[a], std::to_string(r.code) + ";" + (IsFault(r) ? "ja" : "nein")) << a;
        }
        EXPECT_TRUE(
            run.out.contains("\r\n" + QByteArray::fromStdString(ThreeDigits(h.first)) + ";"));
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
