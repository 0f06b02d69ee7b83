/*
 * Keeps every file as a string in one of two maps: data folder files under a normalised "C:\NAME"
 * key, and operator-chosen files under their native path. A file number opened by create or
 * openRead points straight at its map node, so writeLine and readAll work on the stored bytes and
 * read() sees every line at once. The pointer stays valid because map nodes do not move until they
 * are erased or clear() runs. closeReplacing ends a written file by moving its bytes to the target
 * key.
 */
#include "support/memory_file_store.h"

#include <algorithm>

namespace vu1::test {

namespace {

// File numbers run from 1 to 511: check() refuses anything outside that range, and freeFile()
// answers 0 when every number is taken.
constexpr int16_t kMaxFileNo = 511;

// The key of a data folder name: "C:\" and the name with "/" as "\". Empty for anything else,
// and for a name that climbs out of the data folder.
std::string KeyOf(const std::string& path) {
  // Example: "c:/x/../a.txt" passes this test and becomes "x\..\a.txt", which contains "\..\" and
  // so gives an empty key, while "c:/sub/a.txt" gives "C:\sub\a.txt".
  const bool driveC = path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' &&
                      (path[2] == '\\' || path[2] == '/');
  if (!driveC) return {};
  std::string rest = path.substr(3);
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  if (rest == ".." || rest.starts_with("..\\") || rest.find("\\..\\") != std::string::npos ||
      rest.ends_with("\\..")) {
    return {};
  }
  return "C:\\" + rest;
}

Status NotOpen(int16_t no) {
  return Status::Error(Status::Kind::kNotOpen, "file number " + std::to_string(no) + " not open");
}

}  // namespace

int16_t MemoryFileStore::freeFile() const {
  // Scans upward, so the lowest free number wins: with 1 and 3 open, the answer is 2.
  for (int16_t no = 1; no <= kMaxFileNo; ++no) {
    if (!open_.count(no)) return no;
  }
  return 0;
}

Status MemoryFileStore::check(int16_t no) const {
  if (no < 1 || no > kMaxFileNo) {
    return Status::Error(Status::Kind::kInvalid, "bad file number " + std::to_string(no));
  }
  // An open number is refused, not reopened, so its earlier handle stays in place.
  if (open_.count(no)) {
    return Status::Error(Status::Kind::kBusy, "file number " + std::to_string(no) + " in use");
  }
  return Status::Ok();
}

Status MemoryFileStore::create(int16_t no, const std::string& path) {
  if (Status s = check(no); !s.ok()) return s;
  const std::string key = KeyOf(path);
  if (key.empty()) return Status::Error(Status::Kind::kInvalid, "not a file of the data folder");
  // operator[] makes the file when it is missing, and clear() then truncates an existing one, so
  // creating an existing name starts it empty.
  std::string& content = files_[key];
  content.clear();
  open_[no] = Open{&content, true, 0};
  return Status::Ok();
}

Status MemoryFileStore::createNew(int16_t no, const std::string& path) {
  // An invalid path gives an empty key that no file has, so create() below reports it as invalid.
  if (files_.count(KeyOf(path))) {
    return Status::Error(Status::Kind::kBusy, path + " exists already");
  }
  return create(no, path);
}

Status MemoryFileStore::closeReplacing(int16_t no, const std::string& target) {
  const auto it = open_.find(no);
  if (it == open_.end()) return NotOpen(no);
  const std::string* content = it->second.content;
  // The number is closed before the target is checked, so a refused target still leaves the number
  // free.
  open_.erase(it);
  const std::string key = KeyOf(target);
  if (key.empty()) return Status::Error(Status::Kind::kInvalid, "not a file of the data folder");
  // Finds the file by the address of its bytes. Nothing moves when the file already sits at the
  // target or when the bytes belong to an operator-chosen file, and both cases answer Ok.
  // Inserting at key leaves from valid, so it can be erased afterwards.
  for (auto from = files_.begin(); from != files_.end(); ++from) {
    if (&from->second != content || from->first == key) continue;
    files_[key] = std::move(from->second);
    files_.erase(from);
    return Status::Ok();
  }
  return Status::Ok();
}

Status MemoryFileStore::openRead(int16_t no, const std::string& path) {
  if (Status s = check(no); !s.ok()) return s;
  const std::string key = KeyOf(path);
  if (key.empty()) return Status::Error(Status::Kind::kInvalid, "not a file of the data folder");
  const auto it = files_.find(key);
  if (it == files_.end()) return Status::Error(Status::Kind::kNotFound, "no file " + path);
  open_[no] = Open{&it->second, false, 0};
  return Status::Ok();
}

Status MemoryFileStore::openRead(int16_t no, const OperatorPath& path) {
  if (Status s = check(no); !s.ok()) return s;
  const auto it = chosen_.find(path.native());
  if (it == chosen_.end())
    return Status::Error(Status::Kind::kNotFound, "no file " + path.display());
  open_[no] = Open{&it->second, false, 0};
  return Status::Ok();
}

Status MemoryFileStore::writeLine(int16_t no, std::string_view text) {
  const auto it = open_.find(no);
  if (it == open_.end()) return NotOpen(no);
  if (!it->second.writing) {
    return Status::Error(Status::Kind::kInvalid,
                         "file number " + std::to_string(no) + " is open for reading");
  }
  it->second.content->append(text).append("\r\n");
  return Status::Ok();
}

Status MemoryFileStore::readAll(int16_t no, std::string& out) {
  const auto it = open_.find(no);
  if (it == open_.end()) return NotOpen(no);
  const std::string& content = *it->second.content;
  // min guards against a position past the end, which is left when another number re-created the
  // file while it was open for reading. Afterwards readPos equals the size, so a second call gives
  // "" unless lines were added.
  const size_t from = std::min(it->second.readPos, content.size());
  out.assign(content, from);
  it->second.readPos = content.size();
  return Status::Ok();
}

bool MemoryFileStore::exists(const OperatorPath& path) const {
  return chosen_.count(path.native()) != 0;
}

Status MemoryFileStore::saveReplacing(const OperatorPath& path, std::string_view content) {
  // Chosen paths live in chosen_, apart from files_, so a chosen "C:\NAME" never reaches the data
  // folder.
  if (!path.native().has_filename()) return Status::Error(Status::Kind::kInvalid, "no file name");
  chosen_[path.native()] = std::string(content);
  return Status::Ok();
}

Status MemoryFileStore::saveFixed(const std::string& path, std::string_view content) {
  const std::string key = KeyOf(path);
  // A bare "C:\" names the folder itself, not a file.
  if (key.empty() || key == "C:\\") {
    return Status::Error(Status::Kind::kInvalid, "not a file of the data folder");
  }
  files_[key] = std::string(content);
  return Status::Ok();
}

std::string MemoryFileStore::read(const std::string& path) const {
  const auto it = files_.find(KeyOf(path));
  return it == files_.end() ? std::string() : it->second;
}

std::string MemoryFileStore::read(const OperatorPath& path) const {
  const auto it = chosen_.find(path.native());
  return it == chosen_.end() ? std::string() : it->second;
}

void MemoryFileStore::put(const std::string& path, std::string content) {
  const std::string key = KeyOf(path);
  // A path outside the data folder is ignored without a word.
  if (!key.empty()) files_[key] = std::move(content);
}

void MemoryFileStore::put(const OperatorPath& path, std::string content) {
  chosen_[path.native()] = std::move(content);
}

void MemoryFileStore::clear() {
  files_.clear();
  chosen_.clear();
  // Open handles point into the maps being emptied, so they are dropped too.
  modified_.clear();
  open_.clear();
}

void MemoryFileStore::setModified(const std::string& path, const DateTime& when) {
  const std::string key = KeyOf(path);
  if (!key.empty()) modified_[key] = when;
}

std::vector<DataFileInfo> MemoryFileStore::listDataFolder() const {
  std::vector<DataFileInfo> found;
  for (const auto& [key, content] : files_) {
    // Only files directly in the folder count: "C:\sub\a.txt" has a "\" at index 6 and is skipped.
    if (!key.starts_with("C:\\") || key.find('\\', 3) != std::string::npos) continue;
    DataFileInfo info;
    info.path = key;
    if (auto it = modified_.find(key); it != modified_.end()) info.modified = it->second;
    info.bytes = content.size();
    found.push_back(std::move(info));
  }
  return found;
}

}  // namespace vu1::test
