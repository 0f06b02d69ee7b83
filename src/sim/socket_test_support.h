#pragma once

// A TCP client for tests that stand in for the tool on the far end of the simulated unit's TCP
// server, on POSIX sockets and on Winsock alike (through net_socket.h).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/log_test_support.h"
#include "sim/net_socket.h"

namespace vu1::sim::test {

// Connects to 127.0.0.1:port; the connection (not blocking), or none.
inline net::UniqueSocket connectClient(std::uint16_t port) {
  if (std::string error; !net::startSockets(&error)) return net::UniqueSocket();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  net::UniqueSocket socket(net::openStream(AF_INET, 0));
  if (!socket.valid()) return socket;
  // Connecting without blocking: the connection is made once the socket is writable.
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      !net::wouldBlock(net::lastError()) && net::lastError() != EINPROGRESS) {
    return net::UniqueSocket();
  }
  net::PollEntry p{socket.get(), net::kWritable};
  if (net::poll({&p, 1}, kDeadline) != 1 || (p.revents & net::kFailed)) return net::UniqueSocket();
  return socket;
}

// Sends all of `bytes`; false on an error.
inline bool sendAll(const net::UniqueSocket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::ptrdiff_t n = net::sendSome(socket.get(), bytes);
    if (n < 0) {
      const int error = net::lastError();
      if (net::interrupted(error)) continue;
      if (!net::wouldBlock(error)) return false;
      net::PollEntry p{socket.get(), net::kWritable};
      net::poll({&p, 1}, std::chrono::milliseconds(100));
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Receives until `count` bytes have arrived, the connection ends or the deadline passes; returns
// what came.
inline std::string receiveBytes(const net::UniqueSocket& socket, std::size_t count,
                                std::chrono::steady_clock::duration deadline = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::string got;
  while (got.size() < count) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    net::PollEntry p{socket.get(), net::kReadable};
    if (net::poll({&p, 1}, left) <= 0) continue;
    char buffer[65536];
    const std::ptrdiff_t n =
        net::receive(socket.get(), buffer, std::min(sizeof buffer, count - got.size()));
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 ||
               (!net::wouldBlock(net::lastError()) && !net::interrupted(net::lastError()))) {
      break;
    }
  }
  return got;
}

// Receives what comes until the connection ends; true when it ended (the server closed it).
inline bool ConnectionEnds(const net::UniqueSocket& socket, std::string* got) {
  for (;;) {
    net::PollEntry p{socket.get(), net::kReadable};
    if (net::poll({&p, 1}, kDeadline) != 1) return false;
    char buffer[4096];
    const std::ptrdiff_t n = net::receive(socket.get(), buffer, sizeof buffer);
    if (n > 0) {
      got->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (const int error = net::lastError();
               !net::wouldBlock(error) && !net::interrupted(error)) {
      return false;
    }
  }
}

}  // namespace vu1::sim::test
