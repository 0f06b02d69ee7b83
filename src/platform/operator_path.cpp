#include "platform/operator_path.h"

#include "platform/win1252.h"

namespace vu1 {

namespace {

// text with every byte that starts no complete UTF-8 sequence replaced by "?": a Linux file name
// is bytes, and a message must not pass on what the terminal would misread.
std::string MarkInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t extra = b < 0x80         ? 0
                         : (b >> 5) == 6  ? 1
                         : (b >> 4) == 14 ? 2
                         : (b >> 3) == 30 ? 3
                                          : 9;
    bool valid = extra < 4 && i + extra < text.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    out.append(text.substr(i, extra + 1));
    i += extra + 1;
  }
  return out;
}

}  // namespace

OperatorPath OperatorPath::FromUtf8(std::string_view utf8) {
  return OperatorPath(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())));
}

std::string OperatorPath::utf8() const {
  // On Windows a name may hold half a surrogate pair, which has no UTF-8: the conversion throws,
  // and the name is then shown by its characters one by one.
  try {
    const std::u8string text = native_.u8string();
    return MarkInvalidUtf8(std::string(text.begin(), text.end()));
  } catch (const std::exception&) {
    std::string shown;
    for (auto c : native_.native()) {
      shown += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    }
    return shown;
  }
}

std::string OperatorPath::display() const { return Utf8ToWin1252(utf8()); }

}  // namespace vu1
