#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/status.h"

namespace vu1 {

// A file of the data folder as the listing finds it.
struct DataFileInfo {
  std::string path;   // "C:\\NAME", Windows-1252
  DateTime modified;  // local time of the last write
  uint64_t bytes = 0;
};

// Files by number, as the tool's handlers use them. Paths are Windows-1252 text. The system's own
// fixed names "C:\NAME" (any case, no folder inside: "C:\VU1_Orte.txt", "C:\PLW.txt",
// "C:\VU1_Result.txt", "C:\VU1_Emulator_*.txt", "C:\VU1_Buch_*.txt") and "c:\" itself mean the
// data folder that stands for drive C:. Any other path is the operator's own choice and used as
// it stands; only where "C:\" is no real drive (Linux) does any "C:\" path mean the data folder.
class FileStore {
 public:
  virtual ~FileStore() = default;

  // The lowest file number (1 to 511) not in use; 0 when all are. Taking it reserves nothing.
  virtual int16_t freeFile() const = 0;
  // Creates (or empties) the file at path and opens it for writing under number no.
  virtual Status create(int16_t no, const std::string& path) = 0;
  // Opens the file at path for reading under number no; fails for anything but a regular file
  // (a device would never reach its end).
  virtual Status openRead(int16_t no, const std::string& path) = 0;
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
  virtual bool exists(const std::string& path) const = 0;
  // Writes content to path as a whole: beside the target first, then renamed over it, so a
  // failed save leaves an existing file unchanged.
  virtual Status saveReplacing(const std::string& path, std::string_view content) = 0;
  // Where path is, as the operator finds it: the disk store names the real file.
  virtual std::string whereIs(const std::string& path) const { return path; }
  // The regular files directly in the data folder, in no particular order; empty when the
  // folder does not exist yet.
  virtual std::vector<DataFileInfo> listDataFolder() const = 0;
};

// Files on disk; the fixed names live in dataDir, which is created on first use.
class DiskFileStore : public FileStore {
 public:
  explicit DiskFileStore(std::filesystem::path dataDir);
  ~DiskFileStore() override;

  int16_t freeFile() const override;
  Status create(int16_t no, const std::string& path) override;
  Status openRead(int16_t no, const std::string& path) override;
  Status writeLine(int16_t no, std::string_view text) override;
  Status flush() override;
  Status readAll(int16_t no, std::string& out) override;
  Status readTail(int16_t no, size_t maxBytes, std::string& out, uint64_t& fileBytes) override;
  void close(int16_t no) override;
  bool isOpen(int16_t no) const override;
  void closeAll() override { open_.clear(); }
  bool exists(const std::string& path) const override;
  Status saveReplacing(const std::string& path, std::string_view content) override;
  std::string whereIs(const std::string& path) const override;
  std::vector<DataFileInfo> listDataFolder() const override;

  // The native path of a tool path; empty for a "C:\" name that would leave the data folder.
  std::filesystem::path nativePath(const std::string& path) const;
  const std::filesystem::path& dataDir() const { return dataDir_; }

 protected:
  // Writes bytes to an open stream; tests override it to inject failures.
  virtual Status writeRaw(std::ostream& out, std::string_view bytes);

 private:
  Status openStream(int16_t no, const std::string& path, std::ios::openmode mode);

  std::filesystem::path dataDir_;
  std::map<int16_t, std::unique_ptr<std::fstream>> open_;
};

}  // namespace vu1
