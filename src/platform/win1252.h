#pragma once

#include <string>
#include <string_view>

namespace vu1 {

// Windows-1252 <-> Unicode, byte for character. The five bytes that Windows-1252 leaves
// undefined (81 8D 8F 90 9D) map to the C1 controls of the same value, as Windows does, so
// every byte survives a round trip.
char32_t Win1252ToUnicode(unsigned char byte);
// The byte for a Unicode character; '?' for one that Windows-1252 cannot hold.
char Win1252FromUnicode(char32_t c);

// Windows-1252 bytes to UTF-8 and back ('?' for what Windows-1252 cannot hold).
std::string Win1252ToUtf8(std::string_view bytes);
std::string Utf8ToWin1252(std::string_view utf8);

}  // namespace vu1
