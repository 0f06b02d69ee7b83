#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

#include "sim/net_socket.h"

namespace vu1::sim::net {

namespace {

// Linux's words for the errors a listening server meets, so that the log reads the same on
// both systems whatever the language of Windows.
struct ErrorWords {
  int code;
  const char* text;
};
constexpr ErrorWords kErrorWords[] = {
    {WSAEINTR, "Interrupted system call"},
    {WSAEACCES, "Permission denied"},
    {WSAEINVAL, "Invalid argument"},
    {WSAEMFILE, "Too many open files"},
    {WSAEWOULDBLOCK, "Resource temporarily unavailable"},
    {WSAENOTSOCK, "Socket operation on non-socket"},
    {WSAEAFNOSUPPORT, "Address family not supported by protocol"},
    {WSAEADDRINUSE, "Address already in use"},
    {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {WSAENETDOWN, "Network is down"},
    {WSAENETUNREACH, "Network is unreachable"},
    {WSAENETRESET, "Network dropped connection on reset"},
    {WSAECONNABORTED, "Software caused connection abort"},
    {WSAECONNRESET, "Connection reset by peer"},
    {WSAENOBUFS, "No buffer space available"},
    {WSAENOTCONN, "Transport endpoint is not connected"},
    {WSAESHUTDOWN, "Cannot send after transport endpoint shutdown"},
    {WSAETIMEDOUT, "Connection timed out"},
    {WSAECONNREFUSED, "Connection refused"},
    {WSAEHOSTUNREACH, "No route to host"},
    {WSASYSNOTREADY, "Network subsystem is unavailable"},
    {WSAVERNOTSUPPORTED, "Winsock 2.2 is not supported"},
    {WSANOTINITIALISED, "Winsock is not started"},
    // getaddrinfo(), in the words of Linux's gai_strerror.
    {WSAHOST_NOT_FOUND, "Name or service not known"},
    {WSATRY_AGAIN, "Temporary failure in name resolution"},
    {WSANO_RECOVERY, "Non-recoverable failure in name resolution"},
    {WSANO_DATA, "No address associated with hostname"},
    {WSATYPE_NOT_FOUND, "Servname not supported for ai_socktype"},
    {WSA_NOT_ENOUGH_MEMORY, "Memory allocation failure"},
};

bool setBlocking(Socket socket, bool blocking) {
  u_long nonBlocking = blocking ? 0 : 1;
  return ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

void keepFromChildren(Socket socket) {
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

// socket made non-blocking; kNoSocket, with the error kept for lastError(), when that fails
// (the socket is closed then).
Socket madeNonBlocking(Socket socket) {
  if (socket == kNoSocket || setBlocking(socket, false)) return socket;
  const int error = lastError();
  ::closesocket(socket);
  ::WSASetLastError(error);
  return kNoSocket;
}

}  // namespace

bool startSockets(std::string* error) {
  static std::once_flag once;
  static int result = 0;
  std::call_once(once, [] {
    WSADATA data{};
    // Never cleaned up: the sockets live until the process ends, and Windows frees them then.
    result = ::WSAStartup(MAKEWORD(2, 2), &data);
  });
  if (result != 0 && error) *error = "cannot start Winsock: " + errorText(result);
  return result == 0;
}

void closeSocket(Socket socket) { ::closesocket(socket); }

int lastError() { return ::WSAGetLastError(); }

bool wouldBlock(int error) { return error == WSAEWOULDBLOCK; }

bool interrupted(int error) { return error == WSAEINTR; }

// Winsock reports a connection reset before accept() took it as WSAECONNRESET.
bool clientGaveUp(int error) { return error == WSAECONNABORTED || error == WSAECONNRESET; }

std::string errorText(int error) {
  for (const ErrorWords& words : kErrorWords) {
    if (words.code == error) return words.text;
  }
  return "Winsock error " + std::to_string(error);
}

std::string addressErrorText(int code) { return errorText(code); }

Socket openStream(int family, int protocol) {
  return madeNonBlocking(::WSASocketW(family, SOCK_STREAM, protocol, nullptr, 0,
                                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}

bool ownAddress(Socket listener) {
  const BOOL yes = TRUE;
  return ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                      reinterpret_cast<const char*>(&yes), sizeof yes) == 0;
}

Socket acceptClient(Socket listener, sockaddr_storage* peer, socklen_t* length) {
  // An accepted socket takes the listener's mode; said again, so that it never depends on it.
  const Socket socket =
      madeNonBlocking(::accept(listener, reinterpret_cast<sockaddr*>(peer), length));
  if (socket != kNoSocket) keepFromChildren(socket);
  return socket;
}

void sendAtOnce(Socket socket) {
  const BOOL yes = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}

// Winsock raises no signal for a closed peer; its lengths are int.
std::ptrdiff_t sendSome(Socket socket, std::string_view bytes) {
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
  return ::send(socket, bytes.data(), size, 0);
}

std::ptrdiff_t receive(Socket socket, char* buffer, std::size_t size) {
  return ::recv(socket, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

void shutdownSending(Socket socket) { ::shutdown(socket, SD_SEND); }

// WSAPoll takes sockets only, asked for its own flags and a timeout in whole milliseconds,
// rounded up so that a wait never ends before its due time (and never spins at 0).
int poll(std::span<PollEntry> entries, std::optional<std::chrono::nanoseconds> timeout) {
  std::vector<WSAPOLLFD> fds;
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].revents = 0;
    const short events = entries[i].events;
    if (entries[i].socket == kNoSocket || events == 0) continue;
    fds.push_back({entries[i].socket,
                   static_cast<short>(((events & kReadable) ? POLLRDNORM : 0) |
                                      ((events & kWritable) ? POLLWRNORM : 0)),
                   0});
    asked.push_back(i);
  }
  int milliseconds = -1;
  if (timeout) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        std::max(std::chrono::nanoseconds::zero(), *timeout));
    milliseconds =
        static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), INT_MAX));
  }
  if (fds.empty()) {
    // WSAPoll refuses an empty set; the wait is a sleep then.
    if (milliseconds < 0) {
      ::WSASetLastError(WSAEINVAL);
      return -1;
    }
    ::Sleep(static_cast<DWORD>(milliseconds));
    return 0;
  }
  const int ready = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), milliseconds);
  if (ready <= 0) return ready == SOCKET_ERROR ? -1 : 0;
  for (std::size_t k = 0; k < fds.size(); ++k) {
    const short got = fds[k].revents;
    entries[asked[k]].revents = static_cast<short>(
        ((got & (POLLRDNORM | POLLRDBAND)) ? kReadable : 0) | ((got & POLLWRNORM) ? kWritable : 0) |
        ((got & POLLHUP) ? kHangUp : 0) | ((got & (POLLERR | POLLNVAL)) ? kFailed : 0));
  }
  return ready;
}

