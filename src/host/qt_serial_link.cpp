/*
 * Implements the core's serial link. selectPort resolves a port number through the PortMap to a
 * device, and open() reaches that device either as a QSerialPort at 9600 baud 8N1 or, for a
 * network line, through the TcpLine, whose signals are forwarded as this link's own. selectPort
 * has to come first, and it is refused while a port is open or a background connection is still
 * being made. Incoming bytes leave as received() chunks unless holdInput has stopped them. A lost
 * cable port is closed and reported by lost(). OpenFailure and DeviceAccessDenied turn a failed
 * open into a Status the operator can act on.
 */
#include "host/qt_serial_link.h"

#include "host/platform_shell.h"
#include "host/qt_text.h"

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#endif

namespace vu1::host {

namespace {

// These are the errors that mean the port is gone rather than that one call was refused; onError
// closes the port for these alone.
bool IsLoss(QSerialPort::SerialPortError error) {
  return error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
         error == QSerialPort::ResourceError || error == QSerialPort::UnknownError;
}

}  // namespace

bool DeviceAccessDenied(const QString& device) {
#ifdef Q_OS_UNIX
  // access(2) checks this user's rights on the path. Only EACCES counts as denied, so a device
  // that does not exist is not reported as a permission problem.
  const QByteArray path = device.toLocal8Bit();
  return ::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
  Q_UNUSED(device);
  return false;  // Windows reports a port in use as "access denied"
#endif
}

Status OpenFailure(int n, const QString& device, QSerialPort::SerialPortError error,
                   const QString& errorString, bool accessDenied) {
  // Every message starts with the port, e.g. n 4 and /dev/ttyUSB1 give "COM 4 (/dev/ttyUSB1): ".
  const std::string where = "COM " + std::to_string(n) + " (" + ToWin1252(device) + "): ";
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return Status::Error(Status::Kind::kNotFound, where + "no such port");
    case QSerialPort::PermissionError:
      if (accessDenied) {
        return Status::Error(Status::Kind::kNoPermission,
                             where +
                                 "no permission to open it; the user must be in the "
                                 "'dialout' group (log in again after joining it)");
      }
      return Status::Error(Status::Kind::kBusy, where + "in use by another program");
    case QSerialPort::OpenError:
      return Status::Error(Status::Kind::kBusy, where + "already open");
    default:
      return Status::Error(Status::Kind::kIo, where + ToWin1252(errorString));
  }
}

// Both lines are children of this object. The TcpLine's signals are connected straight to this
// link's signals, so the shell listens to one object whichever kind of line is in use.
QtSerialLink::QtSerialLink(PortMap map, QObject* parent)
    : QObject(parent), map_(std::move(map)), port_(new QSerialPort(this)), tcp_(new TcpLine(this)) {
  // Unlimited by default: a port whose bytes are held would read the line into memory without end.
  port_->setReadBufferSize(kPortBufferBytes);
  tcp_->setReadAhead(kPortBufferBytes);
  connect(port_, &QSerialPort::readyRead, this, &QtSerialLink::onReadyRead);
  connect(port_, &QSerialPort::errorOccurred, this, &QtSerialLink::onError);
  connect(tcp_, &TcpLine::received, this, &QtSerialLink::received);
  connect(tcp_, &TcpLine::lost, this, &QtSerialLink::lost);
  connect(tcp_, &TcpLine::noted, this, &QtSerialLink::noted);
  connect(tcp_, &TcpLine::opened, this, &QtSerialLink::openEnded);
}

QtSerialLink::~QtSerialLink() {
  // Closing emits errorOccurred(NoError) at least; nobody should hear it any more.
  port_->disconnect(this);
  port_->close();
}

Status QtSerialLink::selectPort(int n) {
  // A network connection still being made in the background blocks a new selection just as an open
  // port does.
  if (isOpen() || tcp_->isOpening()) {
    return Status::Error(Status::Kind::kBusy,
                         "COM " + std::to_string(n) + ": another port is open, close it first");
  }
  const QString device = map_.device(n);
  // A failed selection changes nothing, so selectedPort keeps its earlier value, which is 0 before
  // any success.
  if (device.isEmpty()) {
    return Status::Error(Status::Kind::kNotFound, "COM " + std::to_string(n) + ": no such port");
  }
  selected_ = n;
  device_ = device;
  network_ = IsNetworkDevice(device);
  return Status::Ok();
}

