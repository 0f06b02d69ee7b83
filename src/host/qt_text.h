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
// True when Windows-1252 can hold every character of text.
bool IsWin1252(const QString& text);
// Received or file text for a plain-text view: Windows-1252 decoded, CR LF and lone CR or LF
// become one line break each, and NUL (which would cut the text short) is shown as U+FFFD.
QString PlainTextFromWin1252(std::string_view bytes);

}  // namespace vu1::host
