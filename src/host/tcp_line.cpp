#include "host/tcp_line.h"

#include "host/qt_text.h"

namespace vu1::host {

TcpLine::TcpLine(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
  giveUp_.setSingleShot(true);
  connect(&giveUp_, &QTimer::timeout, this, [this] {
    failOpening(Status::Error(
        Status::Kind::kIo,
        ToWin1252(label_ +
                  QStringLiteral(": no connection within %1 s").arg(openTimeoutMs_ / 1000.0))));
  });
  connect(socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
    if (state == QAbstractSocket::ConnectingState) connecting_.start();
  });
  connect(socket_, &QTcpSocket::connected, this, &TcpLine::onConnected);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpLine::onReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &TcpLine::onLoss);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (opening_) {
      failOpening(connectFailure(openTimeoutMs_));
      return;
    }
    // A wait that timed out (drain) or an operation to be tried again leaves the connection up.
    if (error == QAbstractSocket::SocketTimeoutError || error == QAbstractSocket::TemporaryError ||
        error == QAbstractSocket::UnfinishedSocketOperationError) {
      return;
    }
    onLoss();
  });
}

TcpLine::~TcpLine() {
  socket_->disconnect(this);
  socket_->abort();
}

Status TcpLine::open(const NetworkAddress& address, const QString& label, int timeoutMs) {
  if (open_) return Status::Error(Status::Kind::kBusy, ToWin1252(label) + ": already open");
  close();
  label_ = label;
  socket_->connectToHost(address.host, address.port);
  if (!socket_->waitForConnected(timeoutMs)) {
    const Status failure = connectFailure(timeoutMs);
    socket_->abort();
    return failure;
  }
  established(address.protocol);
  return Status::Ok();
}

void TcpLine::startOpen(const NetworkAddress& address, const QString& label, int timeoutMs) {
  close();
  label_ = label;
  protocol_ = address.protocol;
  openTimeoutMs_ = timeoutMs;
  opening_ = true;
  giveUp_.start(timeoutMs);
  socket_->connectToHost(address.host, address.port);
}

Status TcpLine::connectFailure(int timeoutMs) const {
  const QAbstractSocket::SocketError error = socket_->error();
  const QString why = error == QAbstractSocket::SocketTimeoutError
                          ? QStringLiteral("no connection within %1 s").arg(timeoutMs / 1000.0)
                          : socket_->errorString();
  return Status::Error(
      error == QAbstractSocket::HostNotFoundError ? Status::Kind::kNotFound : Status::Kind::kIo,
      ToWin1252(label_ + QStringLiteral(": ") + why));
}

void TcpLine::established(NetworkAddress::Protocol protocol) {
  open_ = true;
  roundTrip_.reset();
  if (connecting_.isValid() && connecting_.elapsed() <= kLongestAnswerSampleMs) {
    roundTrip_.connected(connecting_.elapsed());
  }
  answer_.invalidate();
  lastReceived_.invalidate();
  // The unit's frames are a few bytes, each waiting for an answer: none may wait for more.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  if (protocol == NetworkAddress::Protocol::kRfc2217) {
    telnet_.emplace();
    const std::string start = telnet_->start();
    socket_->write(start.data(), qint64(start.size()));
    socket_->flush();
  }
  // Bytes that came with the connection belong to no exchange of this tool.
  discardInput();
}

void TcpLine::onConnected() {
  if (!opening_) return;  // open() waits for the connection itself
  opening_ = false;
  giveUp_.stop();
  established(protocol_);
  emit opened(Status::Ok());
}

void TcpLine::failOpening(const Status& why) {
  if (!opening_) return;
  opening_ = false;
  giveUp_.stop();
  socket_->abort();
  emit opened(why);
}

void TcpLine::close() {
  open_ = false;
  opening_ = false;
  giveUp_.stop();
  connecting_.invalidate();
  telnet_.reset();
  socket_->abort();
}

Status TcpLine::write(std::string_view bytes) {
  if (!open_) return Status::Error(Status::Kind::kNotOpen, "no COM port open, nothing sent");
  // The write's answer is timed when the line was quiet before it.
  if (!answer_.isValid() &&
      (!lastReceived_.isValid() || lastReceived_.elapsed() >= roundTrip_.smoothedMs())) {
    answer_.start();
  }
  const std::string escaped = telnet_ ? telnet::EscapeData(bytes) : std::string(bytes);
  if (socket_->write(escaped.data(), qint64(escaped.size())) != qint64(escaped.size())) {
    return Status::Error(Status::Kind::kIo, ToWin1252(label_ + ": " + socket_->errorString()));
  }
  return Status::Ok();
}

void TcpLine::discardInput() {
  if (open_) takeAvailable();
}

void TcpLine::flush() {
  if (open_ && socket_->bytesToWrite() > 0) socket_->flush();
}

void TcpLine::drain(int timeoutMs) {
  while (open_ && socket_->bytesToWrite() > 0) {
    if (!socket_->waitForBytesWritten(timeoutMs)) return;
  }
}

void TcpLine::holdInput(bool hold) {
  held_ = hold;
  // The socket announced its bytes while they were held; it will not announce them again.
  if (!hold) onReadyRead();
}

QByteArray TcpLine::takeAvailable() {
  QByteArray data = takeLineBytes();
  if (data.isEmpty()) return data;
  if (answer_.isValid() && answer_.elapsed() <= kLongestAnswerSampleMs) {
    roundTrip_.sample(answer_.elapsed());
  }
  answer_.invalidate();
  lastReceived_.start();
  return data;
}

QByteArray TcpLine::takeLineBytes() {
  const QByteArray bytes = socket_->readAll();
  if (!telnet_ || bytes.isEmpty()) return bytes;
  const telnet::TelnetInput in =
      telnet_->receive(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!in.reply.empty()) {
    socket_->write(in.reply.data(), qint64(in.reply.size()));
    socket_->flush();
  }
  for (const std::string& note : in.notes) {
    emit noted(label_ + QStringLiteral(": ") + QString::fromStdString(note));
  }
  return QByteArray(in.data.data(), qsizetype(in.data.size()));
}

void TcpLine::onReadyRead() {
  // Reading would let the socket read on beyond its bound while the bytes are held.
  if (held_ || !open_) return;
  const QByteArray chunk = takeAvailable();
  if (!chunk.isEmpty()) emit received(chunk);
}

void TcpLine::onLoss() {
  // Both disconnected() and errorOccurred() announce a lost connection; the first one closes it.
  if (!open_) return;
  // What arrived before the connection ended is the line's last bytes.
  if (!held_) onReadyRead();
  if (!open_) return;  // the tool closed the port while it handled them
  const QString reason = label_ + QStringLiteral(": ") + socket_->errorString();
  close();
  emit lost(reason);
}

}  // namespace vu1::host
