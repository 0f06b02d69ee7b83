#pragma once

#include <string_view>

namespace vu1 {

// The access password of the external PC window. The program's check keeps only a salted slow
// hash of the password in the program's settings (src/gui); tests use a fake.
class PasswordCheck {
 public:
  virtual ~PasswordCheck() = default;
  // True when typed (Windows-1252, exactly as typed, nothing trimmed) is the access password,
  // compared exactly and case-sensitively. A check that cannot be made answers false.
  virtual bool matches(std::string_view typed) const = 0;
};

}  // namespace vu1
