#include "support/delay_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "sim/unique_fd.h"

namespace vu1::test {
namespace {

using sim::UniqueFd;
using Clock = std::chrono::steady_clock;

// How long a test waits for bytes that must come: far beyond any delay here.
constexpr int kPatienceMs = 20000;

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// A loopback socket bound to a free port; listening unless told otherwise.
struct Server {
  explicit Server(bool listening = true) {
    sockaddr_in a = Loopback(0);
    socklen_t length = sizeof a;
    auto* p = reinterpret_cast<sockaddr*>(&a);
    EXPECT_EQ(::bind(fd.get(), p, length), 0);
    EXPECT_EQ(::getsockname(fd.get(), p, &length), 0);
    if (listening) {
      EXPECT_EQ(::listen(fd.get(), 4), 0);
    }
    port = ntohs(a.sin_port);
  }
  // The next connection, or an invalid one when none comes within the patience.
  UniqueFd accept() {
    pollfd p{fd.get(), POLLIN, 0};
    if (::poll(&p, 1, kPatienceMs) != 1) return UniqueFd();
    return UniqueFd(::accept(fd.get(), nullptr, nullptr));
  }
  UniqueFd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  std::uint16_t port = 0;
};

UniqueFd Connect(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in a = Loopback(port);
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  return fd;
}

void SendAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    ASSERT_GT(n, 0) << std::strerror(errno);
    at += std::size_t(n);
  }
}

// What arrived on a socket until its end (or until the patience ran out, or want bytes came).
struct Received {
  std::string bytes;
  bool ended = false;       // the peer's close arrived
  Clock::time_point first;  // when the first byte came
  Clock::time_point end;    // when the close came
};

Received Receive(int fd, std::size_t want = SIZE_MAX) {
  Received r;
  char buf[65536];
  while (r.bytes.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPatienceMs) != 1) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      r.ended = true;
      r.end = Clock::now();
      break;
    }
    if (r.bytes.empty()) r.first = Clock::now();
    r.bytes.append(buf, std::size_t(n));
  }
  return r;
}

// Every byte value, 0xFF runs among them, then a pseudo-random stream: n bytes in all.
std::string Payload(std::size_t n, std::uint32_t seed) {
  std::string bytes;
  for (int v = 0; v < 256; ++v) bytes += char(v);
  bytes += std::string(5, '\xFF');
  while (bytes.size() < n) {
    seed = seed * 1664525u + 1013904223u;
    bytes += char(seed >> 24);
  }
  bytes.resize(n);
  return bytes;
}

std::int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

std::unique_ptr<DelayRelay> StartRelay(std::uint16_t targetPort, int delayMs) {
  std::string error;
  auto relay = DelayRelay::start(
      {.targetHost = "127.0.0.1", .targetPort = targetPort, .delayMs = delayMs}, &error);
  EXPECT_TRUE(relay) << error;
  return relay;
}

TEST(DelayRelayTest, EachDirectionIsLateByTheDelayWholeInOrderAndClosesAfterItsBytes) {
  constexpr int kDelayMs = 200;
  Server target;
  auto relay = StartRelay(target.port, kDelayMs);
  ASSERT_TRUE(relay);
  UniqueFd client = Connect(relay->port());
  UniqueFd server = target.accept();
  ASSERT_GE(server.get(), 0);

  // Up: more than a read's worth, so that it travels in many chunks; then the client's end.
  const std::string up = Payload(1 << 20, 1);
  const Clock::time_point sent = Clock::now();
  SendAll(client.get(), up);
  const Clock::time_point closed = Clock::now();
  ASSERT_EQ(::shutdown(client.get(), SHUT_WR), 0);
  const Received atServer = Receive(server.get());
  EXPECT_TRUE(atServer.bytes == up) << atServer.bytes.size() << " of " << up.size() << " bytes";
  ASSERT_TRUE(atServer.ended);
  EXPECT_GE(MsBetween(sent, atServer.first), kDelayMs);
  EXPECT_GE(MsBetween(closed, atServer.end), kDelayMs);

  // Down, after the client's close: the other direction still runs, then closes too.
  const std::string down = Payload(3000, 2);
  const Clock::time_point answered = Clock::now();
  SendAll(server.get(), down);
  server.reset();
  const Received atClient = Receive(client.get());
  EXPECT_TRUE(atClient.bytes == down) << atClient.bytes.size() << " of " << down.size();
  EXPECT_TRUE(atClient.ended);
  EXPECT_GE(MsBetween(answered, atClient.first), kDelayMs);
}

TEST(DelayRelayTest, AReceiverThatDoesNotReadHoldsTheSenderBackAndLosesNothing) {
  Server target;
  auto relay = StartRelay(target.port, 0);
  ASSERT_TRUE(relay);
  UniqueFd client = Connect(relay->port());
  ASSERT_EQ(::fcntl(client.get(), F_SETFL, O_NONBLOCK), 0);
  UniqueFd server = target.accept();
  ASSERT_GE(server.get(), 0);

  // The client writes until its writes stay refused for half a second. The relay's bound and
  // the four socket buffers on the way (a few MiB each at most) stop it well below the cap; a
  // relay that reads without a bound takes everything.
  constexpr std::size_t kCap = std::size_t{64} << 20;
  const std::string block = Payload(1 << 16, 3);
  std::string written;
  while (written.size() < kCap) {
    const ssize_t n = ::send(client.get(), block.data(), block.size(), MSG_NOSIGNAL);
    if (n > 0) {
      written.append(block, 0, std::size_t(n));
      continue;
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
    pollfd p{client.get(), POLLOUT, 0};
    if (::poll(&p, 1, 500) == 0) break;
  }
  EXPECT_LT(written.size(), kCap);

  const Received atServer = Receive(server.get(), written.size());
  EXPECT_TRUE(atServer.bytes == written)
      << atServer.bytes.size() << " of " << written.size() << " bytes";
}

TEST(DelayRelayTest, ATargetThatRefusesEndsTheClientsConnection) {
  Server deaf(/*listening=*/false);
  auto relay = StartRelay(deaf.port, 100);
  ASSERT_TRUE(relay);
  UniqueFd client = Connect(relay->port());
  const Received r = Receive(client.get());
  EXPECT_TRUE(r.ended) << "the connection hangs";
  EXPECT_TRUE(r.bytes.empty());
}

}  // namespace
}  // namespace vu1::test