// A loopback listener on a free port, one connection to it, and the listener closed at once. The
// accepted connection must be the one made here: another program could connect to the port in
// between, and its bytes must never count as a wake-up.
bool WakeSignal::open(std::string* error) {
  const auto fail = [&](const char* what) {
    *error =
        std::string("cannot make a wake-up socket pair: ") + what + ": " + errorText(lastError());
    return false;
  };
  if (!startSockets(error)) return false;
  UniqueSocket listener(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  if (!listener.valid()) return fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (!ownAddress(listener.get()) ||
      ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 1) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail("listen");
  }
  UniqueSocket writer(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  if (!writer.valid() ||
      ::connect(writer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return fail("connect");
  }
  sockaddr_in mine{};
  int mineLength = sizeof mine;
  if (::getsockname(writer.get(), reinterpret_cast<sockaddr*>(&mine), &mineLength) != 0) {
    return fail("getsockname");
  }
  // Bounded: a program that keeps connecting cannot hold the unit's start here.
  for (int tries = 0; tries < 16; ++tries) {
    sockaddr_in peer{};
    int peerLength = sizeof peer;
    UniqueSocket reader(::accept(listener.get(), reinterpret_cast<sockaddr*>(&peer), &peerLength));
    if (!reader.valid()) return fail("accept");
    if (peer.sin_port != mine.sin_port || peer.sin_addr.s_addr != mine.sin_addr.s_addr) {
      continue;  // someone else's connection: closed, and the next one taken
    }
    if (!setBlocking(reader.get(), false) || !setBlocking(writer.get(), false)) {
      return fail("ioctlsocket");
    }
    keepFromChildren(reader.get());
    sendAtOnce(writer.get());
    readEnd_ = std::move(reader);
    writeEnd_ = std::move(writer);
    return true;
  }
  ::WSASetLastError(WSAECONNREFUSED);
  return fail("accept");
}

void WakeSignal::wake() {
  const char byte = 1;
  ::send(writeEnd_.get(), &byte, 1, 0);
}

void WakeSignal::drain() {
  char drain[64];
  while (::recv(readEnd_.get(), drain, sizeof drain, 0) > 0) {
  }
}

}  // namespace vu1::sim::net
