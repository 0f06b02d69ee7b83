#include "host/set_password.h"

#include <termios.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <csignal>

#include "platform/win1252.h"

namespace vu1::host {

namespace {

// The terminal's settings while echo is off, so a signal that ends the program can give the
// operator the terminal back as it was.
int echoFd = -1;
termios echoSaved{};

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
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(number, RestoreEchoAndDie);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (echoFd < 0) return;
    ::tcsetattr(echoFd, TCSAFLUSH, &echoSaved);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(number, SIG_DFL);
    echoFd = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
};

// One line from fd without its end; empty when nothing at all could be read.
std::optional<std::string> ReadLine(int fd) {
  std::string line;
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!any) return std::nullopt;
  return line;
}

std::optional<std::string> Ask(int fd, std::FILE* err, const char* prompt) {
  std::fputs(prompt, err);
  std::fflush(err);
  const EchoOff quiet(fd);
  return ReadLine(fd);
}

int Refuse(std::FILE* err, const char* why) {
  std::fprintf(err, "vu1tool: %s; the password is unchanged\n", why);
  std::fflush(err);
  return 1;
}

}  // namespace

std::optional<std::string> ReadPassword(int inFd, std::FILE* err, const char* prompt) {
  const std::optional<std::string> typed = ::isatty(inFd) ? Ask(inFd, err, prompt) : ReadLine(inFd);
  if (!typed) return std::nullopt;
  return PasswordFromUtf8(*typed);
}

std::optional<std::string> PasswordFromUtf8(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  std::string out;
  for (char32_t c : text.toUcs4()) {
    const char byte = Win1252FromUnicode(c);
    if (byte == '?' && c != U'?') return std::nullopt;
    out += byte;
  }
  return out;
}

int SetPasswordCommand(int inFd, std::FILE* err, StoredPassword& store) {
  std::optional<std::string> typed;
  if (::isatty(inFd)) {
    typed = Ask(inFd, err, "New password for the external PC window: ");
    if (!typed) return Refuse(err, "no password read");
    const std::optional<std::string> again = Ask(inFd, err, "The same password again: ");
    if (typed != again) return Refuse(err, "the two passwords differ");
  } else {
    typed = ReadLine(inFd);
    if (!typed) return Refuse(err, "no password read");
  }
  if (typed->empty()) return Refuse(err, "an empty password is not allowed");
  const std::optional<std::string> password = PasswordFromUtf8(*typed);
  if (!password) return Refuse(err, "the password holds characters outside Windows-1252");
  const Status s = store.set(*password);
  if (!s.ok()) return Refuse(err, s.message().c_str());
  std::fprintf(err, "vu1tool: password stored (as a salted hash) in %s\n",
               store.fileName().toLocal8Bit().constData());
  std::fflush(err);
  return 0;
}

}  // namespace vu1::host
