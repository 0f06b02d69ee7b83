#pragma once

// POSIX only: what a test reads back from a pseudo-terminal or a pipe.

#include <poll.h>
#include <unistd.h>

#include <string>

namespace vu1::test {

// Everything that can be read on fd now, and what follows within waitMs of the last bytes.
inline std::string ReadAvailable(int fd, int waitMs = 0) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  char buffer[4096];
  while (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  return out;
}

}  // namespace vu1::test
