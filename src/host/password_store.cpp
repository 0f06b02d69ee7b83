#include "host/password_store.h"

#include <sodium.h>

namespace vu1::host {

namespace {

const QString kHashKey = QStringLiteral("extpc/passwordHash");

// The hash of the default password, made once with crypto_pwhash_str at the interactive limits.
constexpr const char kDefaultHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$m2S3NQXuy/rIbo5/nnh+eA$"
    "ffhCWkaIbforWV3oWTP4ay61IpDpnXp6L3a5OaD0ekg";

}  // namespace

StoredPassword::StoredPassword(const QString& path)
    : settings_(path, QSettings::IniFormat), ready_(sodium_init() >= 0) {}

QString StoredPassword::DefaultSettingsFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VU1"),
                   QStringLiteral("vu1tool"))
      .fileName();
}

bool StoredPassword::matches(std::string_view typed) const {
  if (!ready_) return false;
  settings_.sync();  // a password set by another run of the tool counts at once
  const QByteArray hash =
      settings_.value(kHashKey, QString::fromLatin1(kDefaultHash)).toString().toLatin1();
  if (hash.isEmpty() || hash.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
  return crypto_pwhash_str_verify(hash.constData(), typed.data(), typed.size()) == 0;
}

Status StoredPassword::set(std::string_view password) {
  if (!ready_) return Status::Error(Status::Kind::kIo, "libsodium could not be initialised");
  if (password.empty()) return Status::Error(Status::Kind::kInvalid, "the password is empty");
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Status::Error(Status::Kind::kIo, "not enough memory to hash the password");
  }
  settings_.setValue(kHashKey, QString::fromLatin1(hash));
  settings_.sync();
  if (settings_.status() != QSettings::NoError) {
    return Status::Error(Status::Kind::kIo, "cannot write " + settings_.fileName().toStdString());
  }
  return Status::Ok();
}

}  // namespace vu1::host