Status QtSerialLink::open() {
  // device_ stays empty until a selectPort has succeeded.
  if (device_.isEmpty()) {
    return Status::Error(Status::Kind::kNotFound,
                         "COM " + std::to_string(selected_) + ": no such port");
  }
  // Opening twice is answered as Qt's OpenError would be, that is kBusy "already open".
  if (isOpen()) return OpenFailure(selected_, device_, QSerialPort::OpenError, {}, false);
  if (network_) {
    QString why;
    const std::optional<NetworkAddress> address = ParseNetworkAddress(device_, &why);
    if (!address) return Status::Error(Status::Kind::kInvalid, ToWin1252(portLabel() + ": " + why));
    // Without background, tcp_->open waits for the connection, and its Status is the answer.
    if (!background_) return tcp_->open(*address, portLabel());
    // The count marks this attempt, so an openEnded that arrives after a close no longer matches
    // openings().
    ++openings_;
    tcp_->startOpen(*address, portLabel());
    return Status::Error(Status::Kind::kPending, ToWin1252(portLabel() + ": connecting"));
  }
  port_->setPortName(device_);
  port_->setBaudRate(QSerialPort::Baud9600);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  // The input is discarded right after a successful open, so nothing the device held from before
  // reaches the tool.
  if (port_->open(QIODevice::ReadWrite)) {
    discardInput();
    return Status::Ok();
  }
  const QSerialPort::SerialPortError error = port_->error();
  const Status failure =
      OpenFailure(selected_, device_, error, port_->errorString(),
                  error == QSerialPort::PermissionError && DeviceAccessDenied(device_));
  // clearError puts the port back at NoError before the next open.
  port_->clearError();
  return failure;
}

void QtSerialLink::close() {
  // Closing a connection that is still being made also advances the count, which marks its later
  // outcome as stale.
  if (tcp_->isOpening()) ++openings_;
  tcp_->close();
  if (port_->isOpen()) port_->close();
}

bool QtSerialLink::isOpen() const { return port_->isOpen() || tcp_->isOpen(); }

Status QtSerialLink::write(std::string_view bytes) {
  if (network_) return tcp_->write(bytes);
  if (!port_->isOpen()) {
    return Status::Error(Status::Kind::kNotOpen, "no COM port open, nothing sent");
  }
  const qint64 n = port_->write(bytes.data(), qint64(bytes.size()));
  // A short write counts as a failure and carries the port's error text.
  if (n != qint64(bytes.size())) {
    return Status::Error(Status::Kind::kIo, ToWin1252(portLabel() + ": " + port_->errorString()));
  }
  return Status::Ok();
}

void QtSerialLink::discardInput() {
  tcp_->discardInput();
  if (port_->isOpen()) DiscardReceived(*port_);
}

std::string QtSerialLink::deviceName(int n) const { return ToWin1252(map_.device(n)); }

int QtSerialLink::answerAllowanceMs() const {
  // The answer is 0 for a cable, and also while the network line is not open.
  return network_ && tcp_->isOpen() ? int(tcp_->roundTrip().allowanceMs()) : 0;
}

void QtSerialLink::flush() {
  tcp_->flush();
  if (port_->isOpen() && port_->bytesToWrite() > 0) port_->flush();
}

void QtSerialLink::drain(int timeoutMs) {
  tcp_->drain(timeoutMs);
  // The wait loops because each waitForBytesWritten can return after only part of the data has
  // left. A timeout gives up with bytes still queued.
  while (port_->isOpen() && port_->bytesToWrite() > 0) {
    if (!port_->waitForBytesWritten(timeoutMs)) return;
  }
}

QString QtSerialLink::portLabel() const {
  // For example, selected_ 3 and device_ /dev/ttyUSB0 give "COM 3 (/dev/ttyUSB0)".
  return QStringLiteral("COM %1 (%2)").arg(selected_).arg(device_);
}

void QtSerialLink::holdInput(bool hold) {
  held_ = hold;
  tcp_->holdInput(hold);
  // The port announced its bytes while they were held; it will not announce them again.
  if (!hold) onReadyRead();
}

void QtSerialLink::onReadyRead() {
  // Reading would re-enable the notifier that QSerialPort stopped with its buffer full.
  if (held_ || !port_->isOpen()) return;
  // readAll takes everything buffered so far, so one readyRead yields one chunk; an empty read
  // emits nothing.
  const QByteArray chunk = port_->readAll();
  if (!chunk.isEmpty()) emit received(chunk);
}

void QtSerialLink::onError(QSerialPort::SerialPortError error) {
  // A dead device keeps the read notifier firing, and every firing raises the error again; once
  // the port is closed no notifier is left, so only the first one gets here.
  if (handlingLoss_ || !IsLoss(error) || !port_->isOpen()) return;
  // The flag stays set across close(), because closing raises errorOccurred again and would
  // otherwise come back in here.
  handlingLoss_ = true;
  const QString reason = portLabel() + QStringLiteral(": ") + port_->errorString();
  port_->close();
  port_->clearError();
  handlingLoss_ = false;
  // lost is emitted last, once the port is closed and the flag is cleared; the reason was taken
  // while the port still held the error.
  emit lost(reason);
}

}  // namespace vu1::host
