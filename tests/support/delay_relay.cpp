#include "support/delay_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <list>
#include <thread>
#include <vector>

#include "sim/unique_fd.h"

namespace vu1::test {

namespace {

using Clock = std::chrono::steady_clock;
using sim::UniqueFd;

constexpr std::size_t kReadChunk = 64 * 1024;
// What a chunk costs beside its bytes, counted against the bound, so that a sender of single
// bytes cannot make the relay hold millions of chunks.
constexpr std::size_t kChunkCost = 64;

// Bytes that arrived together, due for delivery at one time.
struct Chunk {
  Clock::time_point due;
  std::string bytes;
  std::size_t sent = 0;
};

// One direction of a relayed connection: what was read from one side and waits for the other.
struct Direction {
  std::deque<Chunk> held;
  std::size_t heldBytes = 0;     // the bytes held and kChunkCost for each chunk
  bool readEnded = false;        // the sender closed (or reset): nothing more to read
  Clock::time_point closeDue{};  // when that close is passed on
  bool closed = false;           // passed on, or the receiver is gone: this direction is over
  bool waitsForRoom = false;     // the receiver's socket is full: wait for POLLOUT

  bool wantsRead() const { return !readEnded && !closed && heldBytes < DelayRelay::kMaxHeldBytes; }
  // The earliest time something of this direction is due, when it waits for a time at all.
  bool nextDue(Clock::time_point* when) const {
    if (closed || waitsForRoom) return false;
    if (!held.empty()) {
      *when = held.front().due;
      return true;
    }
    if (readEnded) {
      *when = closeDue;
      return true;
    }
    return false;
  }
};

// A client's connection and its connection to the target.
struct Link {
  UniqueFd client;
  UniqueFd target;
  bool connecting = true;  // the connection to the target is not made yet
  Direction up;            // client to target
  Direction down;          // target to client

  bool over() const { return up.closed && down.closed; }
};

void SetNoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Appends what the socket holds now (up to kReadChunk bytes, read through buffer) to d, due
// delay from now; notes the sender's end.
void ReadInto(int fd, Direction& d, Clock::time_point now, std::chrono::milliseconds delay,
              std::vector<char>& buffer) {
  buffer.resize(kReadChunk);
  const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {
    d.readEnded = true;
    d.closeDue = now + delay;
    return;
  }
  d.heldBytes += std::size_t(n) + kChunkCost;
  d.held.push_back({now + delay, std::string(buffer.data(), std::size_t(n))});
}

// Delivers what is due of d to fd, and passes the close on once everything before it went.
void Deliver(int fd, Direction& d, Clock::time_point now) {
  while (!d.held.empty() && d.held.front().due <= now) {
    Chunk& c = d.held.front();
    const ssize_t n = ::send(fd, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        d.waitsForRoom = true;
        return;
      }
      // The receiver is gone: what it would have got is dropped, and this direction is over.
      d.held.clear();
      d.heldBytes = 0;
      d.closed = true;
      return;
    }
    c.sent += std::size_t(n);
    d.heldBytes -= std::size_t(n);
    if (c.sent == c.bytes.size()) {
      d.heldBytes -= kChunkCost;
      d.held.pop_front();
    }
  }
  if (d.held.empty() && d.readEnded && !d.closed && d.closeDue <= now) {
    ::shutdown(fd, SHUT_WR);
    d.closed = true;
  }
}

}  // namespace

