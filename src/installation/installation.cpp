#include "installation/installation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "installation/field_text.h"
#include "platform/win1252.h"

namespace vu1 {

namespace {

// The largest file an info file may be (it is read whole).
constexpr size_t kMaxInfoBytes = 16384;
// The most problems one info file reports; the rest are counted.
constexpr size_t kMaxProblems = 8;

bool IsBlank(char c) { return c == ' '; }

// The code points of valid UTF-8 text, one by one.
template <typename Each>
void ForEachCodePoint(std::string_view utf8, Each each) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    each(c);
    i += length;
  }
}

// C0 and C1 controls, DEL, and the line and paragraph separators, which break a line as well.
bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// The stem as Windows compares it with its device names: ASCII letters in upper case, the rest
// (the superscript digits of "COM¹") as it stands.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return upper;
}

// True when stem (the name before its first dot, without trailing blanks) is a device name
// Windows reserves in every folder: CON, PRN, AUX, NUL, CONIN$, CONOUT$, and COM and LPT with a
// digit or a superscript digit 1, 2 or 3 (which Windows counts as digits there).
bool IsReservedOnWindows(std::string_view folder) {
  std::string_view stem = folder.substr(0, folder.find('.'));
  while (!stem.empty() && IsBlank(stem.back())) stem.remove_suffix(1);
  const std::string upper = UpperAscii(stem);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(upper).substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";  // ¹ ² ³
}

}  // namespace

bool IsFormatCharacter(char32_t c) {
  // Unicode category Cf (as of Unicode 15).
  static constexpr std::array<std::pair<char32_t, char32_t>, 21> kFormat = {{
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  }};
  return std::any_of(kFormat.begin(), kFormat.end(),
                     [c](const auto& range) { return c >= range.first && c <= range.second; });
}

NameProblem InstallationNameProblem(std::string_view name) {
  if (name.empty()) return NameProblem::kEmpty;
  if (name.size() > kInstallationMaxName) return NameProblem::kTooLong;
  if (!IsUtf8(name)) return NameProblem::kNotUtf8;
  bool control = false;
  bool format = false;
  ForEachCodePoint(name, [&](char32_t c) {
    control = control || IsControl(c);
    format = format || IsFormatCharacter(c);
  });
  if (control) return NameProblem::kControl;
  if (format) return NameProblem::kFormat;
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
    case NameProblem::kFormat:
      return refuse("must not hold an invisible formatting or direction character");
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

namespace {

// The line's text as UTF-8: as it stands when it is UTF-8, else read as Windows-1252.
std::string LineText(std::string_view line) {
  return IsUtf8(line) ? std::string(line) : Win1252ToUtf8(line);
}

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool HoldsControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// "C:\..." or "\\server\...": a path typed by hand on Windows, whose backslashes are no escapes.
bool LooksLikeWindowsPath(std::string_view text) {
  const bool drive = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                     text[1] == ':' && text[2] == '\\';
  return drive || text.starts_with("\\\\");
}

// The value of key as the file means it (see ReadInstallationInfo).
std::string FieldValue(std::string_view key, std::string_view raw) {
  std::optional<std::string> unescaped = UnescapeField(raw);
  if (!unescaped) return std::string(raw);
  if (HoldsControl(*unescaped) && !HoldsControl(raw)) {
    if (key == "name" || key == "port") return std::string(raw);
    if (key == "texts" && LooksLikeWindowsPath(raw)) return std::string(raw);
  }
  return std::move(*unescaped);
}

}  // namespace

InstallationInfoRead ReadInstallationInfo(std::string_view text) {
  InstallationInfoRead read;
  size_t unread = 0;  // problems beyond kMaxProblems
  const auto problem = [&](std::string what) {
    if (read.problems.size() < kMaxProblems) {
      read.problems.push_back(std::move(what));
    } else {
      ++unread;
    }
  };
  if (text.size() > kMaxInfoBytes) {
    problem("only its first " + std::to_string(kMaxInfoBytes) + " bytes are read");
    text = text.substr(0, kMaxInfoBytes);
    // The cut line is not read at all.
    const size_t lastBreak = text.find_last_of("\r\n");
    text = lastBreak == std::string_view::npos ? std::string_view() : text.substr(0, lastBreak);
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool sawName = false;
  for (size_t number = 1; !text.empty(); ++number) {
    const size_t end = text.find_first_of("\r\n");
    const std::string_view bytes = text.substr(0, end);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' && next < text.size() &&
        text[next] == '\n') {
      ++next;
    }
    text.remove_prefix(next);
    const std::string line = LineText(bytes);
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      problem("line " + std::to_string(number) + " has no '='");
      continue;
    }
    std::string_view keyPart(line.data(), eq);
    std::string_view value = std::string_view(line).substr(eq + 1);
    // "name = Süd": blanks around '=' belong to neither side.
    if (!keyPart.empty() && (keyPart.back() == ' ' || keyPart.back() == '\t')) {
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
      }
    }
    std::string key(TrimBlanks(keyPart));
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string field = FieldValue(key, value);
    if (key == "name") {
      sawName = true;
      const Status valid = CheckInstallationName(field);
      if (valid.ok()) {
        read.info.name = std::move(field);
        read.named = true;
      } else {
        problem("line " + std::to_string(number) + ": " + valid.message());
      }
    } else if (key == "address" || key == "notes") {
      if (field.size() > kInstallationMaxText) {
        problem("line " + std::to_string(number) + ": " + key + " cut to " +
                std::to_string(kInstallationMaxText) + " bytes");
        field = std::string(CutUtf8(field, kInstallationMaxText));
      }
      (key == "address" ? read.info.address : read.info.notes) = std::move(field);
    } else if (key == "port") {
      read.info.port = std::move(field);
    } else if (key == "texts") {
      read.info.textsFile = std::move(field);
    }
  }
  if (!sawName) problem("it names no installation");
  if (unread > 0) read.problems.push_back("and " + std::to_string(unread) + " more");
  return read;
}

}  // namespace vu1
