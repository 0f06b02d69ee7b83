#include "host/logbook_file.h"

#include <QFile>
#include <QLockFile>
#include <QString>

#include "platform/native_file.h"
#include "platform/operator_path.h"
#include "platform/win1252.h"

namespace vu1::host {

namespace {

// How long an append waits for another program's append; one takes milliseconds, so this is
// only reached when a lock is held by a program that hangs.
constexpr int kLockWaitMs = 10000;
// A lock older than this whose program cannot be checked (another laptop) is taken over.
constexpr int kStaleLockMs = 30000;
constexpr qint64 kReadChunk = 65536;

QString Native(const std::filesystem::path& p) { return QString::fromStdU16String(p.u16string()); }

std::string Shown(const std::filesystem::path& p) { return OperatorPath(p).display(); }

// True when the logbook ends inside a line: an append cut short (a full disk, a pulled network
// share) left a torn line without its line break. Missing or empty counts as a whole line.
bool EndsInsideALine(const std::filesystem::path& file) {
  Status status = Status::Ok();
  const int fd = OpenNativeFile(file, OpenHow::kReadFixed, &status);
  if (fd < 0) return false;
  QFile in;
  if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    return false;
  }
  char last = '\n';
  return in.size() > 0 && in.seek(in.size() - 1) && in.getChar(&last) && last != '\n';
}

}  // namespace

Status DiskLogbookFile::append(std::string_view line) {
  QLockFile lock(Native(file_) + QStringLiteral(".lock"));
  lock.setStaleLockTime(kStaleLockMs);
  if (!lock.tryLock(kLockWaitMs)) {
    return Status::Error(Status::Kind::kBusy,
                         "cannot lock the logbook " + Shown(file_) +
                             (lock.error() == QLockFile::LockFailedError
                                  ? std::string(": another program holds it")
                                  : std::string(": the lock file cannot be created")));
  }
  // A torn line left by an append cut short gets its line break first, so it stays one damaged
  // line the reader skips instead of swallowing this one. Nothing written is rewritten.
  std::string whole;
  if (EndsInsideALine(file_)) {
    whole.reserve(line.size() + 1);
    whole.append(1, '\n').append(line);
    line = whole;
  }
  Status status = Status::Ok();
  const int fd = OpenNativeFile(file_, OpenHow::kAppendFixed, &status);
  if (fd < 0) return status;
  QFile out;
  // Unbuffered: the line goes to the system in one write, never split by a buffer.
  if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    return Status::Error(Status::Kind::kIo, "cannot open the logbook " + Shown(file_));
  }
  if (out.write(line.data(), qint64(line.size())) != qint64(line.size())) {
    return Status::Error(Status::Kind::kIo, "cannot write the logbook " + Shown(file_) + ": " +
                                                Utf8ToWin1252(out.errorString().toStdString()));
  }
  return SyncNativeFile(fd);
}

Status DiskLogbookFile::read(const std::function<bool(std::string_view chunk)>& chunk) {
  Status status = Status::Ok();
  const int fd = OpenNativeFile(file_, OpenHow::kReadFixed, &status);
  if (fd < 0) return status.kind() == Status::Kind::kNotFound ? Status::Ok() : status;
  QFile in;
  if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    return Status::Error(Status::Kind::kIo, "cannot open the logbook " + Shown(file_));
  }
  QByteArray buffer;
  while (true) {
    buffer = in.read(kReadChunk);
    if (buffer.isEmpty()) break;
    if (!chunk(std::string_view(buffer.constData(), size_t(buffer.size())))) break;
  }
  if (in.error() != QFileDevice::NoError) {
    return Status::Error(Status::Kind::kIo, "cannot read the logbook " + Shown(file_) + ": " +
                                                Utf8ToWin1252(in.errorString().toStdString()));
  }
  return Status::Ok();
}

}  // namespace vu1::host