class DelayRelay::Impl {
 public:
  Impl(UniqueFd listener, std::uint16_t port, UniqueFd wakeRead, UniqueFd wakeWrite,
       sockaddr_storage target, socklen_t targetLength, int delayMs)
      : listener_(std::move(listener)),
        port_(port),
        wakeRead_(std::move(wakeRead)),
        wakeWrite_(std::move(wakeWrite)),
        target_(target),
        targetLength_(targetLength),
        delay_(delayMs) {
    thread_ = std::thread([this] { run(); });
  }
  ~Impl() {
    stop_ = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_.get(), &byte, 1);
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void run() {
    std::vector<pollfd> fds;
    while (!stop_) {
      const Clock::time_point now = Clock::now();
      for (Link& l : links_) {
        if (l.connecting) continue;
        Deliver(l.target.get(), l.up, now);
        Deliver(l.client.get(), l.down, now);
      }
      links_.remove_if([](const Link& l) { return l.over(); });

      // What each socket waits for, and the time of the next delivery.
      fds.clear();
      fds.push_back({wakeRead_.get(), POLLIN, 0});
      fds.push_back({listener_.get(), POLLIN, 0});
      int timeoutMs = -1;
      for (Link& l : links_) {
        short clientEvents = 0;
        short targetEvents = 0;
        if (l.up.wantsRead()) clientEvents |= POLLIN;
        if (l.connecting) {
          targetEvents |= POLLOUT;
        } else {
          if (l.down.wantsRead()) targetEvents |= POLLIN;
          if (l.up.waitsForRoom) targetEvents |= POLLOUT;
          if (l.down.waitsForRoom) clientEvents |= POLLOUT;
          for (const Direction* d : {&l.up, &l.down}) {
            Clock::time_point due;
            if (!d->nextDue(&due)) continue;
            // Rounded up: a delivery is never early.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
            const int ms = wait < 0 ? 0 : int(wait);
            if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
          }
        }
        // A socket nobody waits for is left out, so that its hang-up cannot wake the loop
        // again and again.
        fds.push_back({clientEvents ? l.client.get() : -1, clientEvents, 0});
        fds.push_back({targetEvents ? l.target.get() : -1, targetEvents, 0});
      }
      if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      const Clock::time_point arrived = Clock::now();
      if (fds[0].revents) {
        char buf[16];
        while (::read(wakeRead_.get(), buf, sizeof buf) > 0) {
        }
      }
      std::size_t i = 2;
      for (Link& l : links_) {
        const short clientReady = fds[i++].revents;
        const short targetReady = fds[i++].revents;
        if (l.connecting && targetReady) connected(l);
        if (clientReady & POLLOUT) l.down.waitsForRoom = false;
        if (targetReady & POLLOUT) l.up.waitsForRoom = false;
        if ((clientReady & (POLLIN | POLLHUP | POLLERR)) && l.up.wantsRead()) {
          ReadInto(l.client.get(), l.up, arrived, delay_, buffer_);
        }
        if (!l.connecting && (targetReady & (POLLIN | POLLHUP | POLLERR)) && l.down.wantsRead()) {
          ReadInto(l.target.get(), l.down, arrived, delay_, buffer_);
        }
      }
      if (fds[1].revents & POLLIN) accept();
    }
  }

  // Takes a waiting client and starts its connection to the target.
  void accept() {
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (client.get() < 0) return;
    UniqueFd target(::socket(target_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (target.get() < 0) return;
    SetNoDelay(client.get());
    SetNoDelay(target.get());
    const int rc =
        ::connect(target.get(), reinterpret_cast<const sockaddr*>(&target_), targetLength_);
    if (rc != 0 && errno != EINPROGRESS) return;  // the client's connection closes with it
    Link& l = links_.emplace_back();
    l.client = std::move(client);
    l.target = std::move(target);
    if (rc == 0) l.connecting = false;
  }

  // The connection to the target is made, or failed: then the client's connection ends at once.
  void connected(Link& l) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(l.target.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == EINPROGRESS) return;
    l.connecting = false;
    if (error != 0) {
      l.up.closed = true;
      l.down.closed = true;
    }
  }

  UniqueFd listener_;
  std::uint16_t port_;
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  sockaddr_storage target_;
  socklen_t targetLength_;
  std::chrono::milliseconds delay_;
  std::list<Link> links_;
  std::vector<char> buffer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::unique_ptr<DelayRelay> DelayRelay::start(const Options& o, std::string* error) {
  const auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (o.delayMs < 0) return fail("the delay must not be negative");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(o.targetPort);
  if (const int rc = ::getaddrinfo(o.targetHost.c_str(), service.c_str(), &hints, &found)) {
    return fail("cannot resolve " + o.targetHost + ": " + ::gai_strerror(rc));
  }
  sockaddr_storage target{};
  const socklen_t targetLength = found->ai_addrlen;
  std::memcpy(&target, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);

  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(o.listenPort);
  socklen_t length = sizeof address;
  auto* a = reinterpret_cast<sockaddr*>(&address);
  if (listener.get() < 0 || ::bind(listener.get(), a, length) != 0 ||
      ::listen(listener.get(), 16) != 0 || ::getsockname(listener.get(), a, &length) != 0) {
    return fail("cannot listen on 127.0.0.1:" + std::to_string(o.listenPort) + ": " +
                std::strerror(errno));
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail(std::strerror(errno));
  return std::unique_ptr<DelayRelay>(new DelayRelay(
      std::make_unique<Impl>(std::move(listener), ntohs(address.sin_port), UniqueFd(wake[0]),
                             UniqueFd(wake[1]), target, targetLength, o.delayMs)));
}

DelayRelay::DelayRelay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DelayRelay::~DelayRelay() = default;

std::uint16_t DelayRelay::port() const { return impl_->port(); }

}  // namespace vu1::test
