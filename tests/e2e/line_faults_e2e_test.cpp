// The line pulled in the middle of every transfer: the whole tool in process (core, shell, main
// window) on the real serial link, or on its network link to the simulated unit behind a TCP port
// (raw and RFC 2217), the unit hanging up after a given number of bytes. Each time the tool keeps
// running with its port closed and idle, says so, keeps every complete record or line that
// arrived, and reconnects from the port menu once a unit is back on the line.

#include <gtest/gtest.h>

#include <QAbstractSocket>
#include <QFile>
#include <QLabel>
#include <QSerialPort>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/tool_on_link.h"
#include "extpc/ext_pc_commands.h"
#include "gui/gui_test_support.h"
#include "link/port_search.h"
#include "sim/pty_simulator.h"
#include "sim/sim_report.h"
#include "sim/tcp_simulator.h"
#include "testbook/book_download.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::gui::test {
namespace {

constexpr std::size_t kRecord = 32;  // 05, a 30-character text, CR
const char* const kLost = " COM 1 lost, port closed ";

// The unit's location text of address a, 30 characters: some with umlauts.
std::string UnitText(int a) {
  std::string text = (a % 3 == 0 ? "K\xFChlraum " : "Halle ") + std::to_string(a);
  text.resize(30, ' ');
  return text;
}

// The first `bytes` bytes of report as the capture file holds them: each CR ends a line, the LF
// after it opens the next one; the rest after the last CR is the last line once the line is
// lost (unless it is only the LF of the last CR LF).
std::string CapturedLines(const std::string& report, std::size_t bytes) {
  const std::string sent = report.substr(0, bytes);
  std::string file;
  std::size_t start = 0;
  for (std::size_t cr; (cr = sent.find('\r', start)) != std::string::npos; start = cr + 1) {
    file += sent.substr(start, cr - start) + "\r\n";
  }
  const std::string rest = sent.substr(start);
  if (!rest.empty() && (rest != "\n" || start == 0)) file += rest + "\r\n";
  return file;
}

// The tool whose COM1 is a link that a test points at the unit of the moment, as a USB adapter
// keeps its device name when it is plugged in again.
class Rig : public ToolOnLink {
 public:
  explicit Rig(const QString& link) : ToolOnLink(link) {}
  using ToolOnLink::folder;
  using ToolOnLink::link;
  using ToolOnLink::log;
  using ToolOnLink::op;
  using ToolOnLink::shell;
  using ToolOnLink::tool;
  using ToolOnLink::window;
};

// The unit's line: a pseudo-terminal, or TCP on loopback as through a serial device server.
enum class Transport { kPty, kTcp, kRfc2217 };

class LineFaultTest : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    if (network()) {
      // The port every unit of the test listens on, as a device server keeps its address.
      ASSERT_TRUE(plugIn({}));
      port = static_cast<sim::TcpSimulator&>(*unit).port();
      unit.reset();
    }
    rig = std::make_unique<Rig>(com1());
  }
  bool network() const { return GetParam() != Transport::kPty; }
  QString linkPath() const { return dir.filePath(QStringLiteral("ttyVU1")); }
  // The device of COM1: the link, or the unit's network address.
  QString com1() const {
    if (!network()) return linkPath();
    return QString::fromLatin1(GetParam() == Transport::kRfc2217 ? "rfc2217" : "tcp") +
           QStringLiteral("://127.0.0.1:") + QString::number(port);
  }

  // A new unit on the line (the old one gone), the link pointing at it or listening on port.
  ::testing::AssertionResult plugIn(sim::SimOptions options) {
    unit.reset();
    options.paced = false;
    std::string error;
    if (network()) {
      unit = sim::TcpSimulator::start(
          options,
          {.host = "127.0.0.1", .port = port, .rfc2217 = GetParam() == Transport::kRfc2217},
          nullptr, &error);
      if (!unit) return ::testing::AssertionFailure() << error;
      return ::testing::AssertionSuccess();
    }
    auto pty = sim::PtySimulator::start(options, nullptr, &error);
    if (!pty) return ::testing::AssertionFailure() << error;
    const QString device = QString::fromStdString(pty->devicePath());
    unit = std::move(pty);
    QFile::remove(linkPath());
    if (!QFile::link(device, linkPath())) {
      return ::testing::AssertionFailure() << "no link to " << device.toStdString();
    }
    return ::testing::AssertionSuccess();
  }
  // COM1 chosen in the port menu, as the technician does; true when the unit answered.
  ::testing::AssertionResult chooseCom1() {
    rig->window.widgets().mnuCom[1]->trigger();
    return Eventually([&] { return status(); }, std::string(" TQ-1 is connect "));
  }
  const std::string& status() const { return rig->tool.form1.lblStatus; }
  Tool& tool() { return rig->tool; }

  QTemporaryDir dir;
  std::uint16_t port = 0;
  std::unique_ptr<sim::UnitLine> unit;
  std::unique_ptr<Rig> rig;
};

