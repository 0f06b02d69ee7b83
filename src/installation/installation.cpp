#include "installation/installation.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "installation/field_text.h"

namespace vu1 {

namespace {

// The largest file an info file may be (it is read whole).
constexpr size_t kMaxInfoBytes = 16384;

bool IsBlank(char c) { return c == ' '; }

// True when stem (the name before its first dot) is a device name Windows reserves in every
// folder.
bool IsReservedOnWindows(std::string_view folder) {
  std::string stem(folder.substr(0, folder.find('.')));
  while (!stem.empty() && IsBlank(stem.back())) stem.pop_back();
  for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

NameProblem InstallationNameProblem(std::string_view name) {
  if (name.empty()) return NameProblem::kEmpty;
  if (name.size() > kInstallationMaxName) return NameProblem::kTooLong;
  if (!IsUtf8(name)) return NameProblem::kNotUtf8;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return NameProblem::kControl;
  }
  if (std::all_of(name.begin(), name.end(), IsBlank)) return NameProblem::kOnlyBlanks;
  return NameProblem::kNone;
}

Status CheckInstallationName(std::string_view name) {
  const auto refuse = [](const std::string& why) {
    return Status::Error(Status::Kind::kInvalid, "an installation's name " + why);
  };
  switch (InstallationNameProblem(name)) {
    case NameProblem::kNone:
      return Status::Ok();
    case NameProblem::kEmpty:
      return refuse("must not be empty");
    case NameProblem::kTooLong:
      return refuse("has at most " + std::to_string(kInstallationMaxName) + " bytes");
    case NameProblem::kNotUtf8:
      return refuse("must be UTF-8 text");
    case NameProblem::kControl:
      return refuse("must not hold a control character");
    case NameProblem::kOnlyBlanks:
      return refuse("must not be only blanks");
  }
  return refuse("is not valid");
}

std::string InstallationFolderName(std::string_view name) {
  std::string folder;
  for (unsigned char c : name) {
    const bool forbidden = c < 0x20 || c == 0x7F ||
                           std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos;
    folder += forbidden ? '_' : char(c);
  }
  const auto edge = [](char c) { return c == '.' || IsBlank(c); };
  while (!folder.empty() && edge(folder.front())) folder.erase(folder.begin());
  folder = std::string(CutUtf8(folder, kInstallationMaxFolder - 1));  // room for a leading '_'
  while (!folder.empty() && edge(folder.back())) folder.pop_back();
  if (folder.empty()) return "_";
  if (IsReservedOnWindows(folder)) folder.insert(folder.begin(), '_');
  return folder;
}

std::string EncodeInstallationInfo(const InstallationInfo& info) {
  std::string text = "name=" + EscapeField(info.name) + "\naddress=" + EscapeField(info.address) +
                     "\nnotes=" + EscapeField(info.notes) + "\n";
  if (!info.textsFile.empty()) text += "texts=" + EscapeField(info.textsFile) + "\n";
  if (!info.port.empty()) text += "port=" + EscapeField(info.port) + "\n";
  return text;
}

std::optional<InstallationInfo> DecodeInstallationInfo(std::string_view text) {
  if (text.size() > kMaxInfoBytes || !IsUtf8(text)) return std::nullopt;
  InstallationInfo info;
  bool named = false;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::optional<std::string> value = UnescapeField(line.substr(eq + 1));
    if (!value) return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    if (key == "name") {
      info.name = std::move(*value);
      named = true;
    } else if (key == "address") {
      info.address = std::move(*value);
    } else if (key == "notes") {
      info.notes = std::move(*value);
    } else if (key == "port") {
      info.port = std::move(*value);
    } else if (key == "texts") {
      info.textsFile = std::move(*value);
    }
  }
  if (!named || !CheckInstallationName(info.name).ok()) return std::nullopt;
  return info;
}

}  // namespace vu1
