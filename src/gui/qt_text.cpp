/*
 * Converts between Windows-1252 bytes and Qt strings, mapping each byte to exactly one UTF-16
 * character through Win1252ToUnicode. The plain-text form also turns CR LF and a lone CR into LF
 * and replaces NUL bytes.
 */
#include "gui/qt_text.h"

#include "platform/win1252.h"

namespace vu1::gui {

namespace {

QChar CharOf(unsigned char byte) { return QChar(char16_t(Win1252ToUnicode(byte))); }

}  // namespace

QString FromWin1252(std::string_view bytes) {
  QString out;
  out.reserve(qsizetype(bytes.size()));
  for (unsigned char b : bytes) out.append(CharOf(b));
  return out;
}

// The encoding goes through UTF-8, since toStdString yields UTF-8 for Utf8ToWin1252.
std::string ToWin1252(const QString& text) { return Utf8ToWin1252(text.toStdString()); }

// True only when every character survives the encoding to Windows-1252 and back unchanged.
bool IsWin1252(const QString& text) { return FromWin1252(ToWin1252(text)) == text; }

QString PlainTextFromWin1252(std::string_view bytes) {
  // Written straight into the string's buffer: a capture can be megabytes long.
  QString out(qsizetype(bytes.size()), Qt::Uninitialized);
  QChar* to = out.data();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      *to++ = QChar('\n');
    } else if (b == 0) {
      *to++ = QChar(QChar::ReplacementCharacter);
    } else {
      *to++ = CharOf(b);
    }
  }
  // Each CR LF pair writes one character for two bytes, so the uninitialised tail is cut off here.
  // For example, "a\r\nb" is 4 bytes and 3 characters.
  out.truncate(qsizetype(to - out.constData()));
  return out;
}

}  // namespace vu1::gui