::testing::AssertionResult LogHas(const Rig& r, const std::string& text) {
  std::string all;
  for (const std::string& line : r.log.lines) {
    if (line.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    all += line + "\n";
  }
  return ::testing::AssertionFailure() << "no log line with \"" << text << "\" in\n" << all;
}

// One transfer and the moment the line is pulled in it.
struct FaultCase {
  const char* name;
  std::function<void(sim::SimOptions&)> unitOptions;  // may stay empty
  bool connectFirst;  // COM1 chosen and connected before the transfer starts
  std::size_t after;  // the unit hangs up after sending this many bytes of the transfer
  std::function<void(Tool&)> start;  // starts the transfer; empty: the start-up port search
  std::string status;                // the main window's status afterwards
  // What the tool kept of the bytes that arrived (files, table, views).
  std::function<void(Rig&, std::size_t after)> kept;
  // How the transfer's job ended and what the main window's status bar says; may stay empty.
  std::function<void(Rig&, std::size_t after)> told = nullptr;
  // Starts the transfer once start has opened the external PC window's port (over the network
  // the window's opening ends later); may stay empty.
  std::function<void(Tool&)> onExtPort = nullptr;
};

// The transfer's job ended as lost with count(after) of it done, and the main window's status
// bar (when bar is given) says so: bar with the count in place of %1.
std::function<void(Rig&, std::size_t)> LostAfter(Job job, std::function<int64_t(std::size_t)> count,
                                                 QString bar = {}) {
  return [=](Rig& r, std::size_t after) {
    const JobReport& report = r.tool.jobs.latest(job);
    EXPECT_EQ(report.outcome, Outcome::kLineLost);
    EXPECT_EQ(report.count, count(after));
    EXPECT_EQ(report.why.rfind("COM 1 lost: ", 0), 0u) << report.why;
    if (bar.isEmpty()) return;
    const QString shown = r.window.statusBar()->findChild<QLabel*>("jobStatus")->text();
    const QString expected = bar.contains(QLatin1String("%1")) ? bar.arg(count(after)) : bar;
    EXPECT_EQ(shown, expected) << shown.toStdString();
  };
}

// The download file the folder held before the download.
const std::string kEarlierDownload = " Halle alt\r\n";

// The files of the data folder whose names begin with prefix.
std::vector<std::filesystem::path> FilesStartingWith(const Rig& r, const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(r.folder.dataDir())) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

// A download cut short leaves the earlier download file byte for byte; the records that arrived
// are in the table and in the incomplete file (none is made before the first record).
void LocationDownloadKept(Rig& r, std::size_t after) {
  const std::size_t records = std::min<std::size_t>(after / kRecord, 999);
  std::string file;
  for (std::size_t a = 1; a <= records; ++a) file += " " + UnitText(int(a)) + "\r\n";
  EXPECT_EQ(r.folder.read("VU1_Orte.txt"), kEarlierDownload);
  const auto incomplete = FilesStartingWith(r, "VU1_Orte_unvollstaendig_");
  ASSERT_EQ(incomplete.size(), records ? 1u : 0u);
  if (records) {
    EXPECT_EQ(r.folder.read(incomplete[0].filename().string()), file);
  }
  for (int a = 1; a <= int(records); ++a) {
    EXPECT_EQ(LocationText(r.tool, a), std::string(Trim(UnitText(a)))) << "address " << a;
  }
  if (records < 999) {
    EXPECT_EQ(LocationText(r.tool, int(records) + 1), "Keine Ortsangabe");
  }
  EXPECT_EQ(r.tool.form1.STprogressBar1.value, int(records));
}

void NoFileKept(Rig& r, std::size_t) {
  for (const char* name : {"VU1_Orte.txt", "VU1_Result.txt"}) EXPECT_EQ(r.folder.read(name), "");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(r.folder.dataDir())) {
    if (entry.path().filename() != "PLW.txt") ++files;
  }
  EXPECT_EQ(files, 0) << "no entry or result file from an incomplete transfer";
}

const std::string& Report() {
  static const std::string report = sim::generateReportLines(60);
  return report;
}

