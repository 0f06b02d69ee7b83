#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace vu1::cli {

// The version of vu1ctl's --json records; every record carries it as "format". A script that
// reads them checks it; it goes up when a field changes its meaning or goes away.
inline constexpr int kJsonFormat = 1;

// One record of vu1ctl's --json output: a JSON object on one line, its fields in the order they
// were added, starting with "format" and "type". Pure ASCII: quotes, backslashes and control
// characters are escaped, and every character beyond ASCII (the unit's Windows-1252 text, once
// converted, or a file name in any script) is written as \uXXXX (a pair of them beyond U+FFFF),
// so the line survives any terminal and any encoding a script assumes. The caller passes each
// name once; names are plain ASCII.
class JsonLine {
 public:
  explicit JsonLine(const char* type);

  JsonLine& add(const char* name, const QString& text);
  JsonLine& add(const char* name, const char* text) { return add(name, QString::fromUtf8(text)); }
  JsonLine& add(const char* name, int64_t number);
  JsonLine& add(const char* name, int number) { return add(name, int64_t(number)); }
  JsonLine& add(const char* name, bool value);
  // A text, or null when there is none.
  JsonLine& add(const char* name, const std::optional<QString>& text);
  // A number, or null when there is none.
  JsonLine& add(const char* name, std::optional<int64_t> number);

  // The object and a line feed.
  std::string line() const { return text_ + "}\n"; }

 private:
  void name(const char* name);

  std::string text_;
};

// text as a JSON string with its quotes, pure ASCII (see JsonLine).
std::string JsonString(const QString& text);

}  // namespace vu1::cli
