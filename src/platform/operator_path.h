#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vu1 {

// A path the operator chose: a file dialog's answer or a command-line argument. It is kept as
// the system's own path (Unicode on Windows, the file name's bytes on Linux) and opened as it
// stands, never passed through Windows-1252, which would turn every other character into "?"
// and so name another file. The tool's own fixed names ("C:\VU1_Orte.txt") are no OperatorPath:
// they stay Windows-1252 strings. The constructor is explicit so that neither kind of path can
// stand in for the other by accident.
class OperatorPath {
 public:
  OperatorPath() = default;
  explicit OperatorPath(std::filesystem::path native) : native_(std::move(native)) {}
  // A path from UTF-8 text (tests, and the shells where the path arrives as UTF-8).
  static OperatorPath FromUtf8(std::string_view utf8);

  // The path to open.
  const std::filesystem::path& native() const { return native_; }
  bool empty() const { return native_.empty(); }

  // The path as UTF-8, for the command line's messages; what is no valid Unicode (bytes of a
  // Linux name, half a surrogate pair of a Windows name) shows as "?". For showing only.
  std::string utf8() const;
  // The path as the tool's texts show it (status line, message box, log, a file's heading):
  // Windows-1252 with "?" for each character it cannot hold. For showing only: a file is never
  // opened by this text.
  std::string display() const;

  bool operator==(const OperatorPath& other) const = default;

 private:
  std::filesystem::path native_;
};

}  // namespace vu1
