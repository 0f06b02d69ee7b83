#pragma once

#include <QSettings>
#include <QString>
#include <string_view>

#include "platform/password_check.h"
#include "platform/status.h"

namespace vu1::host {

// The access password of the external PC window as the program keeps it: a setting in the
// program's settings file ("extpc/passwordHash") that holds only a salted slow hash of the
// password (Argon2id, libsodium's crypto_pwhash_str), never the password itself. Until a
// password is set, the hash of the tool's long-standing default password stands in. Typed
// passwords are checked with libsodium's own constant-time verification; a stored value that
// is no such hash refuses every password.
//
// Passwords are Windows-1252 bytes, as the core holds what was typed.
class StoredPassword : public PasswordCheck {
 public:
  // The settings in the ini file at path (created when a password is set).
  explicit StoredPassword(const QString& path = DefaultSettingsFile());

  // Where Qt keeps the tool's settings for this user: on Linux
  // ~/.config/VU1/vu1tool.ini (or below $XDG_CONFIG_HOME), on Windows below %APPDATA%.
  static QString DefaultSettingsFile();

  bool matches(std::string_view typed) const override;
  // Stores a new salted hash of password (not empty) and writes the settings file at once.
  Status set(std::string_view password);

  QString fileName() const { return settings_.fileName(); }

 private:
  mutable QSettings settings_;
  bool ready_ = false;  // libsodium initialised
};

}  // namespace vu1::host
