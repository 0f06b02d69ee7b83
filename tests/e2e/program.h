#pragma once

// A program (vu1tool, vu1-sim) run as a process of its own by an end-to-end test.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "gui/gui_test_support.h"

namespace vu1::gui::test {

// A program started for a test, killed at the end of it; its output (stdout and stderr) is
// gathered as it comes, and it takes lines on stdin.
class Program {
 public:
  Program(const QString& path, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { output_ += process_.readAllStandardError(); });
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { output_ += process_.readAllStandardOutput(); });
    process_.start(path, args);
    process_.waitForStarted();
  }
  ~Program() {
    process_.kill();
    process_.waitForFinished();
  }
  const QByteArray& output() const { return output_; }
  // Waits until the output holds text after position from; the position after it, or -1.
  qsizetype waitFor(const QByteArray& text, qsizetype from = 0, int timeoutMs = kPatienceMs) {
    WaitUntil([&] { return output_.indexOf(text, from) >= 0; }, timeoutMs);
    const qsizetype at = output_.indexOf(text, from);
    return at < 0 ? -1 : at + text.size();
  }
  // Writes text to the program's stdin; true when all of it was taken.
  bool send(const QByteArray& text) {
    return process_.write(text) == text.size() && process_.waitForBytesWritten();
  }
  bool running() const { return process_.state() == QProcess::Running; }
  qint64 pid() const { return process_.processId(); }

 private:
  QProcess process_;
  QByteArray output_;
};

}  // namespace vu1::gui::test
