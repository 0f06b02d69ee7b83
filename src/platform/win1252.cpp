/*
 * Converts between Windows-1252 bytes and Unicode through a 32-entry table for 0x80–0x9F, with
 * every other byte mapping to the same code point. The UTF-8 functions decode or encode one
 * character at a time and put '?' wherever a sequence is malformed or has no Windows-1252 byte.
 */
#include "platform/win1252.h"

namespace vu1 {

namespace {

// Unicode of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// At most three bytes are needed, since the largest value the table yields is 0x2122: 0x20AC
// encodes as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t Win1252ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? char32_t(kHigh[byte - 0x80]) : char32_t(byte);
}

char Win1252FromUnicode(char32_t c) {
  // Below 0x80 and from 0xA0 to 0xFF the value is the byte. Other values are looked up in the
  // table, which also maps the five C1 entries back to themselves.
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return char(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c) return char(0x80 + i);
  }
  return '?';
}

std::string Win1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) AppendUtf8(out, Win1252ToUnicode(b));
  return out;
}

std::string Utf8ToWin1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = utf8[i];
    // A lead byte 110xxxxx takes 1 continuation byte, 1110xxxx takes 2 and 11110xxx takes 3; a
    // stray continuation byte or a byte from 0xF8 up gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the input becomes one '?', and only the lead byte is
    // consumed.
    if (extra < 0 || i + extra >= utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    // 0x3F >> extra keeps 5, 4 or 3 bits of the lead byte: for E2 82 AC, 2 becomes 0x82 and then
    // 0x20AC, which maps to byte 0x80.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cont = utf8[i + k];
      if ((cont & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (cont & 0x3F);
    }
    // Only the lead byte is replaced, so the bytes after it are read again and a valid character
    // that follows is not lost.
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    out += Win1252FromUnicode(c);
    i += extra + 1;
  }
  return out;
}

}  // namespace vu1
