#pragma once

// Helpers for the tests of the Qt shell (used only by *_test.cpp files).

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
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
bool WaitUntil(Done done, int timeoutMs = 5000) {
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
::testing::AssertionResult Eventually(Get value, const T& expected, int timeoutMs = 5000) {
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

}  // namespace vu1::gui::test
