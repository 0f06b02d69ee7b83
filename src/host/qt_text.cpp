/*
 * Converts between the core's Windows-1252 bytes and QString through a 256-entry table that is
 * built once, on first use. PlainTextFromWin1252 also folds line endings and replaces NUL for text
 * views, and WipeIfOwned zeroes a password's characters with libsodium.
 */
#include "host/qt_text.h"

#include <sodium.h>

#include <array>

#include "platform/win1252.h"

namespace vu1::host {

namespace {

// The character of every byte, looked up once: a printer capture converts megabytes at a time.
const std::array<QChar, 256>& CharTable() {
  // A function-local static is built by the first call, and C++ makes that initialisation
  // thread-safe.
  static const std::array<QChar, 256> table = [] {
    std::array<QChar, 256> t{};
    for (int b = 0; b < 256; ++b) t[size_t(b)] = QChar(char16_t(Win1252ToUnicode(uchar(b))));
    return t;
  }();
  return table;
}

QChar CharOf(unsigned char byte) { return CharTable()[byte]; }

}  // namespace

QString FromWin1252(std::string_view bytes) {
  QString out;
  out.reserve(qsizetype(bytes.size()));
  for (unsigned char b : bytes) out.append(CharOf(b));
  return out;
}

// toStdString gives UTF-8, which Utf8ToWin1252 maps down to single bytes.
std::string ToWin1252(const QString& text) { return Utf8ToWin1252(text.toStdString()); }

// The text comes back unchanged only when no character was replaced in the round trip.
bool IsWin1252(const QString& text) { return FromWin1252(ToWin1252(text)) == text; }

QString PlainTextFromWin1252(std::string_view bytes) {
  // Written straight into the string's buffer: a capture can be megabytes long.
  QString out(qsizetype(bytes.size()), Qt::Uninitialized);
  QChar* to = out.data();
  const std::array<QChar, 256>& chars = CharTable();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      *to++ = QChar('\n');
    } else if (b == 0) {
      *to++ = QChar(QChar::ReplacementCharacter);
    } else {
      *to++ = chars[b];
    }
  }
  // The output can be shorter than the input, since CR LF becomes one character. For example,
  // "AB\r\nCD" is 6 bytes and 5 characters, so the unused tail is cut off.
  out.truncate(qsizetype(to - out.constData()));
  return out;
}

bool WipeIfOwned(QString& text) {
  // A shared buffer also belongs to another QString, and an empty one has nothing to wipe; both
  // answer false.
  if (text.isEmpty() || !text.isDetached()) return false;
  sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
  return true;
}

}  // namespace vu1::host
