#pragma once

// Helpers for the tests of the Qt shell (used only by *_test.cpp files).

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// A QString in a failed expectation reads as its text, not as its bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace vu1::gui::test {

// How long a test waits for what must come before it calls it missing. Waiting ends as soon as
// the awaited thing holds, so a passing test never waits this long; the bound only decides when a
// failing one gives up. It lies an order of magnitude above the few seconds the slowest wait
// takes under the sanitizers on a loaded machine, so that load can never look like a fault.
inline constexpr int kPatienceMs = 30000;
// The same for a whole transfer of 999 records, each a round trip through the unit on another
// thread or in another process: a few seconds when quiet, many times that under the sanitizers
// on a loaded machine.
inline constexpr int kTransferPatienceMs = 4 * kPatienceMs;

// Lets the event loop run for ms milliseconds, handling whatever arrives (used to show that
// nothing further happens, e.g. no flood of signals).
inline void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done() holds or timeoutMs has passed; true when it holds. (QTRY_*
// report to QTestLib, which a gtest binary never hears from, so the tests wait with this.)
template <typename Done>
bool WaitUntil(Done done, int timeoutMs = kPatienceMs) {
  QElapsedTimer since;
  since.start();
  QTimer wake;  // the loop must look again even when nothing else happens
  wake.start(10);
  while (!done()) {
    if (since.elapsed() >= timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

inline std::string Shown(const QString& s) { return s.toStdString(); }
inline std::string Shown(const QByteArray& b) { return "hex " + b.toHex(' ').toStdString(); }
template <typename T>
std::string Shown(const T& v) {
  return ::testing::PrintToString(v);
}

// Waits (WaitUntil) until value() equals expected; on time-out the failure shows the last value.
template <typename Get, typename T>
::testing::AssertionResult Eventually(Get value, const T& expected, int timeoutMs = kPatienceMs) {
  if (WaitUntil([&] { return value() == expected; }, timeoutMs)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "after " << timeoutMs << " ms still " << Shown(value())
                                       << ", expected " << Shown(expected);
}

// Calls act once with the modal dialog as soon as one is shown (from inside its nested event
// loop). Gives up after 5 s so a dialog that never comes cannot hang the test.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto left = std::make_shared<int>(500);
  QObject::connect(timer, &QTimer::timeout, [timer, left, act = std::move(act)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    } else if (--*left <= 0) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

// While it lives, a dialog left open for more than limitMs is rejected and counted, so a test
// whose script missed a dialog fails instead of hanging.
class ModalGuard {
 public:
  explicit ModalGuard(int limitMs = 10000) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++stray_;
        dialog->reject();
      }
    });
    timer_.start(limitMs);
  }
  ~ModalGuard() { EXPECT_EQ(stray_, 0) << "a dialog was left open"; }

 private:
  QTimer timer_;
  int stray_ = 0;
};

// While it lives, counts the events the main thread's objects receive: timers, socket and device
// notifiers, posted calls and signals queued across threads. A loop that spins on a dead port
// shows as a count that runs into the thousands within a second, whatever the machine's load;
// an idle tool receives a few, so tests judge idleness by this count instead of by CPU time.
class EventCounter : public QObject {
 public:
  EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  // The events received so far, of every kind.
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace vu1::gui::test
