#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <optional>
#include <string_view>

#include "host/network_address.h"
#include "platform/round_trip.h"
#include "platform/status.h"
#include "platform/telnet_com_port.h"

namespace vu1::host {

// The unit's serial line reached over TCP through a serial device server: raw (every byte is a
// byte of the line) or RFC 2217 (Telnet: the line's bytes escaped, the server set to 9600 baud,
// 8 data bits, no parity, 1 stop bit, no flow control). QtSerialLink drives it for a port whose
// device is a network line and keeps its contract: received() chunks of line bytes only (no
// Telnet byte reaches them), lost() once, holdInput, drain, discardInput. Lives on the event
// thread.
//
// It keeps the line's round trip (roundTrip()): first the time the connection took to be made,
// then the time from a write to the first line bytes after it, when the line was quiet before
// the write (bytes already coming would end it early). An answer later than
// kLongestAnswerSampleMs is not timed: it did not answer that write.
class TcpLine : public QObject {
  Q_OBJECT

 public:
  // The bound on making a connection, while the window waits. On the firm's network or VPN a
  // serial device server accepts within a fraction of a second; a lost first SYN is sent again
  // after 1 s and once more 2 s later (the system's retransmission time-out, doubled), so 4 s
  // see a connection through two losses and no further.
  static constexpr int kConnectTimeoutMs = 4000;
  static constexpr int kLongestAnswerSampleMs = 3000;

  explicit TcpLine(QObject* parent = nullptr);
  ~TcpLine() override;

  // Connects to address within timeoutMs, waiting without running the event loop (so no input
  // of the tool runs meanwhile; a host name is looked up by the system's resolver first, under
  // its own time-out). label names the port in messages ("COM 5 (tcp://host:4001)"). Fails with
  // kNotFound (the host name is unknown), kBusy (already open) or kIo (refused, unreachable, no
  // answer in time), the message giving the system's reason.
  Status open(const NetworkAddress& address, const QString& label,
              int timeoutMs = kConnectTimeoutMs);
  // The same without waiting: starts connecting and returns at once (the host name looked up in
  // the background); opened() tells the outcome, within timeoutMs, unless close() abandons the
  // attempt first.
  void startOpen(const NetworkAddress& address, const QString& label,
                 int timeoutMs = kConnectTimeoutMs);
  // Closes the connection at once, or abandons the attempt to make one; what was not sent yet
  // is dropped. Harmless when closed.
  void close();
  bool isOpen() const { return open_; }
  bool isOpening() const { return opening_; }
  const RoundTrip& roundTrip() const { return roundTrip_; }
  // Queues line bytes for sending (escaped for Telnet); flush() sends them.
  Status write(std::string_view bytes);
  // Drops the line bytes that arrived and were not handed on yet; Telnet commands among them
  // are still answered.
  void discardInput();
  void flush();
  // Sends everything written so far and waits (at most timeoutMs for each step) until it has left.
  void drain(int timeoutMs);
  // hold true: received bytes stay in the socket (it reads ahead at most readAheadBytes, then
  // TCP's flow control holds the server); hold false: what it kept is handed on at once.
  void holdInput(bool hold);
  void setReadAhead(qint64 readAheadBytes) { socket_->setReadBufferSize(readAheadBytes); }

 signals:
  // The attempt startOpen() began has ended: ok (the line is open) or why not, as open() says.
  void opened(const vu1::Status& status);
  // Line bytes received, in line order.
  void received(const QByteArray& chunk);
  // The connection was lost and has been closed; reason is readable ("COM 5 (tcp://...): ...").
  void lost(const QString& reason);
  // A line for the log: what the serial device server refused.
  void noted(const QString& line);

 private:
  // The connection is made: the line is set up and open.
  void established(NetworkAddress::Protocol protocol);
  // The failure of a connection that was not made, as open() reports it.
  Status connectFailure(int timeoutMs) const;
  void onConnected();
  void failOpening(const Status& why);
  void onReadyRead();
  void onLoss();
  // The line bytes of what the socket holds, timing the answer a write waits for.
  QByteArray takeAvailable();
  // The line bytes of what the socket holds; Telnet commands among them are answered.
  QByteArray takeLineBytes();

  QTcpSocket* socket_;  // child of this
  std::optional<telnet::ComPortClient> telnet_;
  QString label_;
  bool open_ = false;
  bool held_ = false;
  // startOpen()'s attempt: its protocol, its time-out and its bound.
  bool opening_ = false;
  NetworkAddress::Protocol protocol_ = NetworkAddress::Protocol::kRaw;
  int openTimeoutMs_ = kConnectTimeoutMs;
  QTimer giveUp_;
  RoundTrip roundTrip_;
  QElapsedTimer connecting_;    // since the socket began to connect (after the name lookup)
  QElapsedTimer answer_;        // since the write whose answer is timed; invalid when none is
  QElapsedTimer lastReceived_;  // since line bytes last arrived
};

}  // namespace vu1::host
