#pragma once

#include <QObject>
#include <cstdio>
#include <functional>
#include <string>

namespace vu1::cli {

#ifdef _WIN32
// Ctrl+C, Ctrl+Break and the console's end (its window closed, the user logged off, the system
// shut down) on Windows, delivered as SIGINT (the first two) and SIGTERM (the rest) are on POSIX:
// deliver(number) runs on receiver's thread, queued, so the run ends cleanly with every file and
// the port closed. While one lives the console's default (ending the program at once) is off.
// One at a time.
class ConsoleInterrupt {
 public:
  ConsoleInterrupt(QObject* receiver, std::function<void(int)> deliver);
  ~ConsoleInterrupt();
  ConsoleInterrupt(const ConsoleInterrupt&) = delete;
  ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;

 private:
  friend int OnConsoleEvent(unsigned long type);
  QObject* receiver_;
  std::function<void(int)> deliver_;
};
#endif

// While one lives, the main thread blocks in a read of standard input, where no queued call runs.
// On Windows, Ctrl+C (or the console's end) then ends the program at once: why goes to err and
// the exit code is 130, as an interrupted read ends on POSIX (nothing is sent or written before
// the read is done). On POSIX the read waits beside the signal pipe itself, and this does nothing.
class BlockingRead {
 public:
  BlockingRead(std::FILE* err, std::string why);
  ~BlockingRead();
  BlockingRead(const BlockingRead&) = delete;
  BlockingRead& operator=(const BlockingRead&) = delete;
};

}  // namespace vu1::cli
