#include "host/password_store.h"

#include <sodium.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <string>

#include "host/qt_text.h"

namespace vu1::host {

namespace {

const QString kHashKey = QStringLiteral("extpc/passwordHash");

// The hash of the default password, made once with crypto_pwhash_str at the interactive limits.
constexpr const char kDefaultHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$m2S3NQXuy/rIbo5/nnh+eA$"
    "ffhCWkaIbforWV3oWTP4ay61IpDpnXp6L3a5OaD0ekg";

Status Broken(const QString& path, const QString& what) {
  return Status::Error(Status::Kind::kIo, (path + QStringLiteral(": ") + what).toStdString());
}

// Creates the settings file empty with mode 0600 when nothing is there yet, so that Qt, which
// keeps the mode of a file it replaces, never writes the hash into a file others may read; an
// existing file is narrowed to 0600.
Status OwnerOnly(const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return Broken(path, QStringLiteral("cannot create its folder"));
  }
#ifdef _WIN32
  // A file below the user's profile (QSettings' place for it) inherits the profile's access list,
  // which admits this user and the administrators only; nothing to narrow here.
  return Status::Ok();
#else
  const QByteArray local = QFile::encodeName(path);
  const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    ::close(fd);
    return Status::Ok();
  }
  if (errno != EEXIST) return Broken(path, QString::fromLocal8Bit(std::strerror(errno)));
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
    return Broken(path, QStringLiteral("cannot make it private (mode 0600)"));
  }
  return Status::Ok();
#endif
}

#ifdef _WIN32
// Windows reports a path through a file ("VU1\\vu1tool.ini" where VU1 is a file) as absent
// (ERROR_PATH_NOT_FOUND, ENOENT); the nearest folder on the way that exists tells the two apart:
// true when it is no folder.
bool FileOnTheWay(const QString& path) {
  QString folder = QFileInfo(path).absolutePath();
  for (;;) {
    const QFileInfo on(folder);
    if (on.exists()) return !on.isDir();
    const QString up = on.absolutePath();
    if (up == folder) return false;
    folder = up;
  }
}
#endif

}  // namespace

StoredPassword::StoredPassword(const QString& path) : path_(path), ready_(sodium_init() >= 0) {}

QString StoredPassword::DefaultSettingsFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VU1"),
                   QStringLiteral("vu1tool"))
      .fileName();
}

Status StoredPassword::readable() const {
  // Only a file that is truly not there means "nothing set yet": a folder on the way that cannot
  // be searched (EACCES), a file where a folder should be (ENOTDIR) or a loop of links hide a
  // file that may hold a password, and QFileInfo would report each of them as absent.
#ifdef _WIN32
  // Windows has no lstat, and wine makes no symbolic links: the file's own state is asked.
  struct _stat64 st {};
  const std::wstring local = path_.toStdWString();
  if (::_wstat64(local.c_str(), &st) != 0) {
    if (errno == ENOENT && !FileOnTheWay(path_)) return Status::Ok();
    return Broken(path_,
                  QStringLiteral("cannot be reached: ") +
                      QString::fromLocal8Bit(std::strerror(errno == ENOENT ? ENOTDIR : errno)));
  }
  if ((st.st_mode & _S_IFMT) != _S_IFREG)
    return Broken(path_, QStringLiteral("not a regular file"));
#else
  const QByteArray local = QFile::encodeName(path_);
  struct stat st {};
  if (::lstat(local.constData(), &st) != 0) {
    if (errno == ENOENT) return Status::Ok();
    return Broken(path_, QStringLiteral("cannot be reached: ") +
                             QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Broken(path_, QStringLiteral("not a regular file"));
  }
#endif
  // Qt reads an unreadable settings file as an empty one; asking the file itself tells them
  // apart.
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    return Broken(path_, QStringLiteral("cannot be read: ") + file.errorString());
  }
  file.close();
  const QSettings settings(path_, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    return Broken(path_, QStringLiteral("cannot be read as settings"));
  }
  return Status::Ok();
}

Status StoredPassword::storedHash(std::string* hash) const {
  if (const Status s = readable(); !s.ok()) return s;
  const QSettings settings(path_, QSettings::IniFormat);
  const QVariant value = settings.value(kHashKey);
  if (!value.isValid()) {
    *hash = kDefaultHash;
    return Status::Ok();
  }
  // A string list (the value held a comma outside quotes) or another type is no hash either.
  *hash = value.userType() == QMetaType::QString ? value.toString().toLatin1().toStdString() : "";
  // Only a well-formed Argon2id hash at exactly the limits this program writes is taken: other
  // limits in a hostile file could make one verification take gigabytes or minutes.
  if (hash->empty() || hash->size() >= crypto_pwhash_STRBYTES ||
      crypto_pwhash_str_needs_rehash(hash->c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Broken(path_, QStringLiteral("the stored password hash is damaged"));
  }
  return Status::Ok();
}

PasswordCheck::Verdict StoredPassword::check(std::string_view typed, std::string* why) const {
  std::string hash;
  Status s = ready_ ? storedHash(&hash)
                    : Status::Error(Status::Kind::kIo, "libsodium could not be initialised");
  if (!s.ok()) {
    if (why) *why = ToWin1252(QString::fromStdString(s.message()));
    return Verdict::kCannotCheck;
  }
  return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0 ? Verdict::kRight
                                                                                 : Verdict::kWrong;
}

Status StoredPassword::set(std::string_view password) {
  if (!ready_) return Status::Error(Status::Kind::kIo, "libsodium could not be initialised");
  if (password.empty()) return Status::Error(Status::Kind::kInvalid, "the password is empty");
  if (const Status s = readable(); !s.ok()) return s;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Status::Error(Status::Kind::kIo, "not enough memory to hash the password");
  }
  if (const Status s = OwnerOnly(path_); !s.ok()) return s;
  QSettings settings(path_, QSettings::IniFormat);
  settings.setValue(kHashKey, QString::fromLatin1(hash));
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    return Status::Error(Status::Kind::kIo, "cannot write " + path_.toStdString());
  }
  return Status::Ok();
}

}  // namespace vu1::host
