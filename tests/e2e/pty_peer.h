#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace vu1::gui::test {

// The far end of a serial line for tests: a pseudo-terminal whose slave the tool opens like any
// serial device, while the test reads and writes the master in raw mode. Reading is driven by
// the event loop, so the test waits with Eventually() or QSignalSpy. Scripted answers reply to a
// request as soon as it has arrived.
class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // False when no pseudo-terminal could be made (the reason is in error()).
  bool ok() const { return master_ >= 0; }
  const QString& error() const { return error_; }
  // The device the tool opens, e.g. /dev/pts/5.
  const QString& devicePath() const { return path_; }

  // Everything the tool has written so far, in order.
  const QByteArray& received() const { return received_; }
  // Returns what has been received and forgets it.
  QByteArray take() { return std::exchange(received_, {}); }
  // Reads what has arrived by now, without the event loop (to see what the tool has really sent,
  // not just queued).
  void poll() { onReadable(); }
  // Whenever request has arrived (after the previous match), reply is sent.
  void answer(const QByteArray& request, const QByteArray& reply);
  // Sends bytes to the tool now.
  void send(const QByteArray& bytes);
  // Closes the far end for good, as an unplugged adapter or a hung-up unit does.
  void hangUp();

 private:
  void onReadable();

  int master_ = -1;
  int slave_ = -1;  // held open so the line stays up while the tool is not attached
  QString path_;
  QString error_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QByteArray received_;
  QByteArray pending_;  // received but not yet matched by an answer
  std::vector<std::pair<QByteArray, QByteArray>> answers_;
};

}  // namespace vu1::gui::test