void PrintJobKept(Rig& r, std::size_t after) {
  ASSERT_FALSE(r.tool.g.captureFileName.empty());
  EXPECT_EQ(r.folder.read(r.tool.g.captureFileName.substr(3)), CapturedLines(Report(), after));
}

std::vector<FaultCase> Cases() {
  const auto texts = [](sim::SimOptions& o) {
    for (int a = 1; a <= 999; ++a) o.locationTexts.push_back(UnitText(a));
  };
  const auto download = [](Tool& t) {
    // The download of an earlier visit.
    const int16_t no = t.files.freeFile();
    ASSERT_TRUE(t.files.create(no, kDownloadFile).ok());
    ASSERT_TRUE(t.files.writeLine(no, " Halle alt").ok());
    t.files.close(no);
    cmdUploadOrtstexte_Click(t);
  };
  const auto upload = [](Tool& t) { cmdSendOrts_Click(t); };
  const auto testBook = [](Tool& t) { cmdDownloadTestBook_Click(t); };
  const auto extPort = [](Tool& t) { Form3_mnuCom_Click(t, 1); };
  const auto resultsKept = [](Rig& r, std::size_t after) {
    NoFileKept(r, after);
    // The external PC window had the port: its own status line says so, its commands find the
    // port closed.
    EXPECT_EQ(r.tool.form3.lblStatus1, kLost);
    EXPECT_FALSE(r.tool.g.extPortOpen);
  };
  const auto print = [](Tool&) {};  // the unit starts a print job of its own
  const auto uploadKept = [](Rig& r, std::size_t after) {
    // Every record the unit took made the tool send the next one; none after the fault.
    EXPECT_EQ(r.tool.form1.STprogressBar1.value, int(after) + 1);
    EXPECT_EQ(r.folder.read("VU1_Orte.txt"), "");
  };
  const auto records = [](Rig& r, std::size_t after) {
    const int64_t count = int64_t(after / kRecord);
    LostAfter(Job::kTextsDownload, [=](std::size_t) { return count; })(r, after);
    // The status bar says that the table is incomplete, the download file kept, and where the
    // records that arrived are.
    const QString shown = r.window.statusBar()->findChild<QLabel*>("jobStatus")->text();
    QString expected =
        QStringLiteral("Download abgebrochen: Verbindung verloren nach %1 von 999 Ortstexten; ")
            .arg(count);
    if (count < 999) expected += QStringLiteral("Tabelle unvollst\u00e4ndig, ");
    expected += QStringLiteral("VU1_Orte.txt unver\u00e4ndert");
    if (count > 0) {
      const auto incomplete = FilesStartingWith(r, "VU1_Orte_unvollstaendig_");
      ASSERT_EQ(incomplete.size(), 1u);
      expected +=
          QStringLiteral(", Empfangenes in ") + QString::fromStdString(incomplete[0].string());
    }
    EXPECT_EQ(shown, expected) << shown.toStdString();
  };
  const auto taken = LostAfter(
      Job::kTextsUpload, [](std::size_t after) { return int64_t(after); },
      QStringLiteral("Upload abgebrochen: Verbindung verloren nach %1 von 999 Ortstexten"));
  const auto entry = LostAfter(
      Job::kTestBook, [](std::size_t) { return int64_t(0); },
      QStringLiteral("Pr\u00fcfbuch-Download abgebrochen: Verbindung verloren"));
  const auto codes = LostAfter(Job::kGetResult, [](std::size_t after) { return int64_t(after); });
  // Bytes of the lines whose CR arrived, each written with CR LF.
  const auto printed = LostAfter(Job::kPrintJob, [](std::size_t after) {
    return int64_t(CapturedLines(Report(), after).size());
  });
  return {
      {"location download, before the first record", texts, true, 0, download, kLost,
       LocationDownloadKept, records},
      {"location download, in the third record", texts, true, 2 * kRecord + 10, download, kLost,
       LocationDownloadKept, records},
      {"location download, right after a record", texts, true, 3 * kRecord, download, kLost,
       LocationDownloadKept, records},
      {"location download, before its end", texts, true, 999 * kRecord, download, kLost,
       LocationDownloadKept, records},
      {"location upload, no record taken", nullptr, true, 0, upload, kLost, uploadKept, taken},
      {"location upload, three records taken", nullptr, true, 3, upload, kLost, uploadKept, taken},
      {"test book header", nullptr, true, 1, testBook, kLost, NoFileKept, entry},
      {"test book entry", nullptr, true, 3 + 200, testBook, kLost, NoFileKept, entry},
      {"result collection", nullptr, true, 500, extPort, kLost, resultsKept, codes,
       btGetResult_Click},
      {"print job, in a line", nullptr, true, 1000, print, kLost, PrintJobKept, printed},
      {"print job, after a line", nullptr, true, 0, print, kLost, PrintJobKept, printed},
      {"port search, probe answered", nullptr, false, 1, nullptr,
       " No COM port open, nothing sent ", nullptr},
      {"port search, connected", nullptr, false, 2, nullptr, kLost, nullptr},
  };
}

