// The line pulled under vu1tool as a whole process, with vu1-sim on the other end told on its
// stdin to hang up after a number of bytes: the process keeps running, lets go of the device,
// says so in its log, writes every complete line it got, and then sits idle (a handful of read
// and write calls over 2 s, from /proc).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "e2e/program.h"
#include "gui/gui_test_support.h"
#include "sim/sim_report.h"

namespace vu1::gui::test {
namespace {

// The read and write calls the process pid has made so far (every thread's, from /proc/PID/io);
// -1 when unknown. A loop spinning on a port reads it on every turn, thousands of times a second,
// where an idle window makes a handful of calls; the count does not grow with the machine's load
// as CPU time does under a sanitizer.
qint64 IoCalls(qint64 pid) {
  QFile io(QStringLiteral("/proc/%1/io").arg(pid));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  qint64 calls = 0;
  int found = 0;
  for (const QByteArray& line : io.readAll().split('\n')) {
    if (line.startsWith("syscr: ") || line.startsWith("syscw: ")) {
      calls += line.mid(7).trimmed().toLongLong();
      ++found;
    }
  }
  return found == 2 ? calls : -1;
}

// True when the process pid holds a descriptor on device (the target of a link).
bool HoldsDevice(qint64 pid, const QString& device) {
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget() == device) return true;
  }
  return false;
}

class LineFaultProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString link() const { return dir.filePath(QStringLiteral("ttyVU1")); }
  QString data() const { return dir.filePath(QStringLiteral("data")); }
  QStringList toolArgs() const {
    return {QStringLiteral("--port"), "COM1=" + link(), QStringLiteral("--data-dir"), data()};
  }

  // The tool after the loss: running, the device let go, idle over 2 s.
  void expectIdleAndReleased(Program& tool, const QString& device) {
    ASSERT_TRUE(tool.running()) << tool.output().data();
    EXPECT_FALSE(HoldsDevice(tool.pid(), device)) << device.toStdString();
    const qint64 before = IoCalls(tool.pid());
    ASSERT_GE(before, 0);
    WaitUntil([&] { return false; }, 2000);  // the tool's own timers may still run out
    const qint64 calls = IoCalls(tool.pid()) - before;
    // Spinning on the port would make thousands of calls in 2 s; an idle window makes tens (its
    // clock, the log of a last timer): a bound of 500 is an order of magnitude from both.
    EXPECT_LT(calls, 500) << "read and write calls in 2 s after the lost line";
    std::printf("vu1tool after the lost line: %lld read and write calls in 2 s\n",
                (long long)calls);
    EXPECT_TRUE(tool.running());
  }

  QTemporaryDir dir;
};

TEST_F(LineFaultProcessTest, PrintJobPulledInALine) {
  Program sim(QStringLiteral(VU1_SIM_PATH),
              {QStringLiteral("--link"), link(), QStringLiteral("--unpaced")});
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(link()).exists(); })) << sim.output().data();
  const QString device = QFileInfo(link()).symLinkTarget();
  Program tool(QStringLiteral(VU1_TOOL_PATH), toolArgs());
  const qsizetype connected = tool.waitFor("status:  TQ-1 is connect \n");
  ASSERT_GE(connected, 0) << tool.output().data();
  EXPECT_TRUE(HoldsDevice(tool.pid(), device)) << device.toStdString();  // the check can see it

  const std::string report = sim::sampleReport();
  const std::size_t after = report.size() / 2;
  ASSERT_NE(report[after - 1], '\r');  // the line is pulled in the middle of a line
  ASSERT_TRUE(sim.send("hangup-after " + QByteArray::number(qulonglong(after)) + "\nprint\n"));
  ASSERT_GE(tool.waitFor("status:  COM 1 lost, port closed \n", connected), 0)
      << tool.output().data();
  EXPECT_GE(tool.waitFor("COM 1 lost and closed: ", connected), 0);

  // Every line whose CR arrived, and the part of the pulled line that came, as the last line.
  std::string expected;
  const std::string sent = report.substr(0, after);
  std::size_t start = 0;
  for (std::size_t cr; (cr = sent.find('\r', start)) != std::string::npos; start = cr + 1) {
    expected += sent.substr(start, cr - start) + "\r\n";
  }
  expected += sent.substr(start) + "\r\n";
  const QStringList captures =
      QDir(data()).entryList({QStringLiteral("VU1_Emulator_*.txt")}, QDir::Files);
  ASSERT_EQ(captures.size(), 1) << captures.join(' ').toStdString();
  QFile capture(QDir(data()).filePath(captures.front()));
  ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
  EXPECT_EQ(capture.readAll().toStdString(), expected);

  expectIdleAndReleased(tool, device);
}

TEST_F(LineFaultProcessTest, PortSearchPulledAfterTheProbe) {
  Program sim(QStringLiteral(VU1_SIM_PATH),
              {QStringLiteral("--link"), link(), QStringLiteral("--unpaced")});
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(link()).exists(); })) << sim.output().data();
  const QString device = QFileInfo(link()).symLinkTarget();
  ASSERT_TRUE(sim.send("hangup-after 1\n"));  // the probe is answered, then the line is gone
  ASSERT_GE(sim.waitFor("hangs up after 1 more bytes"), 0) << sim.output().data();

  Program tool(QStringLiteral(VU1_TOOL_PATH), toolArgs());
  ASSERT_GE(tool.waitFor("COM 1 lost and closed: "), 0) << tool.output().data();
  ASSERT_GE(sim.waitFor("hung up: line closed"), 0) << sim.output().data();
  // The search saw the answer before the loss; its connect request then finds no port.
  ASSERT_GE(tool.waitFor("status:  No COM port open, nothing sent \n"), 0) << tool.output().data();
  EXPECT_FALSE(tool.output().contains("status:  TQ-1 is connect ")) << tool.output().data();

  expectIdleAndReleased(tool, device);
}

}  // namespace
}  // namespace vu1::gui::test
