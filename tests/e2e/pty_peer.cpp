/*
 * Runs the master side of a pseudo-terminal for tests: the constructor makes it raw and
 * non-blocking, and a read notifier calls onReadable, which logs every byte and answers scripted
 * requests through send; hangUp closes both ends and ends all reading and writing.
 */
#include "e2e/pty_peer.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vu1::gui::test {

PtyPeer::PtyPeer() {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    // Both set to -1 so ok() is false and send, onReadable and hangUp do nothing.
    master_ = slave_ = -1;
    return;
  }
  path_ = QString::fromLocal8Bit(name);
  // Raw: no echo, no line editing, no CR/LF translation; every byte passes as it is.
  termios raw{};
  ::tcgetattr(master_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master_, TCSANOW, &raw);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
}

PtyPeer::~PtyPeer() { hangUp(); }

void PtyPeer::answer(const QByteArray& request, const QByteArray& reply) {
  answers_.emplace_back(request, reply);
}

void PtyPeer::send(const QByteArray& bytes) {
  qsizetype sent = 0;
  // Retries on EINTR or EAGAIN, stops on any other error or once hung up.
  while (master_ >= 0 && sent < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + sent, size_t(bytes.size() - sent));
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      break;
    }
  }
}

void PtyPeer::hangUp() {
  notifier_.reset();
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}

void PtyPeer::onReadable() {
  char buffer[4096];
  while (master_ >= 0) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    received_.append(buffer, qsizetype(n));
    pending_.append(buffer, qsizetype(n));
  }
  // Answer the requests in the order they arrived.
  for (;;) {
    qsizetype first = -1;
    const std::pair<QByteArray, QByteArray>* rule = nullptr;
    for (const auto& candidate : answers_) {
      const qsizetype at = pending_.indexOf(candidate.first);
      if (at >= 0 && (first < 0 || at < first)) {
        first = at;
        rule = &candidate;
      }
    }
    if (!rule) break;
    pending_.remove(0, first + rule->first.size());
    send(rule->second);
  }
}

}  // namespace vu1::gui::test
