#pragma once

// vu1-sim's console: the commands it takes on standard input and the signals that end it, the
// way each system has them (POSIX signals; the Windows console's Ctrl+C).

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vu1::sim {

// Whether this system has pseudo-terminals for --link: POSIX systems do, Windows does not.
#ifdef _WIN32
inline constexpr bool kHasPseudoTerminals = false;
#else
inline constexpr bool kHasPseudoTerminals = true;
#endif

// What the console hands to the program.
struct ConsoleHandlers {
  // One line of standard input without its line end; returns false to end (quit).
  std::function<bool(std::string_view line)> command;
  // SIGUSR1 (POSIX only): print the report.
  std::function<void()> print;
  // A line for the log ("interrupted", "terminated", a failure).
  std::function<void(std::string_view line)> log;
};

// Catches the signals that end the program, so that serveConsole() returns and the program ends
// in order: SIGINT and SIGTERM (and SIGUSR1, which prints; SIGPIPE is ignored) on POSIX, Ctrl+C,
// Ctrl+Break and the console being closed on Windows. Called once, before serveConsole(); false
// with *error set when it cannot.
bool installConsoleSignals(std::string* error);

// Hands each line of standard input to handlers.command until it returns false or a signal ends
// the program ("interrupted" or "terminated" is logged then). At the end of standard input it
// goes on waiting for the signals. Lines are cut as CommandLines cuts them.
void serveConsole(const ConsoleHandlers& handlers);

// Cuts standard input into lines for ConsoleHandlers::command. A line longer than kMostLine bytes
// keeps its first kMostLine bytes; the rest up to its end is dropped.
class CommandLines {
 public:
  static constexpr std::size_t kMostLine = 64 * 1024;

  // Adds bytes read and hands each completed line to `command`; false as soon as it returns false.
  bool add(std::string_view bytes, const std::function<bool(std::string_view)>& command) {
    for (const char c : bytes) {
      if (c == '\n') {
        const std::string line = std::exchange(pending_, std::string());
        if (!command(line)) return false;
      } else if (pending_.size() < kMostLine) {
        pending_ += c;
      }
    }
    return true;
  }

 private:
  std::string pending_;
};

// The local time of `seconds` (localtime_r; localtime_s on Windows).
std::tm localTime(std::time_t seconds);

}  // namespace vu1::sim
