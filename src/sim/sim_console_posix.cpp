/*
 * Runs the program's console on POSIX. The signal handlers write each signal's number as one byte
 * into a non-blocking pipe, and serveConsole polls that pipe together with standard input on the
 * calling thread. installConsoleSignals must run first, because serveConsole reads the pipe it
 * creates. SIGUSR1 calls the print handler. SIGINT or SIGTERM logs the reason and returns. Input
 * is split into lines for the command handler until it returns false.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_console.h"

namespace vu1::sim {

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int number) {
  // write may change errno, so it is saved and restored to leave the interrupted code's errno
  // intact.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  // The pipe is non-blocking, so a full pipe makes this write fail instead of stalling inside the
  // handler.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool installConsoleSignals(std::string* error) {
  const auto fail = [&] {
    *error = std::string("cannot install signal handlers: ") + std::strerror(errno);
    return false;
  };
  if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return fail();
  struct sigaction action {};
  action.sa_handler = onSignal;
  ::sigemptyset(&action.sa_mask);
  // SA_RESTART restarts calls that the signal interrupted instead of failing them with EINTR.
  action.sa_flags = SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGUSR1}) {
    if (::sigaction(number, &action, nullptr) != 0) return fail();
  }
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

void serveConsole(const ConsoleHandlers& handlers) {
  pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  CommandLines lines;
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      handlers.log(std::string("poll failed: ") + std::strerror(errno));
      return;
    }
    if (fds[0].revents & POLLIN) {
      char number = 0;
      // The pipe is non-blocking, so this loop drains every pending byte and stops once read fails
      // for lack of data.
      while (::read(signalPipe[0], &number, 1) == 1) {
        if (number == SIGUSR1) {
          handlers.print();
        } else {
          handlers.log(number == SIGINT ? "interrupted" : "terminated");
          return;
        }
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[1024];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        // poll ignores an entry whose fd is negative, so a closed stdin no longer wakes the loop.
        fds[1].fd = -1;  // end of stdin: signals only from now on
        continue;
      }
      if (!lines.add(std::string_view(buffer, static_cast<std::size_t>(n)), handlers.command)) {
        return;
      }
    }
  }
}

std::tm localTime(std::time_t seconds) {
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

}  // namespace vu1::sim
