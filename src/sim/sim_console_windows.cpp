#include "sim/sim_console.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace vu1::sim {

namespace {

// What the reader of standard input and the console's control handler (each on a thread of its
// own) hand to the program's thread.
struct Console {
  // Lines read but not yet carried out; the reader waits while this many wait, so a flood of
  // input cannot grow them without bound.
  static constexpr std::size_t kMostWaiting = 64;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;    // guarded by mutex
  std::optional<std::string> stop;  // guarded by mutex: "interrupted" or "terminated"
  bool done = false;                // guarded by mutex: serveConsole() has returned
};

// Never freed: the reader may still wait in ReadFile when the program ends, and must not find
// its state destroyed by the exit's destructors.
Console& console() {
  static Console* const state = new Console;
  return *state;
}

// Ctrl+C and Ctrl+Break end the program in order. When the console is closed (or the user logs
// off), Windows ends the process once this returns, so it waits, within the few seconds Windows
// allows, until the program has left its loop and logged why.
BOOL WINAPI onControl(DWORD type) {
  Console& c = console();
  std::unique_lock lock(c.mutex);
  const bool closing = type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT;
  if (!c.stop) c.stop = closing ? "terminated" : "interrupted";
  c.changed.notify_all();
  if (closing) c.changed.wait_for(lock, std::chrono::seconds(4), [&] { return c.done; });
  return TRUE;
}

// Reads standard input (a console, a pipe or a file) until its end; each line goes to the queue.
void readInput(HANDLE input) {
  Console& c = console();
  CommandLines lines;
  const auto queue = [&](std::string_view line) {
    std::unique_lock lock(c.mutex);
    c.changed.wait(lock, [&] { return c.lines.size() < Console::kMostWaiting || c.stop; });
    c.lines.emplace_back(line);
    c.changed.notify_all();
    return true;
  };
  char buffer[1024];
  DWORD n = 0;
  while (::ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    lines.add(std::string_view(buffer, n), queue);
  }
}

}  // namespace

bool installConsoleSignals(std::string* error) {
  if (!::SetConsoleCtrlHandler(onControl, TRUE)) {
    *error = "cannot install the console's control handler (Windows error " +
             std::to_string(::GetLastError()) + ")";
    return false;
  }
  return true;
}

void serveConsole(const ConsoleHandlers& handlers) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input != nullptr && input != INVALID_HANDLE_VALUE) {
    // Left running: ReadFile cannot be interrupted portably, and the process ends it.
    std::thread(readInput, input).detach();
  }
  Console& c = console();
  std::unique_lock lock(c.mutex);
  for (;;) {
    c.changed.wait(lock, [&] { return c.stop || !c.lines.empty(); });
    if (c.stop) {
      handlers.log(*c.stop);
      break;
    }
    const std::string line = std::move(c.lines.front());
    c.lines.pop_front();
    c.changed.notify_all();
    lock.unlock();
    const bool more = handlers.command(line);
    lock.lock();
    if (!more) break;
  }
  c.done = true;
  c.changed.notify_all();
}

std::tm localTime(std::time_t seconds) {
  std::tm local{};
  ::localtime_s(&local, &seconds);
  return local;
}

}  // namespace vu1::sim
