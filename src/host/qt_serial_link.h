#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <string>
#include <string_view>

#include "host/port_map.h"
#include "host/tcp_line.h"
#include "platform/serial_port.h"

namespace vu1::host {

// Why an open failed, as the core's Status: kNotFound (no such device), kBusy (in use by another
// program), kNoPermission (access denied; with the hint about the dialout group) or kIo.
// QSerialPort reports PermissionError both for a port locked by another program and for access
// denied, so accessDenied (the device cannot be read and written by this user) tells them apart.
Status OpenFailure(int n, const QString& device, QSerialPort::SerialPortError error,
                   const QString& errorString, bool accessDenied);

// True when this user may not read and write the device (Unix: access(2) fails with EACCES).
bool DeviceAccessDenied(const QString& device);

// The tool's one serial port: the port number is resolved through a PortMap, the line is 9600
// baud, 8N1, no flow control. A device path is opened with QSerialPort; a network line
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT") is reached through a TcpLine, under the same
// contract as below, so that the core never knows which. Lives on the event thread.
//
// Opening discards what waited in the device before (an answer to an earlier run, a
// half-read print job): those bytes belong to no exchange of this tool.
//
// Received bytes: every readyRead is read completely and emitted as one received() chunk, which
// the shell hands to ReceiveChunk. While the shell holds too much, the bytes stay in the port:
// its buffer takes kPortBufferBytes, then QSerialPort stops reading and the system's driver (and,
// where the line has it, its flow control) keeps the rest; over the network, TCP's flow control
// holds the serial device server. A port lost while open (read, write,
// resource or unknown error: unplugged adapter, far end hung up) is closed at once and reported
// once by lost(); the errors that QSerialPort keeps raising for a dead device are ignored, so
// nothing spins.
class QtSerialLink : public QObject, public SerialPort {
  Q_OBJECT

 public:
  explicit QtSerialLink(PortMap map, QObject* parent = nullptr);
  ~QtSerialLink() override;

  Status selectPort(int n) override;
  int selectedPort() const override { return selected_; }
  Status open() override;
  void close() override;
  bool isOpen() const override;
  // Queues bytes for sending; flush() sends them. Fails with kNotOpen when no port is open.
  Status write(std::string_view bytes) override;
  // Drops what waits in the driver and in QSerialPort's buffer (over the network: what the
  // socket has read).
  void discardInput() override;
  // The device path behind COM n (Windows-1252), for the port menu; empty when there is none.
  std::string deviceName(int n) const override;

  // Sends everything written so far, at once. The shell calls it after each input, so the
  // writes of one handler leave as one uninterrupted sequence.
  void flush();
  // Sends everything written so far and waits (at most timeoutMs for each step) until it has left,
  // so that the port can be closed without losing it. vu1ctl calls it before it ends.
  void drain(int timeoutMs);

  // On a network line, how much longer an answer takes than on a cable (RoundTrip).
  int answerAllowanceMs() const override;

  // background true: open() of a network line starts connecting and answers kPending at once;
  // openEnded() tells the outcome. false (the default): open() waits for the connection (at
  // most TcpLine::kConnectTimeoutMs) without running the event loop.
  void setOpenInBackground(bool background) { background_ = background; }
  // Counts the openings started in the background and the closes: an openEnded() whose count is
  // no longer openings() belongs to an attempt given up since.
  quint64 openings() const { return openings_; }

  const PortMap& portMap() const { return map_; }
  // Resolves port numbers through map from now on. An open port stays open as it is; the next
  // selectPort looks its number up in map.
  void setPortMap(PortMap map) { map_ = std::move(map); }

  // What the port reads ahead of the tool, at most, while received bytes are held.
  static constexpr qint64 kPortBufferBytes = qint64(64) << 10;
  // hold true: received bytes stay in the port, no received() is emitted. hold false: what the
  // port kept is emitted at once, then reading goes on. The shell calls it (holdInput).
  void holdInput(bool hold);

 signals:
  // The opening open() answered kPending for has ended: ok (the port is open) or why not.
  void openEnded(const vu1::Status& status);
  // Bytes received, in line order.
  void received(const QByteArray& chunk);
  // The open port was lost and has been closed; reason is readable ("COM 1 (/dev/ttyUSB0):
  // ...").
  void lost(const QString& reason);
  // A line for the log about the open port (a setting a serial device server refused).
  void noted(const QString& line);

 private:
  void onReadyRead();
  void onError(QSerialPort::SerialPortError error);
  QString portLabel() const;

  PortMap map_;
  QSerialPort* port_;  // child of this
  TcpLine* tcp_;       // child of this
  int selected_ = 0;
  QString device_;             // resolved by selectPort
  bool network_ = false;       // device_ is a network line, reached through tcp_
  bool handlingLoss_ = false;  // close() inside the loss handler reports errors of its own
  bool held_ = false;          // received bytes stay in the port (holdInput)
  bool background_ = false;    // a network line is connected without waiting (openEnded)
  quint64 openings_ = 0;
};

}  // namespace vu1::host
