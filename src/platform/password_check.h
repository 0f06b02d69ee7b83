#pragma once

#include <string>
#include <string_view>

namespace vu1 {

// The access password of the external PC window. The program's check keeps only a salted slow
// hash of the password in the program's settings (src/host); tests use a fake.
class PasswordCheck {
 public:
  // What a check found. kCannotCheck means the check itself failed (the place that keeps the
  // password cannot be read, or what it holds is damaged): the typed text is refused, and the
  // operator must be told, because no password could ever be right until that is repaired.
  enum class Verdict { kRight, kWrong, kCannotCheck };

  virtual ~PasswordCheck() = default;
  // Whether typed (Windows-1252, exactly as typed, nothing trimmed) is the access password,
  // compared exactly and case-sensitively. For kCannotCheck, *why (when given) says what failed
  // (English, Windows-1252, for the log and the message's detail); it is left alone otherwise.
  virtual Verdict check(std::string_view typed, std::string* why) const = 0;

  // True only when typed is the access password.
  bool matches(std::string_view typed) const { return check(typed, nullptr) == Verdict::kRight; }
};

// Overwrites every byte text owns (its whole capacity) with zeros in a way the compiler keeps,
// then empties it. For a typed password once it is no longer needed, so that it does not linger
// in memory that is handed back.
void WipeText(std::string& text);

}  // namespace vu1
