#include "platform/file_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <iterator>
#include <random>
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
  for (std::string_view prefix : {"VU1_Emulator_", "VU1_Buch_", "VU1_Orte_unvollstaendig_"}) {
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
  return Status::Error(Status::Kind::kIo, what + " " + OperatorPath(p).display() +
                                              (err ? std::string(": ") + std::strerror(err) : ""));
}

// A name for the fresh file of a save beside target: target's name and a random tail, so that
// nobody can prepare the file (or a link) at it beforehand.
std::filesystem::path BesideName(const std::filesystem::path& target, std::random_device& random) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string tail = ".saving-";
  for (int i = 0; i < 2; ++i) {
    for (unsigned r = random(), k = 0; k < 8; ++k, r >>= 4) tail += kDigits[r & 15];
  }
  std::filesystem::path beside = target;
  beside += tail;
  return beside;
}

// True for a name the tool could have written: it survives Windows-1252 unchanged.
bool IsWin1252Name(const std::string& utf8) { return Win1252ToUtf8(Utf8ToWin1252(utf8)) == utf8; }

}  // namespace

// An open file: the descriptor the system's own open gave (see OpenNativeFile), behind a
// buffered stream that owns and closes it.
struct DiskFileStore::OpenFile {
  OpenFile(int fd, std::ios::openmode mode) : buf(fd, mode | std::ios::binary), stream(&buf) {}
  __gnu_cxx::stdio_filebuf<char> buf;
  std::iostream stream;
  std::filesystem::path native;  // where it was opened
};

