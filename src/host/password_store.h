#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/password_check.h"
#include "platform/status.h"

namespace vu1::host {

// The access password of the external PC window as the program keeps it: a setting in the
// program's settings file ("extpc/passwordHash") that holds only a salted slow hash of the
// password (Argon2id, libsodium's crypto_pwhash_str, at the interactive limits), never the
// password itself. Typed passwords are checked with libsodium's own constant-time verification.
//
// Until a password is set (no settings file, or one without the setting), the hash of the tool's
// long-standing default password stands in; "no settings file" means only that the file truly
// does not exist (ENOENT). Anything else that stands in the way refuses every password as
// kCannotCheck, so that a broken store never lets the default back in: a settings file that
// cannot be reached (a folder on the way that cannot be searched, a file where a folder should
// be) or read (no permission, a folder or a dangling link in its place), one Qt cannot parse,
// and a stored value that is no hash this program writes (damaged, or made with other limits,
// which could cost unbounded memory and time to verify).
//
// The file is read afresh at every check, so a password set by another run counts at once and a
// repaired file is taken without a restart. Passwords are Windows-1252 bytes, as the core holds
// what was typed.
class StoredPassword : public PasswordCheck {
 public:
  // The settings in the ini file at path (created, mode 0600, when a password is set).
  explicit StoredPassword(const QString& path = DefaultSettingsFile());

  // Where Qt keeps the tool's settings for this user: on Linux
  // ~/.config/VU1/vu1tool.ini (or below $XDG_CONFIG_HOME), on Windows below %APPDATA%.
  static QString DefaultSettingsFile();

  Verdict check(std::string_view typed, std::string* why) const override;

  // Stores a new salted hash of password (not empty) and writes the settings file at once. The
  // file is made readable and writable by its owner only (0600) before the hash goes in. A
  // file that cannot be read or parsed is not replaced (it may hold other settings): the error
  // says why. A damaged hash is replaced.
  Status set(std::string_view password);

  QString fileName() const { return path_; }

 private:
  // The stored hash, or the default's when none is set; an error when the store is broken.
  Status storedHash(std::string* hash) const;
  // The settings file is readable and parsed (or absent); the error says what is wrong.
  Status readable() const;

  QString path_;
  bool ready_ = false;  // libsodium initialised
};

}  // namespace vu1::host
