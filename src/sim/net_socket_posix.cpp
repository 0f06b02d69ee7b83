/*
 * Implements the POSIX side of the socket layer. Most calls map straight onto the system call,
 * with errno as the error, and creation flags make sockets non-blocking and close-on-exec. poll
 * translates PollEntry flags to pollfd and back, using ppoll so that the timeout keeps nanosecond
 * precision. WakeSignal is a non-blocking pipe whose read end joins a poll set: wake writes one
 * byte, and drain empties the pipe.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "sim/net_socket.h"

namespace vu1::sim::net {

bool startSockets(std::string* /*error*/) { return true; }

void closeSocket(Socket socket) { ::close(socket); }

int lastError() { return errno; }

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool interrupted(int error) { return error == EINTR; }

bool clientGaveUp(int error) { return error == ECONNABORTED; }

std::string errorText(int error) { return std::strerror(error); }

std::string addressErrorText(int code) {
  // EAI_SYSTEM means the real cause is in errno, so its text comes from strerror instead of
  // gai_strerror.
  return code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
}

Socket openStream(int family, int protocol) {
  return ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
}

bool ownAddress(Socket listener) {
  const int one = 1;
  return ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
}

Socket acceptClient(Socket listener, sockaddr_storage* peer, socklen_t* length) {
  return ::accept4(listener, reinterpret_cast<sockaddr*>(peer), length,
                   SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void sendAtOnce(Socket socket) {
  const int one = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::ptrdiff_t sendSome(Socket socket, std::string_view bytes) {
  // With MSG_NOSIGNAL, a closed peer gives an EPIPE error instead of a SIGPIPE that would end the
  // process.
  return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::ptrdiff_t receive(Socket socket, char* buffer, std::size_t size) {
  return ::recv(socket, buffer, size, 0);
}

void shutdownSending(Socket socket) { ::shutdown(socket, SHUT_WR); }

int poll(std::span<PollEntry> entries, std::optional<std::chrono::nanoseconds> timeout) {
  std::vector<pollfd> fds(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const short events = entries[i].events;
    // Only kReadable and kWritable become requested events, since poll reports hang-up and errors
    // anyway. An entry holding kNoSocket is -1, which poll skips.
    fds[i] = {entries[i].socket,
              static_cast<short>(((events & kReadable) ? POLLIN : 0) |
                                 ((events & kWritable) ? POLLOUT : 0)),
              0};
  }
  timespec wait{};
  if (timeout) {
    // A negative timeout is clamped to zero, meaning return at once; for example, 1.5 s becomes 1
    // s plus 500000000 ns.
    const auto ns = std::max(std::chrono::nanoseconds::zero(), *timeout).count();
    wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  // With no timeout, null is passed and the wait lasts until something is ready; the final null
  // leaves the signal mask unchanged.
  const int ready = ::ppoll(fds.data(), fds.size(), timeout ? &wait : nullptr, nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // After a timeout or a failure every revents is cleared, so no stale bits are reported.
    const short got = ready > 0 ? fds[i].revents : 0;
    entries[i].revents = static_cast<short>(
        ((got & POLLIN) ? kReadable : 0) | ((got & POLLOUT) ? kWritable : 0) |
        ((got & POLLHUP) ? kHangUp : 0) | ((got & (POLLERR | POLLNVAL)) ? kFailed : 0));
  }
  return ready;
}

bool WakeSignal::open(std::string* error) {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  // reset takes ownership of both ends and closes any pipe left from an earlier open.
  readEnd_.reset(fds[0]);
  writeEnd_.reset(fds[1]);
  return true;
}

void WakeSignal::wake() {
  const char byte = 1;
  // A failed write, such as EAGAIN on a full pipe, is ignored, because a byte already pending
  // still wakes the waiter.
  [[maybe_unused]] const ssize_t n = ::write(writeEnd_.get(), &byte, 1);
}

void WakeSignal::drain() {
  char drain[64];
  // Reads until the pipe is empty; the read end is non-blocking, so the loop ends on EAGAIN
  // instead of waiting.
  while (::read(readEnd_.get(), drain, sizeof drain) > 0) {
  }
}

}  // namespace vu1::sim::net