TEST_P(LineFaultTest, EveryTransferSurvivesThePulledLine) {
  for (FaultCase c : Cases()) {
    SCOPED_TRACE(c.name);
    rig = std::make_unique<Rig>(com1());
    sim::SimOptions options;
    if (c.unitOptions) c.unitOptions(options);
    if (std::string(c.name).starts_with("print job, after")) {
      c.after = Report().find('\r', 700) + 1;  // the line is pulled right after a CR
    }
    // Counted from the start, the connect answer 09 included, so that the count cannot race
    // with the first bytes of the transfer.
    options.hangUpAfter = c.connectFirst ? 1 + c.after : c.after;
    ASSERT_TRUE(plugIn(options));
    Rig& r = *rig;
    r.shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
    });
    if (c.connectFirst) {
      ASSERT_TRUE(chooseCom1());
      if (std::string(c.name).starts_with("print job")) unit->print(Report());
      r.shell.deliver(c.start);
      if (c.onExtPort) {
        ASSERT_TRUE(WaitUntil([&] { return r.tool.g.extPortOpen; }));
        r.shell.deliver(c.onExtPort);
      }
    } else {
      r.shell.deliver(Timer6_Timer);  // the search as one second after the start
    }

    // The errors of the serial port, or of the network connection.
    std::unique_ptr<QSignalSpy> errorSpy;
    if (network()) {
      QAbstractSocket* socket = r.link.findChild<QAbstractSocket*>();
      ASSERT_TRUE(socket);
      errorSpy = std::make_unique<QSignalSpy>(socket, &QAbstractSocket::errorOccurred);
    } else {
      QSerialPort* serial = r.link.findChild<QSerialPort*>();
      ASSERT_TRUE(serial);
      errorSpy = std::make_unique<QSignalSpy>(serial, &QSerialPort::errorOccurred);
    }
    QSignalSpy& errors = *errorSpy;
    ASSERT_TRUE(WaitUntil([&] { return bool(LogHas(r, "COM 1 lost and closed: ")); }))
        << LogHas(r, "COM 1 lost and closed: ").message();
    // Whatever still sat in the tool's queues has been handled.
    RunEventsFor(150);
    EXPECT_FALSE(tool().port.isOpen());
    // The search's next step, which finds the line gone, comes when the probe's answer has had
    // its time: on a network line whose round trip is not known yet, a second later.
    EXPECT_TRUE(Eventually([&] { return status(); }, c.status));
    if (c.kept) c.kept(r, c.after);
    if (c.told) c.told(r, c.after);

    // Idle: no input, no error from the dead device, hardly an event. A loop spinning on the
    // dead port would be woken thousands of times in these 500 ms; an idle tool sees its clock,
    // a last timer of the transfer and this wait's own timer. Counted, not timed, so that a busy
    // machine cannot make an idle tool look busy.
    QSignalSpy inputs(&r.shell, &host::Shell::changed);
    const qsizetype errorsSoFar = errors.count();
    EventCounter events;
    RunEventsFor(500);
    EXPECT_LT(events.count(), 100) << "events in 500 ms after the line was lost";
    std::printf("%s: %d events in 500 ms after the lost line\n", c.name, events.count());
    EXPECT_EQ(errors.count(), errorsSoFar);
    EXPECT_LE(inputs.count(), 1);  // at most a last timer of the transfer
    EXPECT_FALSE(tool().port.isOpen());

    // The unit is back: choosing COM1 again connects.
    ASSERT_TRUE(plugIn({}));
    EXPECT_TRUE(chooseCom1());
    EXPECT_TRUE(tool().port.isOpen());
    if (c.kept) c.kept(r, c.after);  // nothing of it undone by the new connection
    unit.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Line, LineFaultTest,
                         ::testing::Values(Transport::kPty, Transport::kTcp, Transport::kRfc2217),
                         [](const auto& info) {
                           switch (info.param) {
                             case Transport::kPty:
                               return "Pty";
                             case Transport::kTcp:
                               return "Tcp";
                             case Transport::kRfc2217:
                               return "Rfc2217";
                           }
                           return "";
                         });

}  // namespace
}  // namespace vu1::gui::test
