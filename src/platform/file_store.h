#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/native_file.h"
#include "platform/operator_path.h"
#include "platform/status.h"

namespace vu1 {

// A file of the data folder as the listing finds it.
struct DataFileInfo {
  std::string path;   // "C:\\NAME", Windows-1252
  DateTime modified;  // local time of the last write
  uint64_t bytes = 0;
};

// True when path begins with drive C: ("C:\" or "c:/", any case): the tool's fixed names and the
// dialogs' initial folder "c:\" name the data folder that stands for it. The file store and the
// window's file dialogs decide by it.
bool IsDriveC(std::string_view path);

// Files by number, as the tool's handlers use them, and the operator's saves. Two kinds of path
// meet here and never mix:
// - The system's own fixed names "C:\NAME", Windows-1252 strings (any case, no folder inside:
//   "C:\VU1_Orte.txt", "C:\PLW.txt", "C:\VU1_Result.txt", "C:\VU1_Emulator_*.txt",
//   "C:\VU1_Buch_*.txt", "C:\VU1_Orte_unvollstaendig_*.txt"), and "c:\" itself, mean the data
//   folder that stands for drive C:. They are opened without following a symbolic link.
// - A path the operator chose (OperatorPath) is used as it stands, in Unicode.
class FileStore {
 public:
  virtual ~FileStore() = default;

  // The lowest file number (1 to 511) not in use; 0 when all are. Taking it reserves nothing.
  virtual int16_t freeFile() const = 0;
  // Creates (or empties) the fixed file name and opens it for writing under number no; refuses
  // a link or anything but a regular file at the name, and writes nothing then.
  virtual Status create(int16_t no, const std::string& name) = 0;
  // Creates the fixed file name afresh and opens it for writing under number no. Nothing may
  // stand at the name, not even a link: kBusy then, and nothing is touched. A download writes
  // its records into such a file, so that the file it would replace stays whole until the new
  // one is complete.
  virtual Status createNew(int16_t no, const std::string& name) = 0;
  // Puts the file open under number no in place of the fixed file name target: what was written
  // goes to the disk itself, the file is closed and renamed over target (which may exist). On
  // failure the file is closed under its own name and target stays as it was. The download calls
  // it once every record has arrived.
  virtual Status closeReplacing(int16_t no, const std::string& target) = 0;
  // Opens the fixed file name for reading under number no; refuses a link or anything but a
  // regular file (a device would never reach its end).
  virtual Status openRead(int16_t no, const std::string& name) = 0;
  // Opens a file the operator chose for reading under number no: a link is followed, anything
  // but a regular file refused; a missing file is kNotFound.
  virtual Status openRead(int16_t no, const OperatorPath& path) = 0;
  // Writes text and CR LF to file no. The line reaches the disk at the next flush().
  virtual Status writeLine(int16_t no, std::string_view text) = 0;
  // Hands everything written to the open files to the system, so that a crash or an unplugged
  // cable afterwards keeps every line. Called after each chunk of received data: one system
  // call per chunk instead of one per line keeps the capture ahead of the line.
  virtual Status flush() = 0;
  // Reads the rest of file no into out.
  virtual Status readAll(int16_t no, std::string& out) = 0;
  // Appends the last maxBytes of file no (all of it when it is shorter) to out, and gives its
  // whole size in fileBytes. The default reads all and keeps the end; the disk store seeks.
  virtual Status readTail(int16_t no, size_t maxBytes, std::string& out, uint64_t& fileBytes);
  // Closes file no, keeping what was written; harmless for a number not in use.
  virtual void close(int16_t no) = 0;
  virtual bool isOpen(int16_t no) const = 0;
  // Closes every open file, keeping what was written (the end of the program).
  virtual void closeAll() = 0;
  // True when anything (a file, a folder, a link) stands at the path the operator chose: the
  // saves ask before they replace it.
  virtual bool exists(const OperatorPath& path) const = 0;
  // Writes content to the path the operator chose as a whole: into a fresh, exclusively created
  // file beside the target, flushed to the disk and renamed over it (keeping the old file's
  // mode), so a failed save leaves an existing file unchanged and a link planted beside it is
  // never followed.
  virtual Status saveReplacing(const OperatorPath& path, std::string_view content) = 0;
  // Writes content as the fixed file name "C:\NAME" as a whole, as saveReplacing writes a chosen
  // path: into a fresh, exclusively created file beside it in the data folder, flushed to the
  // disk and renamed over the name. A failed write (a full disk) therefore leaves nothing at the
  // name, or the old file as it was, and never an empty or partial file. Refuses a link or
  // anything but a regular file at the name, and writes nothing then. The writers of whole
  // files of the tool (a test-book entry) call it.
  virtual Status saveFixed(const std::string& name, std::string_view content) = 0;
  // Where the fixed file name is, as the operator finds it (Windows-1252, for the tool's texts):
  // the disk store names the real file.
  virtual std::string whereIs(const std::string& name) const { return name; }
  // The regular files directly in the data folder, in no particular order; empty when the
  // folder does not exist yet.
  virtual std::vector<DataFileInfo> listDataFolder() const = 0;
};

// The bound of ReadWholeFile for a caller that takes a file of any size.
inline constexpr uint64_t kAnyFileSize = UINT64_MAX;

// Reads the whole file at name, a fixed name of the data folder, into *content (replacing what
// it held), through a free file number of its own that is closed again whatever happens. A file
// of more than maxBytes is not read whole: kInvalid with *content empty. *fileBytes, when given,
// receives the file's size once it could be opened (0 otherwise), so that a caller can say how
// large a refused file was. The callers that read a file of the tool or the operator as a whole
// use it instead of their own open, read and close.
Status ReadWholeFile(FileStore& files, const std::string& name, std::string* content,
                     uint64_t maxBytes = kAnyFileSize, uint64_t* fileBytes = nullptr);
// The same for a file the operator chose (FileStore::openRead of an OperatorPath).
Status ReadWholeFile(FileStore& files, const OperatorPath& path, std::string* content,
                     uint64_t maxBytes = kAnyFileSize, uint64_t* fileBytes = nullptr);

// Files on disk; the fixed names live in dataDir, which is created on first use.
class DiskFileStore : public FileStore {
 public:
  explicit DiskFileStore(std::filesystem::path dataDir);
  ~DiskFileStore() override;

