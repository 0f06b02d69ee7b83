#pragma once

// The socket calls of the simulated unit's TCP server that differ between POSIX sockets and
// Winsock, behind one set of names: the handle type, creating, accepting, sending, receiving,
// closing, waiting (poll / WSAPoll), waking a waiting thread, and the text of an error. The
// address calls (getaddrinfo, bind, listen, getsockname, getnameinfo) are the same on both and
// are used as they stand, from the system headers included here.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vu1::sim::net {

#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
#endif

// Makes the socket calls usable in this process: Winsock's WSAStartup, once however often it is
// called (from any thread); nothing on POSIX. False with *error set when Winsock cannot start.
bool startSockets(std::string* error);

// Closes a socket (close / closesocket). Called by UniqueSocket; never given kNoSocket.
void closeSocket(Socket socket);

// Owns one socket and closes it.
class UniqueSocket {
 public:
  explicit UniqueSocket(Socket socket = kNoSocket) : socket_(socket) {}
  UniqueSocket(UniqueSocket&& other) noexcept : socket_(std::exchange(other.socket_, kNoSocket)) {}
  UniqueSocket& operator=(UniqueSocket&& other) noexcept {
    reset(std::exchange(other.socket_, kNoSocket));
    return *this;
  }
  ~UniqueSocket() { reset(); }
  Socket get() const { return socket_; }
  bool valid() const { return socket_ != kNoSocket; }
  void reset(Socket socket = kNoSocket) {
    if (socket_ != kNoSocket) closeSocket(socket_);
    socket_ = socket;
  }

 private:
  Socket socket_;
};

// The error of the last failed socket call on this thread (errno; WSAGetLastError on Winsock).
int lastError();
// The call would have had to wait (EAGAIN, EWOULDBLOCK; WSAEWOULDBLOCK).
bool wouldBlock(int error);
// A signal interrupted the call (EINTR; WSAEINTR); call it again.
bool interrupted(int error);
// accept() met a connection its client had already given up (ECONNABORTED; on Winsock also
// WSAECONNRESET): take the next one.
bool clientGaveUp(int error);
// The error in English words, as Linux's strerror puts them ("Address already in use"), on
// Winsock too; a Winsock error without such words is "Winsock error N".
std::string errorText(int error);
// The text of a getaddrinfo() failure `code` (gai_strerror; on Winsock errorText of the code).
std::string addressErrorText(int code);

// A new stream socket that does not block and is not inherited by child processes; kNoSocket
// on a failure (lastError()).
Socket openStream(int family, int protocol);
// Makes a listening socket's address its own while it listens: on POSIX SO_REUSEADDR, so that
// connections of an earlier run still closing (TIME_WAIT) do not keep the port; on Winsock
// SO_EXCLUSIVEADDRUSE, since there SO_REUSEADDR would let another socket take the port from
// under the listener. False on a failure (lastError()).
bool ownAddress(Socket listener);
// Accepts the next connection of `listener`, not blocking and not inherited; kNoSocket when
// there is none or on a failure (lastError()). *length is in-out as for accept().
Socket acceptClient(Socket listener, sockaddr_storage* peer, socklen_t* length);
// Sends each byte as soon as it is written (TCP_NODELAY); the unit's paced bytes go out one by
// one on time instead of waiting for Nagle's algorithm.
void sendAtOnce(Socket socket);
// Sends what the socket takes now of `bytes` without raising SIGPIPE; the count sent, or -1
// (lastError()).
std::ptrdiff_t sendSome(Socket socket, std::string_view bytes);
// Receives up to `size` bytes into `buffer`; the count, 0 at the end of the peer's stream, or -1
// (lastError()).
std::ptrdiff_t receive(Socket socket, char* buffer, std::size_t size);
// Ends the sending direction (shutdown SHUT_WR / SD_SEND): what was sent still arrives, then the
// peer sees the end of the stream.
void shutdownSending(Socket socket);

// What poll() is asked for and what it found, per entry.
inline constexpr short kReadable = 1;  // data, the peer's end, or a connection to accept
inline constexpr short kWritable = 2;
inline constexpr short kHangUp = 4;  // reported only
inline constexpr short kFailed = 8;  // reported only: an error on the socket

struct PollEntry {
  Socket socket = kNoSocket;  // kNoSocket: the entry is left out
  short events = 0;           // kReadable | kWritable
  short revents = 0;          // set by poll()
};

// Waits until an entry is ready or `timeout` has passed (no timeout: until an entry is ready).
// Returns how many entries are ready, 0 after the timeout, -1 on a failure (lastError()). On
// Winsock an entry that asks for nothing is left out, so its hang-up is seen once it is asked
// for kReadable again. On POSIX an entry may also hold a pipe (WakeSignal's).
int poll(std::span<PollEntry> entries, std::optional<std::chrono::nanoseconds> timeout);

// Wakes a thread that waits in poll() from any other thread: on POSIX a pipe, on Winsock (whose
// poll takes sockets only) a connected pair of loopback sockets.
class WakeSignal {
 public:
  // Makes the pipe or the socket pair; false with *error set when it cannot.
  bool open(std::string* error);
  // What the waiting thread adds to its poll() entries, asking for kReadable.
  Socket pollable() const { return readEnd_.get(); }
  // Wakes the waiting thread; never blocks. A wake-up already waiting is enough, so a full
  // pipe or socket loses nothing.
  void wake();
  // Takes every wake-up that has arrived; called by the waiting thread after poll().
  void drain();

 private:
  UniqueSocket readEnd_;
  UniqueSocket writeEnd_;
};

}  // namespace vu1::sim::net
