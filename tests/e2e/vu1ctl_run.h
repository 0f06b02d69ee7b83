#pragma once

// vu1ctl run as a whole process by an end-to-end test, against the simulated unit on a
// pseudo-terminal that the test holds.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "e2e/tool_on_link.h"
#include "gui/gui_test_support.h"
#include "sim/pty_simulator.h"

namespace vu1::gui::test {

struct CtlRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  qint64 ms = 0;
};

// Runs vu1ctl with args to its end (at most patienceMs, by default twice the patience of a wait);
// input goes to its stdin. Its settings live below configHome.
inline CtlRun RunCtl(const QStringList& args, const QByteArray& input = {},
                     const QString& configHome = {},
                     const std::function<void(QProcess&, QByteArray&)>& whileRunning = {},
                     int patienceMs = 2 * kPatienceMs) {
  QProcess ctl;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!configHome.isEmpty()) env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  ctl.setProcessEnvironment(env);
  CtlRun run;
  QObject::connect(&ctl, &QProcess::readyReadStandardError,
                   [&] { run.err += ctl.readAllStandardError(); });
  QObject::connect(&ctl, &QProcess::readyReadStandardOutput,
                   [&] { run.out += ctl.readAllStandardOutput(); });
  QElapsedTimer since;
  since.start();
  ctl.start(QStringLiteral(VU1_CTL_PATH), args);
  if (!ctl.waitForStarted()) return run;
  ctl.write(input);
  ctl.closeWriteChannel();
  if (whileRunning) whileRunning(ctl, run.err);
  const bool ended = WaitUntil([&] { return ctl.state() == QProcess::NotRunning; }, patienceMs);
  if (!ended) {
    ctl.kill();
    ctl.waitForFinished();
    return run;
  }
  run.ms = since.elapsed();
  run.out += ctl.readAllStandardOutput();
  run.err += ctl.readAllStandardError();
  run.exitCode = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
  return run;
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The simulated unit with a record of what it received and answered.
class Vu1ctlTest : public ::testing::Test {
 protected:
  void start(sim::SimOptions options = WithUnit::Unpaced()) {
    std::string error;
    unit = sim::PtySimulator::start(
        options,
        [this](std::string_view line) {
          std::lock_guard<std::mutex> lock(mutex);
          unitLog += std::string(line) + "\n";
        },
        &error);
    ASSERT_TRUE(unit) << error;
    ASSERT_TRUE(dir.isValid());
  }
  QString device() const { return QString::fromStdString(unit->devicePath()); }
  QString data(const QString& name = {}) const {
    return name.isEmpty() ? dir.path() : QDir(dir.path()).filePath(name);
  }
  // The usual options: the unit's device, the data folder, a short time-out.
  QStringList with(const QStringList& command) const {
    return QStringList{QStringLiteral("--device"),   device(),
                       QStringLiteral("--data-dir"), data(),
                       QStringLiteral("--timeout"),  QStringLiteral("2")} +
           command;
  }
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex);
    return unitLog;
  }

  std::unique_ptr<sim::PtySimulator> unit;
  QTemporaryDir dir;
  std::mutex mutex;
  std::string unitLog;
};

}  // namespace vu1::gui::test
