#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vu1 {

// Texts of the installation's files (logbook, info file) as one field of a line: '\\', tab,
// CR and LF as "\\\\", "\\t", "\\r", "\\n", every other control byte as "\\xhh"; the rest as it
// stands.
std::string EscapeField(std::string_view text);
// The text a field stands for; nothing for a malformed escape.
std::optional<std::string> UnescapeField(std::string_view field);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);
// The longest beginning of UTF-8 text of at most max bytes that does not cut a character.
std::string_view CutUtf8(std::string_view text, size_t max);

}  // namespace vu1
