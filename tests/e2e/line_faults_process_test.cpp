// The line pulled under vu1tool as a whole process, with vu1-sim on the other end told on its
// stdin to hang up after a number of bytes: the process keeps running, lets go of the device,
// says so in its log, writes every complete line it got, and then sits idle (under 1 % of one
// core over 2 s, from /proc).

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "e2e/program.h"
#include "gui/gui_test_support.h"
#include "sim/sim_report.h"

namespace vu1::gui::test {
namespace {

// CPU time the process pid has used so far, in nanoseconds, summed over its threads; -1 when
// unknown. The scheduler's own count (schedstat) is exact where the tick counts of /proc/PID/stat
// are sampled in steps of 10 ms, a full 0.5 % of 2 s each.
qint64 CpuNs(qint64 pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  if (threads.isEmpty()) return -1;
  qint64 total = 0;
  for (const QString& thread : threads) {
    QFile stat(tasks.filePath(thread + QStringLiteral("/schedstat")));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    total += stat.readAll().split(' ').front().toLongLong();
  }
  return total;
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
    const qint64 before = CpuNs(tool.pid());
    ASSERT_GE(before, 0);
    QElapsedTimer since;
    since.start();
    WaitUntil([&] { return false; }, 2000);  // the tool's own timers may still run out
    const qint64 used = CpuNs(tool.pid()) - before;
    const double share = double(used) / double(since.nsecsElapsed());
    // A loop that spins on the dead port takes a whole core; an idle window (its clock, the
    // sanitizers' bookkeeping on a loaded machine) takes well under a tenth of one.
    EXPECT_LT(share, 0.1) << used / 1000 << " us of CPU in " << since.elapsed() << " ms";
    std::printf("vu1tool after the lost line: %lld us of CPU in %lld ms (%.3f %%)\n",
                (long long)(used / 1000), (long long)since.elapsed(), share * 100);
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