bool IsDriveC(std::string_view path) {
  return path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

DiskFileStore::DiskFileStore(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

bool DiskFileStore::setDataDir(std::filesystem::path dataDir) {
  if (anyOpen()) return false;
  dataDir_ = std::move(dataDir);
  return true;
}

DiskFileStore::~DiskFileStore() = default;

void DiskFileStore::closeAll() { open_.clear(); }

std::filesystem::path DiskFileStore::nativePath(const std::string& name) const {
  if (!IsDriveC(name)) return {};
  std::string rest = name.substr(3);
  if (IsFixedName(rest)) return rest.empty() ? dataDir_ : dataDir_ / FromWin1252(rest);
  // Any other "C:\" name is a file below the data folder (the folders of a Windows drive are
  // the operator's, and reach the store only as an OperatorPath).
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path relative = FromWin1252(rest).lexically_normal();
  if (relative.is_absolute() || relative.has_root_name()) return {};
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

Status DiskFileStore::openNative(int16_t no, const std::filesystem::path& native, OpenHow how) {
  if (no < 1 || no > kMaxFileNo) {
    return Status::Error(Status::Kind::kInvalid, "bad file number " + std::to_string(no));
  }
  if (open_.count(no)) {
    return Status::Error(Status::Kind::kBusy, "file number " + std::to_string(no) + " in use");
  }
  const bool write = how == OpenHow::kWriteFixed || how == OpenHow::kCreateNew;
  if (write) {
    std::error_code ec;
    std::filesystem::create_directories(native.parent_path(), ec);
  }
  Status status = Status::Ok();
  const int fd = OpenNativeFile(native, how, &status);
  if (fd < 0) return status;
  auto file = std::make_unique<OpenFile>(fd, write ? std::ios::out : std::ios::in);
  if (!file->buf.is_open()) {
    CloseNativeFile(fd);
    return IoError("cannot open", native);
  }
  file->native = native;
  open_[no] = std::move(file);
  return Status::Ok();
}

Status DiskFileStore::create(int16_t no, const std::string& name) {
  const std::filesystem::path native = nativePath(name);
  if (native.empty()) {
    return Status::Error(Status::Kind::kInvalid, "not a file of the data folder: " + name);
  }
  return openNative(no, native, OpenHow::kWriteFixed);
}

Status DiskFileStore::createNew(int16_t no, const std::string& name) {
  const std::filesystem::path native = nativePath(name);
  if (native.empty()) {
    return Status::Error(Status::Kind::kInvalid, "not a file of the data folder: " + name);
  }
  const Status s = openNative(no, native, OpenHow::kCreateNew);
  std::error_code ec;
  if (!s.ok() && s.kind() != Status::Kind::kBusy &&
      std::filesystem::exists(std::filesystem::symlink_status(native, ec))) {
    return Status::Error(Status::Kind::kBusy, OperatorPath(native).display() + " exists already");
  }
  return s;
}

Status DiskFileStore::closeReplacing(int16_t no, const std::string& target) {
  const std::filesystem::path to = nativePath(target);
  auto it = open_.find(no);
  if (it == open_.end()) {
    return Status::Error(Status::Kind::kNotOpen, "file number " + std::to_string(no) + " not open");
  }
  if (to.empty()) {
    open_.erase(it);
    return Status::Error(Status::Kind::kInvalid, "not a file of the data folder: " + target);
  }
  OpenFile& file = *it->second;
  const std::filesystem::path from = file.native;
  Status status = Status::Ok();
  errno = 0;
  if (!file.stream.flush()) status = IoError("cannot write", from);
  if (status.ok()) status = SyncNativeFile(file.buf.fd());
  errno = 0;
  if (!file.buf.close() && status.ok()) status = IoError("cannot write", from);
  open_.erase(it);
  if (status.ok()) status = MoveReplacing(from, to);
  return status;
}

Status DiskFileStore::openRead(int16_t no, const std::string& name) {
  const std::filesystem::path native = nativePath(name);
  if (native.empty()) {
    return Status::Error(Status::Kind::kInvalid, "not a file of the data folder: " + name);
  }
  return openNative(no, native, OpenHow::kReadFixed);
}

Status DiskFileStore::openRead(int16_t no, const OperatorPath& path) {
  if (path.empty()) return Status::Error(Status::Kind::kInvalid, "no file named");
  return openNative(no, path.native(), OpenHow::kReadChosen);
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
  // Straight into the stream's buffer: a capture writes a line per CR, and a copy per line would
  // cost an allocation each.
  Status s = writeRaw(it->second->stream, text);
  if (s.ok()) s = writeRaw(it->second->stream, "\r\n");
  return s;
}

Status DiskFileStore::flush() {
  Status result = Status::Ok();
  for (auto& [no, stream] : open_) {
    errno = 0;
    if (!stream->stream.flush() && result.ok()) {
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
  std::iostream& in = it->second->stream;
  char block[64 * 1024];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    out.append(block, size_t(in.gcount()));
  }
  if (in.bad()) return Status::Error(Status::Kind::kIo, "read failed");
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
  std::iostream& in = it->second->stream;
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

bool DiskFileStore::exists(const OperatorPath& path) const {
  std::error_code ec;
  return !path.empty() &&
         std::filesystem::exists(std::filesystem::symlink_status(path.native(), ec));
}

Status DiskFileStore::saveReplacing(const OperatorPath& path, std::string_view content) {
  const std::filesystem::path& target = path.native();
  const std::filesystem::path name = target.filename();
  if (name.empty() || name == "." || name == "..") {
    return Status::Error(Status::Kind::kInvalid, "no file name in " + path.display());
  }
  return replaceWhole(target, content);
}

Status DiskFileStore::saveFixed(const std::string& name, std::string_view content) {
  const std::filesystem::path native = nativePath(name);
  if (native.empty() || native == dataDir_) {
    return Status::Error(Status::Kind::kInvalid, "not a file of the data folder: " + name);
  }
  // What stands at the name is examined as the tool's own files are opened: a link or anything
  // but a regular file is refused, and nothing is written beside it. Any other failure (no
  // folder yet, none possible) is the fresh file's to report.
  Status status = Status::Ok();
  const int fd = OpenNativeFile(native, OpenHow::kReadFixed, &status);
  if (fd >= 0) CloseNativeFile(fd);
  if (status.kind() == Status::Kind::kInvalid) return status;
  std::error_code ec;
  std::filesystem::create_directories(native.parent_path(), ec);
  return replaceWhole(native, content);
}

Status DiskFileStore::replaceWhole(const std::filesystem::path& target, std::string_view content) {
  const std::optional<unsigned> mode = RegularFileMode(target);
  // A fresh name each time; should one be taken after all, the next is tried.
  std::random_device random;
  std::filesystem::path temp;
  Status status = Status::Ok();
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = BesideName(target, random);
    fd = OpenNativeFile(temp, OpenHow::kCreateNew, &status);
    std::error_code ec;
    if (fd < 0 && !std::filesystem::exists(std::filesystem::symlink_status(temp, ec))) break;
  }
  if (fd < 0) return status;
  {
    OpenFile file(fd, std::ios::out);
    if (!file.buf.is_open()) {
      CloseNativeFile(fd);
      status = IoError("cannot create", temp);
    } else {
      status = writeRaw(file.stream, content);
      if (status.ok() && !file.stream.flush()) status = IoError("cannot write", temp);
      if (status.ok() && mode) status = SetNativeFileMode(file.buf.fd(), *mode);
      if (status.ok()) status = SyncNativeFile(file.buf.fd());
      errno = 0;
      if (!file.buf.close() && status.ok()) status = IoError("cannot write", temp);
    }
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
    const std::u8string u8name = it->path().filename().u8string();
    const std::string name(u8name.begin(), u8name.end());
    // A name Windows-1252 cannot hold is no file of the tool; shown with "?" it would name
    // another file.
    if (!IsWin1252Name(name)) continue;
    DataFileInfo info;
    info.path = "C:\\" + Utf8ToWin1252(name);
    const auto sys = std::chrono::file_clock::to_sys(written);
    info.modified = LocalDateTime(std::chrono::system_clock::to_time_t(sys));
    info.bytes = bytes;
    found.push_back(std::move(info));
  }
  return found;
}

std::string DiskFileStore::whereIs(const std::string& name) const {
  const std::filesystem::path native = nativePath(name);
  if (native.empty()) return name;
  const std::u8string utf8 = native.u8string();
  return Utf8ToWin1252(std::string(utf8.begin(), utf8.end()));
}

namespace {

template <typename Name>
Status ReadWhole(FileStore& files, const Name& name, std::string* content, uint64_t maxBytes,
                 uint64_t* fileBytes) {
  content->clear();
  uint64_t bytes = 0;
  const int16_t no = files.freeFile();
  Status s = files.openRead(no, name);
  if (s.ok()) {
    if (maxBytes == kAnyFileSize) {
      s = files.readAll(no, *content);
      bytes = content->size();
    } else {
      // At most maxBytes are read: a larger file is refused on the size the tail read reports,
      // never held whole.
      s = files.readTail(no, size_t(std::min<uint64_t>(maxBytes, SIZE_MAX)), *content, bytes);
    }
  }
  files.close(no);
  if (fileBytes) *fileBytes = bytes;
  if (s.ok() && bytes > maxBytes) {
    content->clear();
    s = Status::Error(Status::Kind::kInvalid, "the file has " + std::to_string(bytes) +
                                                  " bytes, more than " + std::to_string(maxBytes));
  }
  if (!s.ok()) content->clear();
  return s;
}

}  // namespace

Status ReadWholeFile(FileStore& files, const std::string& name, std::string* content,
                     uint64_t maxBytes, uint64_t* fileBytes) {
  return ReadWhole(files, name, content, maxBytes, fileBytes);
}

Status ReadWholeFile(FileStore& files, const OperatorPath& path, std::string* content,
                     uint64_t maxBytes, uint64_t* fileBytes) {
  return ReadWhole(files, path, content, maxBytes, fileBytes);
}

}  // namespace vu1
