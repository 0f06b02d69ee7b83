/*
 * Builds ASCII-only JSON text. JsonString escapes a QString one UTF-16 unit at a time. JsonLine
 * appends each field to a string that starts with "format" and "type", and line() closes it.
 */
#include "cli/json_line.h"

#include <cstdio>

namespace vu1::cli {

std::string JsonString(const QString& text) {
  std::string out = "\"";
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (u >= 0x20 && u < 0x7F) {
      out += char(u);
    } else {
      // A QString holds UTF-16 already: a character beyond U+FFFF is its pair of surrogates, as
      // JSON wants it.
      char escaped[8];
      // u is at most 0xFFFF, so four hex digits suffice, and the 8-byte buffer holds the 6
      // characters plus the terminating NUL.
      std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(u));
      out += escaped;
    }
  }
  return out + '"';
}

JsonLine::JsonLine(const char* type) {
  // "format" goes in without a leading comma; every later field gets its comma from name().
  text_ = "{\"format\":" + std::to_string(kJsonFormat);
  add("type", type);
}

// name is written without escaping, so it must already be plain ASCII.
void JsonLine::name(const char* name) {
  text_ += ",\"";
  text_ += name;
  text_ += "\":";
}

JsonLine& JsonLine::add(const char* name, const QString& text) {
  this->name(name);
  text_ += JsonString(text);
  return *this;
}

JsonLine& JsonLine::add(const char* name, int64_t number) {
  this->name(name);
  text_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::add(const char* name, bool value) {
  this->name(name);
  text_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::add(const char* name, const std::optional<QString>& text) {
  // An empty optional writes the literal null instead of a string.
  if (text) return add(name, *text);
  this->name(name);
  text_ += "null";
  return *this;
}

JsonLine& JsonLine::add(const char* name, std::optional<int64_t> number) {
  if (number) return add(name, *number);
  this->name(name);
  text_ += "null";
  return *this;
}

}  // namespace vu1::cli
