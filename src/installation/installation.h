#pragma once

#include <optional>
#include <string>
#include <string_view>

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
enum class NameProblem { kNone, kEmpty, kTooLong, kNotUtf8, kControl, kOnlyBlanks };
NameProblem InstallationNameProblem(std::string_view name);

// Ok for a name an installation can have: UTF-8 text of 1 to kInstallationMaxName bytes, no
// control character, not only blanks; else kInvalid with the reason (English).
Status CheckInstallationName(std::string_view name);

// The folder name for a name that passed CheckInstallationName: a single, harmless path
// component on every system the tool runs on. Characters a folder name cannot hold (path
// separators, ":*?\"<>|") become '_', leading dots and blanks and trailing dots and blanks go,
// a name the system reserves ("CON", "nul.txt", "COM1") gets a leading '_', and the result is
// cut to kInstallationMaxFolder bytes without cutting a character. Never empty, never "." or
// "..". Different names may give the same folder name: the caller adds a number.
std::string InstallationFolderName(std::string_view name);

// The info file's text: "key=value" lines (name, address, notes, and texts and port when there
// are some) with '\\', line breaks and control bytes escaped as in the logbook.
std::string EncodeInstallationInfo(const InstallationInfo& info);
// The info a file holds; nothing when it is no such file (no valid name in it, no UTF-8, a
// malformed line). Unknown keys are ignored, so later versions can add some.
std::optional<InstallationInfo> DecodeInstallationInfo(std::string_view text);

}  // namespace vu1
