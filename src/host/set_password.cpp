#include "host/set_password.h"

#include <sodium.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <QList>
#include <QString>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/win1252.h"

namespace vu1::host {

namespace {

#ifdef _WIN32
// The console without echo, cancelled reading and waiting for input, Windows' way. Ctrl+C ends
// the program as the console's default does; its console mode is the console's own and comes back
// when the program ends.
class EchoOff {
 public:
  explicit EchoOff(int fd) : console_(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) {
    if (console_ == INVALID_HANDLE_VALUE || !::GetConsoleMode(console_, &before_)) {
      console_ = INVALID_HANDLE_VALUE;
      return;
    }
    ::SetConsoleMode(console_, before_ & ~DWORD{ENABLE_ECHO_INPUT});
  }
  ~EchoOff() {
    if (console_ == INVALID_HANDLE_VALUE) return;
    ::SetConsoleMode(console_, before_);
    std::fputc('\n', stderr);  // the line end the operator typed was not echoed either
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  HANDLE console_;
  DWORD before_ = 0;
};

class CancelSignals {
 public:
  int fd() const { return -1; }
};

bool IsTerminal(int fd) { return ::_isatty(fd) != 0; }

// Blocks in the read itself: without a cancel descriptor there is nothing else to wait for.
bool WaitForInput(int /*fd*/, int /*cancelFd*/, bool* cancelled) {
  *cancelled = false;
  return true;
}

long ReadByte(int fd, char* c) { return ::_read(fd, c, 1); }
#else
// The terminal's settings while echo is off, so that a hang-up or Ctrl+\ that ends the program
// gives the operator the terminal back as it was. (Ctrl+C and SIGTERM end the reading itself,
// through the cancel pipe, and the terminal is restored on the way out.)
int echoFd = -1;
termios echoSaved{};
constexpr int kFatalSignals[] = {SIGHUP, SIGQUIT};

extern "C" void RestoreEchoAndDie(int number) {
  if (echoFd >= 0) ::tcsetattr(echoFd, TCSAFLUSH, &echoSaved);
  std::signal(number, SIG_DFL);
  std::raise(number);
}

// Turns the terminal's echo off while it lives (the line end is still echoed).
class EchoOff {
 public:
  explicit EchoOff(int fd) {
    if (::tcgetattr(fd, &echoSaved) != 0) return;
    termios quiet = echoSaved;
    quiet.c_lflag &= tcflag_t(~ECHO);
    quiet.c_lflag |= ECHONL;
    echoFd = fd;
    struct sigaction action {};
    action.sa_handler = RestoreEchoAndDie;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
      ::sigaction(kFatalSignals[i], &action, &before_[i]);
    }
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (echoFd < 0) return;
    ::tcsetattr(echoFd, TCSAFLUSH, &echoSaved);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
      ::sigaction(kFatalSignals[i], &before_[i], nullptr);
    }
    echoFd = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  struct sigaction before_[std::size(kFatalSignals)]{};
};

// SIGINT and SIGTERM write a byte into a pipe while one lives: the reading polls it beside its
// input, so a signal that came before the read began ends it as surely as one during it.
int cancelPipe[2] = {-1, -1};

extern "C" void OnCancel(int /*number*/) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(cancelPipe[1], &byte, 1);
}

class CancelSignals {
 public:
  CancelSignals() {
    if (::pipe2(cancelPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnCancel;
    ::sigaction(SIGINT, &action, &int_);
    ::sigaction(SIGTERM, &action, &term_);
  }
  ~CancelSignals() {
    if (cancelPipe[0] < 0) return;
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGTERM, &term_, nullptr);
    ::close(cancelPipe[0]);
    ::close(cancelPipe[1]);
    cancelPipe[0] = cancelPipe[1] = -1;
  }
  CancelSignals(const CancelSignals&) = delete;
  CancelSignals& operator=(const CancelSignals&) = delete;
  int fd() const { return cancelPipe[0]; }

 private:
  struct sigaction int_ {};
  struct sigaction term_ {};
};

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

// Waits until fd has input or the cancel pipe a byte; false when waiting failed.
bool WaitForInput(int fd, int cancelFd, bool* cancelled) {
  for (;;) {
    pollfd watch[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    if (::poll(watch, cancelFd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    *cancelled = cancelFd >= 0 && (watch[1].revents & POLLIN);
    return true;
  }
}

long ReadByte(int fd, char* c) { return ::read(fd, c, 1); }

#endif

// One line from fd into *line without its end, at most kMaxPasswordBytes. Reads byte by byte, so
// nothing after the line is taken from a pipe.
PasswordRead ReadLine(int fd, int cancelFd, Secret* line) {
  line->wipe();
  bool any = false;
  for (;;) {
    bool cancelled = false;
    if (!WaitForInput(fd, cancelFd, &cancelled)) break;
    if (cancelled) {
      line->wipe();
      return PasswordRead::kInterrupted;
    }
    char c = 0;
    const long n = ReadByte(fd, &c);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    if (!line->append(c)) {
      line->wipe();
      return PasswordRead::kTooLong;
    }
    c = 0;
  }
  if (!line->empty() && line->view().back() == '\r') line->dropLast();
  return any ? PasswordRead::kRead : PasswordRead::kNothing;
}

PasswordRead Ask(int fd, int cancelFd, std::FILE* err, const char* prompt, Secret* line) {
  std::fputs(prompt, err);
  std::fflush(err);
  const EchoOff quiet(fd);
  return ReadLine(fd, cancelFd, line);
}

PasswordRead ReadTyped(int fd, int cancelFd, std::FILE* err, const char* prompt, Secret* line) {
  return IsTerminal(fd) ? Ask(fd, cancelFd, err, prompt, line) : ReadLine(fd, cancelFd, line);
}

int Refuse(std::FILE* err, const char* why) {
  std::fprintf(err, "vu1tool: %s; the password is unchanged\n", why);
  std::fflush(err);
  return 1;
}

}  // namespace

const char* PasswordReadText(PasswordRead how) {
  switch (how) {
    case PasswordRead::kRead:
      return "";
    case PasswordRead::kNothing:
      return "no password read";
    case PasswordRead::kTooLong:
      return "the password line is longer than 1024 bytes";
    case PasswordRead::kNotWin1252:
      return "the password holds characters outside Windows-1252";
    case PasswordRead::kInterrupted:
      return "interrupted";
  }
  return "";
}

bool PasswordFromUtf8(std::string_view utf8, Secret* out) {
  out->wipe();
  QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  auto chars = text.toUcs4();  // QList in Qt 6, QVector in Qt 5
  // Both copies are this function's alone (not shared), so their buffers can be wiped in place.
  sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
  bool ok = true;
  for (char32_t c : chars) {
    const char byte = Win1252FromUnicode(c);
    if ((byte == '?' && c != U'?') || !out->append(byte)) {
      ok = false;
      break;
    }
  }
  sodium_memzero(chars.data(), size_t(chars.size()) * sizeof(uint));
  if (!ok) out->wipe();
  return ok;
}

PasswordRead ReadPassword(int inFd, int cancelFd, std::FILE* err, const char* prompt,
                          Secret* password) {
  Secret typed;
  const PasswordRead how = ReadTyped(inFd, cancelFd, err, prompt, &typed);
  if (how != PasswordRead::kRead) {
    password->wipe();
    return how;
  }
  return PasswordFromUtf8(typed.view(), password) ? PasswordRead::kRead : PasswordRead::kNotWin1252;
}

int SetPasswordCommand(int inFd, std::FILE* err, StoredPassword& store) {
  const CancelSignals cancel;
  const char* first = "New password for the external PC window: ";
  const auto failed = [err](PasswordRead how) {
    if (how != PasswordRead::kInterrupted) return Refuse(err, PasswordReadText(how));
    Refuse(err, "interrupted");
    return kExitInterrupted;
  };
  Secret typed;
  PasswordRead how = ReadTyped(inFd, cancel.fd(), err, first, &typed);
  if (how != PasswordRead::kRead) return failed(how);
  if (IsTerminal(inFd)) {
    Secret again;
    how = ReadTyped(inFd, cancel.fd(), err, "The same password again: ", &again);
    if (how != PasswordRead::kRead) return failed(how);
    if (typed.view() != again.view()) return Refuse(err, "the two passwords differ");
  }
  if (typed.empty()) return Refuse(err, "an empty password is not allowed");
  Secret password;
  if (!PasswordFromUtf8(typed.view(), &password)) return failed(PasswordRead::kNotWin1252);
  typed.wipe();
  const Status s = store.set(password.view());
  if (!s.ok()) return Refuse(err, s.message().c_str());
  std::fprintf(err, "vu1tool: password stored (as a salted hash) in %s\n",
               store.fileName().toLocal8Bit().constData());
  std::fflush(err);
  return 0;
}

}  // namespace vu1::host
