#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vu1::host {

// The core's Windows-1252 bytes as a QString, byte for character. Used for every caption and
// label the shell draws from the core's state.
QString FromWin1252(std::string_view bytes);
// A QString as Windows-1252 bytes for the core; '?' for what Windows-1252 cannot hold.
std::string ToWin1252(const QString& text);

// Overwrites text's characters with zeros (sodium_memzero) when text alone owns its buffer and
// says so; a buffer shared with another QString (a widget's) is left as it is, since wiping it
// would change the other's text. For a typed password: a QString cannot be wiped reliably (Qt
// copies freely), so this wipes the copies that are provably the caller's.
bool WipeIfOwned(QString& text);
// True when Windows-1252 can hold every character of text.
bool IsWin1252(const QString& text);
// Received or file text for a plain-text view: Windows-1252 decoded, CR LF and lone CR or LF
// become one line break each, and NUL (which would cut the text short) is shown as U+FFFD.
QString PlainTextFromWin1252(std::string_view bytes);

}  // namespace vu1::host
