// Windows: the console control handler runs on a thread of its own that the system starts for
// each event. It hands the event to the receiver's thread, or, while that thread blocks in a read
// of standard input, ends the program itself.

#include <windows.h>

#include <QMetaObject>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "cli/console_interrupt.h"
#include "host/set_password.h"

namespace vu1::cli {

int OnConsoleEvent(unsigned long type);

namespace {

std::mutex mutex;
ConsoleInterrupt* current = nullptr;  // guarded by mutex
std::FILE* readErr = nullptr;         // guarded by mutex; set while a BlockingRead lives
std::string readWhy;                  // guarded by mutex
bool arrived = false;                 // guarded by mutex; an event came, handed on or not

// Ends the program as an interrupted read ends. Called with mutex held.
[[noreturn]] void EndTheRead() {
  std::fprintf(readErr, "vu1ctl: %s\n", readWhy.c_str());
  std::fflush(readErr);
  std::_Exit(host::kExitInterrupted);
}

BOOL WINAPI Handler(DWORD type) { return OnConsoleEvent(type) ? TRUE : FALSE; }

}  // namespace

int OnConsoleEvent(unsigned long type) {
  const bool interrupt = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
  const int number = interrupt ? SIGINT : SIGTERM;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (readErr) EndTheRead();
    if (!current) return 0;  // the console's default
    arrived = true;
    // Dropped when the receiver is gone before it runs.
    QMetaObject::invokeMethod(
        current->receiver_, [deliver = current->deliver_, number] { deliver(number); },
        Qt::QueuedConnection);
  }
  // The system ends the program as soon as the handler of a closing console returns: it waits
  // here while the run closes its files and the port, and the program's end ends it.
  if (!interrupt) ::Sleep(10000);
  return 1;
}

ConsoleInterrupt::ConsoleInterrupt(QObject* receiver, std::function<void(int)> deliver)
    : receiver_(receiver), deliver_(std::move(deliver)) {
  std::lock_guard<std::mutex> lock(mutex);
  current = this;
  ::SetConsoleCtrlHandler(Handler, TRUE);
}

ConsoleInterrupt::~ConsoleInterrupt() {
  ::SetConsoleCtrlHandler(Handler, FALSE);
  std::lock_guard<std::mutex> lock(mutex);
  if (current == this) current = nullptr;
}

BlockingRead::BlockingRead(std::FILE* err, std::string why) {
  std::lock_guard<std::mutex> lock(mutex);
  readErr = err;
  readWhy = std::move(why);
  // An event handed on just before the read began would wait behind it for ever.
  if (arrived) EndTheRead();
}

BlockingRead::~BlockingRead() {
  std::lock_guard<std::mutex> lock(mutex);
  readErr = nullptr;
  readWhy.clear();
}

}  // namespace vu1::cli
