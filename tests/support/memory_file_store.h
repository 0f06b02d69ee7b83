#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_store.h"

namespace vu1::test {

// Files held in memory, for the fuzz targets (which run a tool millions of times and must not
// touch the disk) and for tests that only look at what was written. Paths name files as the
// disk store does: "C:\NAME" (any case of the drive letter, "\" or "/") is the data folder's
// NAME; the paths the operator chose are files of their own. Every write is whole at once, so
// flush() always succeeds.
class MemoryFileStore : public FileStore {
 public:
  int16_t freeFile() const override;
  Status create(int16_t no, const std::string& path) override;
  Status createNew(int16_t no, const std::string& path) override;
  Status closeReplacing(int16_t no, const std::string& target) override;
  Status openRead(int16_t no, const std::string& path) override;
  Status openRead(int16_t no, const OperatorPath& path) override;
  Status writeLine(int16_t no, std::string_view text) override;
  Status flush() override { return Status::Ok(); }
  Status readAll(int16_t no, std::string& out) override;
  void close(int16_t no) override { open_.erase(no); }
  bool isOpen(int16_t no) const override { return open_.count(no) != 0; }
  void closeAll() override { open_.clear(); }
  bool exists(const OperatorPath& path) const override;
  Status saveReplacing(const OperatorPath& path, std::string_view content) override;
  Status saveFixed(const std::string& path, std::string_view content) override;
  // The data folder's files ("C:\\NAME" keys without a further "\\"), with the time set by
  // setModified (1 January 2000 unless set).
  std::vector<DataFileInfo> listDataFolder() const override;

  // The bytes of the data folder's file "C:\NAME"; "" when there is none.
  std::string read(const std::string& path) const;
  // The bytes of the file the operator chose; "" when there is none.
  std::string read(const OperatorPath& path) const;
  // Puts a file with content at "C:\NAME", or where the operator would choose it.
  void put(const std::string& path, std::string content);
  void put(const OperatorPath& path, std::string content);
  // Every file by its key ("C:\NAME" for the data folder's files).
  const std::map<std::string, std::string>& files() const { return files_; }
  // The modification time the listing reports for path.
  void setModified(const std::string& path, const DateTime& when);
  // How many file numbers are open.
  size_t openCount() const { return open_.size(); }
  // Forgets every file and every open number: the store as it was built.
  void clear();

 private:
  struct Open {
    std::string* content;  // a node of files_ or chosen_, which stays until clear()
    bool writing = false;
    size_t readPos = 0;
  };
  Status check(int16_t no) const;

  std::map<std::string, std::string> files_;
  std::map<std::filesystem::path, std::string> chosen_;
  std::map<std::string, DateTime> modified_;
  std::map<int16_t, Open> open_;
};

}  // namespace vu1::test
