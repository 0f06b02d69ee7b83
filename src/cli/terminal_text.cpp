/*
 * Renders text for a terminal by walking it byte by byte. At each position SequenceLength reports
 * whether a well-formed UTF-8 character starts there. TerminalText then keeps the byte or
 * character, keeps a line break, or puts a bracketed name in place of a control or stray byte:
 * ByteText for C0 and DEL, HexName for everything else. ForStream applies this rendering only when
 * the stream's descriptor is a terminal.
 */
#include "cli/terminal_text.h"

#include <unistd.h>

#include "monitor/traffic_format.h"

namespace vu1::cli {

namespace {

// How many bytes the well-formed UTF-8 sequence at the start of s takes; 0 when it is none
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
size_t SequenceLength(std::string_view s) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = at(0);
  size_t n = 0;
  // These bound the second byte only; the E0, ED, F0 and F4 lead bytes narrow them below, and
  // every later byte must be a plain continuation byte.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of s fails here before any byte past the end is read; "\xC3"
  // alone has size 1 < 2 and gives 0.
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return n;
}

std::string HexName(unsigned char b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // High nibble, then low nibble: 0x9B becomes "<9B>".
  return std::string{'<', kDigits[b >> 4], kDigits[b & 15], '>'};
}

}  // namespace

std::string TerminalText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b == '\n' || b == '\t') {
      out += char(b);
      ++i;
    } else if (b == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
      out += "\r\n";
      i += 2;
    } else if (b < 0x20 || b == 0x7F) {
      out += ByteText(b);
      ++i;
    } else if (const size_t n = SequenceLength(utf8.substr(i)); n == 0) {
      out += HexName(b);
      ++i;
    } else if (b == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      out += HexName(static_cast<unsigned char>(utf8[i + 1]));  // a C1 control, U+0080..U+009F
      i += 2;
    } else {
      out.append(utf8.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string ForStream(std::FILE* stream, std::string_view utf8) {
  // isatty gives 1 only for a terminal; a pipe or file gets 0 and keeps the bytes unchanged.
  if (::isatty(::fileno(stream)) == 1) return TerminalText(utf8);
  return std::string(utf8);
}

}  // namespace vu1::cli
