#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace vu1 {

// An installation ("Anlage") the technician looks after is a folder inside the data folder. The
// tool's own files keep their names inside it; beside them lie its logbook and the info file
// that holds the installation's real name, since a name may hold what no folder name can.

// The file name of the info file inside an installation's folder.
inline constexpr const char* kInstallationInfoFileName = "Anlage.ini";
// The longest name of an installation (bytes of UTF-8) and of its other texts.
inline constexpr size_t kInstallationMaxName = 200;
inline constexpr size_t kInstallationMaxText = 4000;
// The longest folder name made from a name (bytes), well below every file system's limit, so
// that the tool's own names still fit below it.
inline constexpr size_t kInstallationMaxFolder = 64;

// What the info file holds; texts are UTF-8.
struct InstallationInfo {
  std::string name;
  std::string address;
  std::string notes;
  // The location text file last saved or loaded by the operator while the installation was
  // chosen (a path as the operator chose it); empty when none was.
  std::string textsFile = {};
  // The port the installation's unit is reached on, as --port takes it ("COM5=tcp://host:4001");
  // empty when it has none. Checked where it is used. Defaulted, so that an info made of its
  // first fields leaves it empty.
  std::string port = {};
};

// Why a name cannot be an installation's, so that each program can say it in its own words.
// kFormat: an invisible formatting or direction character (Unicode category Cf, such as U+202E,
// which shows a name reversed, or U+200B), refused as control characters are, because two names
// that look alike must not be two installations.
enum class NameProblem { kNone, kEmpty, kTooLong, kNotUtf8, kControl, kFormat, kOnlyBlanks };
NameProblem InstallationNameProblem(std::string_view name);

// Ok for a name an installation can have: UTF-8 text of 1 to kInstallationMaxName bytes, no
// control character (C0, DEL, C1, line and paragraph separators), no format character
// (category Cf), not only blanks; else kInvalid with the reason (English).
Status CheckInstallationName(std::string_view name);

// True for a code point of Unicode category Cf (format characters: bidirectional controls,
// zero-width characters, the byte order mark, ...).
bool IsFormatCharacter(char32_t c);

// The folder name for a name that passed CheckInstallationName: a single, harmless path
// component on every system the tool runs on. Characters a folder name cannot hold (path
// separators, ":*?\"<>|") become '_', leading dots and blanks and trailing dots and blanks go,
// a name the system reserves ("CON", "nul.txt", "COM1", "COM\u00b9", "CONIN$", in any case, with
// or without an extension) gets a leading '_', and the result is
// cut to kInstallationMaxFolder bytes without cutting a character. Never empty, never "." or
// "..". Different names may give the same folder name: the caller adds a number.
std::string InstallationFolderName(std::string_view name);

// The info file's text: "key=value" lines (name, address, notes, and texts and port when there
// are some) with '\\', line breaks and control bytes escaped as in the logbook.
std::string EncodeInstallationInfo(const InstallationInfo& info);

// What an info file gave, read as well as it can be: a file edited by hand must never make its
// installation disappear.
struct InstallationInfoRead {
  InstallationInfo info;  // every field that could be read; the name only when named
  bool named = false;     // a name an installation can have was read
  // What could not be read, one English text each (UTF-8), at most a handful; empty when the
  // file was read whole.
  std::vector<std::string> problems;
};

// Reads an info file's text: a UTF-8 byte order mark is skipped; lines end in LF, CR LF or CR; a
// line that is not UTF-8 is read as Windows-1252 (as Notepad saves "ANSI"); blank lines, lines
// starting with ';' or '#' (comments) and "[section]" lines are skipped; keys are taken in any
// case with blanks around them. A value is unescaped as EncodeInstallationInfo escapes it;
// where that is malformed, or would put a control character into the name or the port or turn
// a Windows path ("C:\\new\\texts.txt") into one with line breaks, the value is taken as it
// stands. A line without '=', a name no installation can have and text beyond the size an info
// file may have are told in problems. Unknown keys are ignored, so later versions can add some.
InstallationInfoRead ReadInstallationInfo(std::string_view text);

}  // namespace vu1
