#include "platform/file_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <system_error>

#include "platform/move_replacing.h"
#include "platform/win1252.h"

namespace vu1 {

namespace {

constexpr int16_t kMaxFileNo = 511;

std::filesystem::path FromWin1252(std::string_view text) {
  const std::string utf8 = Win1252ToUtf8(text);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool IsDriveC(std::string_view path) {
  return path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// True for the rest of "C:\NAME" when NAME is one of the system's own files (any case, no folder
// inside) or empty (the dialogs' initial folder "c:\"): these live in the data folder on every
// system. The capture and entry files carry their time stamp between prefix and ".txt".
bool IsFixedName(std::string_view rest) {
  if (rest.empty()) return true;
  if (rest.find_first_of("\\/") != std::string_view::npos) return false;
  for (const char* name : {"VU1_Orte.txt", "PLW.txt", "VU1_Result.txt"}) {
    if (EqualsNoCase(rest, name)) return true;
  }
  const std::string_view ext = ".txt";
  for (std::string_view prefix : {"VU1_Emulator_", "VU1_Buch_"}) {
    if (rest.size() >= prefix.size() + ext.size() &&
        EqualsNoCase(rest.substr(0, prefix.size()), prefix) &&
        EqualsNoCase(rest.substr(rest.size() - ext.size()), ext)) {
      return true;
    }
  }
  return false;
}

Status IoError(const std::string& what, const std::filesystem::path& p) {
  const int err = errno;
  return Status::Error(Status::Kind::kIo, what + " " + p.string() +
                                              (err ? std::string(": ") + std::strerror(err) : ""));
}

}  // namespace

DiskFileStore::DiskFileStore(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

DiskFileStore::~DiskFileStore() = default;

std::filesystem::path DiskFileStore::nativePath(const std::string& path) const {
  if (!IsDriveC(path)) return FromWin1252(path);
  std::string rest = path.substr(3);
  if (IsFixedName(rest)) return rest.empty() ? dataDir_ : dataDir_ / FromWin1252(rest);
  // Where drive C: is real (Windows), any other "C:\" path is a file the operator chose in a
  // dialog, anywhere on the drive: it is used as it stands.
  std::filesystem::path native = FromWin1252(path);
  if (native.is_absolute()) return native;
  // Elsewhere "C:\" names nothing on the system, so the rest is a name inside the data folder.
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path relative = FromWin1252(rest).lexically_normal();
  for (const auto& part : relative) {
    if (part == "..") return {};
  }
  return rest.empty() ? dataDir_ : dataDir_ / relative;
}

int16_t DiskFileStore::freeFile() const {
  for (int16_t no = 1; no <= kMaxFileNo; ++no) {
    if (!open_.count(no)) return no;
  }
  return 0;
}

Status DiskFileStore::openStream(int16_t no, const std::string& path, std::ios::openmode mode) {
  if (no < 1 || no > kMaxFileNo) {
    return Status::Error(Status::Kind::kInvalid, "bad file number " + std::to_string(no));
  }
  if (open_.count(no)) {
    return Status::Error(Status::Kind::kBusy, "file number " + std::to_string(no) + " in use");
  }
  const std::filesystem::path native = nativePath(path);
  if (native.empty()) return Status::Error(Status::Kind::kInvalid, "path leaves the data folder");
  if (mode & std::ios::out) {
    std::error_code ec;
    std::filesystem::create_directories(native.parent_path(), ec);
  } else {
    // Reading back goes to the end of the file; a device behind the name (a link to /dev/full
    // or /dev/zero) has none and would be read for ever.
    std::error_code ec;
    if (std::filesystem::exists(native, ec) && !std::filesystem::is_regular_file(native, ec)) {
      return Status::Error(Status::Kind::kInvalid, "not a regular file: " + native.string());
    }
  }
  errno = 0;
  auto stream = std::make_unique<std::fstream>(native, mode | std::ios::binary);
  if (!stream->is_open()) return IoError("cannot open", native);
  open_[no] = std::move(stream);
  return Status::Ok();
}

Status DiskFileStore::create(int16_t no, const std::string& path) {
  return openStream(no, path, std::ios::out | std::ios::trunc);
}

Status DiskFileStore::openRead(int16_t no, const std::string& path) {
  return openStream(no, path, std::ios::in);
}

Status DiskFileStore::writeRaw(std::ostream& out, std::string_view bytes) {
  errno = 0;
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out)
    return Status::Error(Status::Kind::kIo, std::string("write failed: ") +
                                                (errno ? std::strerror(errno) : "I/O error"));
  return Status::Ok();
}

Status DiskFileStore::writeLine(int16_t no, std::string_view text) {
  auto it = open_.find(no);
  if (it == open_.end()) {
    return Status::Error(Status::Kind::kNotOpen, "file number " + std::to_string(no) + " not open");
  }
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text).append("\r\n");
  return writeRaw(*it->second, line);
}

Status DiskFileStore::flush() {
  Status result = Status::Ok();
  for (auto& [no, stream] : open_) {
    errno = 0;
    if (!stream->flush() && result.ok()) {
      result = Status::Error(Status::Kind::kIo,
                             "file number " + std::to_string(no) +
                                 " not written: " + (errno ? std::strerror(errno) : "I/O error"));
    }
  }
  return result;
}

Status DiskFileStore::readAll(int16_t no, std::string& out) {
  auto it = open_.find(no);
  if (it == open_.end()) {
    return Status::Error(Status::Kind::kNotOpen, "file number " + std::to_string(no) + " not open");
  }
  out.clear();
  char block[64 * 1024];
  while (it->second->read(block, sizeof block) || it->second->gcount() > 0) {
    out.append(block, size_t(it->second->gcount()));
  }
  if (it->second->bad()) return Status::Error(Status::Kind::kIo, "read failed");
  return Status::Ok();
}

Status FileStore::readTail(int16_t no, size_t maxBytes, std::string& out, uint64_t& fileBytes) {
  std::string all;
  const Status s = readAll(no, all);
  fileBytes = all.size();
  if (s.ok()) out.append(all, all.size() - std::min(all.size(), maxBytes));
  return s;
}

Status DiskFileStore::readTail(int16_t no, size_t maxBytes, std::string& out, uint64_t& fileBytes) {
  auto it = open_.find(no);
  if (it == open_.end()) {
    return Status::Error(Status::Kind::kNotOpen, "file number " + std::to_string(no) + " not open");
  }
  std::fstream& in = *it->second;
  const std::streamoff here = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (here < 0 || end < 0) return Status::Error(Status::Kind::kIo, "cannot seek");
  fileBytes = uint64_t(end);
  const std::streamoff start = std::max<std::streamoff>(here, end - std::streamoff(maxBytes));
  in.seekg(start);
  // One read into a buffer of the right size: a tail of megabytes is read while the window waits.
  const size_t kept = out.size();
  out.resize(kept + size_t(end - start));
  const std::streamsize got = in.rdbuf()->sgetn(out.data() + kept, std::streamsize(end - start));
  out.resize(kept + size_t(std::max<std::streamsize>(got, 0)));
  if (got != std::streamsize(end - start)) return Status::Error(Status::Kind::kIo, "read failed");
  return Status::Ok();
}

void DiskFileStore::close(int16_t no) { open_.erase(no); }

bool DiskFileStore::isOpen(int16_t no) const { return open_.count(no) != 0; }

bool DiskFileStore::exists(const std::string& path) const {
  const std::filesystem::path native = nativePath(path);
  std::error_code ec;
  return !native.empty() && std::filesystem::is_regular_file(native, ec);
}

Status DiskFileStore::saveReplacing(const std::string& path, std::string_view content) {
  const std::filesystem::path target = nativePath(path);
  if (target.empty()) return Status::Error(Status::Kind::kInvalid, "path leaves the data folder");
  std::filesystem::path temp = target;
  temp += ".saving";
  Status status = Status::Ok();
  {
    std::ofstream out(temp, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open()) return IoError("cannot create", temp);
    status = writeRaw(out, content);
    out.close();
    if (status.ok() && out.fail()) status = IoError("cannot write", temp);
  }
  if (status.ok()) status = MoveReplacing(temp, target);
  std::error_code ec;
  if (!status.ok()) std::filesystem::remove(temp, ec);
  return status;
}

std::vector<DataFileInfo> DiskFileStore::listDataFolder() const {
  std::vector<DataFileInfo> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dataDir_, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const auto written = it->last_write_time(fileEc);
    const uint64_t bytes = it->file_size(fileEc);
    if (fileEc) continue;  // gone or unreadable since the folder was read
    const std::u8string name = it->path().filename().u8string();
    DataFileInfo info;
    info.path = "C:\\" + Utf8ToWin1252(std::string(name.begin(), name.end()));
    const auto sys = std::chrono::file_clock::to_sys(written);
    info.modified = LocalDateTime(std::chrono::system_clock::to_time_t(sys));
    info.bytes = bytes;
    found.push_back(std::move(info));
  }
  return found;
}

std::string DiskFileStore::whereIs(const std::string& path) const {
  const std::filesystem::path native = nativePath(path);
  if (native.empty()) return path;
  const std::u8string utf8 = native.u8string();
  return Utf8ToWin1252(std::string(utf8.begin(), utf8.end()));
}

}  // namespace vu1