  int16_t freeFile() const override;
  Status create(int16_t no, const std::string& name) override;
  Status createNew(int16_t no, const std::string& name) override;
  Status closeReplacing(int16_t no, const std::string& target) override;
  Status openRead(int16_t no, const std::string& name) override;
  Status openRead(int16_t no, const OperatorPath& path) override;
  Status writeLine(int16_t no, std::string_view text) override;
  Status flush() override;
  Status readAll(int16_t no, std::string& out) override;
  Status readTail(int16_t no, size_t maxBytes, std::string& out, uint64_t& fileBytes) override;
  void close(int16_t no) override;
  bool isOpen(int16_t no) const override;
  void closeAll() override;
  bool exists(const OperatorPath& path) const override;
  Status saveReplacing(const OperatorPath& path, std::string_view content) override;
  Status saveFixed(const std::string& name, std::string_view content) override;
  std::string whereIs(const std::string& name) const override;
  std::vector<DataFileInfo> listDataFolder() const override;

  // The file in the data folder that a "C:\" name means (a name with folders inside means a
  // file below it); empty for anything else, and for a name that would leave the data folder.
  std::filesystem::path nativePath(const std::string& name) const;
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // Makes dataDir the data folder from now on. Refused (false, nothing changes) while a file is
  // open, since it would go on being written in the old folder.
  bool setDataDir(std::filesystem::path dataDir);
  bool anyOpen() const { return !open_.empty(); }

 protected:
  // Writes bytes to an open stream; tests override it to inject failures.
  virtual Status writeRaw(std::ostream& out, std::string_view bytes);

 private:
  struct OpenFile;
  Status openNative(int16_t no, const std::filesystem::path& native, OpenHow how);
  // The whole save of saveReplacing and saveFixed: content into a fresh file beside target,
  // renamed over it.
  Status replaceWhole(const std::filesystem::path& target, std::string_view content);

  std::filesystem::path dataDir_;
  std::map<int16_t, std::unique_ptr<OpenFile>> open_;
};

}  // namespace vu1
