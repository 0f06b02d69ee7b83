#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vu1::cli {

// Text for a terminal: utf8 (what vu1ctl would write) with every character that a terminal
// takes as a command shown by name instead, so that bytes from the unit cannot move the cursor,
// clear the screen or retitle the window. C0 controls and DEL as the traffic monitor names
// them ("<ESC>", "<BEL>", "<DEL>"), a carriage return that does not end a line as "<CR>", the C1
// controls U+0080 to U+009F and bytes that are no part of well-formed UTF-8 by their hex value
// ("<9B>"). Line feeds, tabs and CR LF stay, so the text keeps its lines.
std::string TerminalText(std::string_view utf8);

// utf8 as it goes to stream: TerminalText when stream is a terminal, else the bytes unchanged
// (a capture piped or written to a file stays what the unit sent).
std::string ForStream(std::FILE* stream, std::string_view utf8);

}  // namespace vu1::cli
