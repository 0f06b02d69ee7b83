#pragma once

#include <filesystem>

#include "installation/logbook.h"

namespace vu1::host {

// The logbook of an installation on disk. Each append takes the logbook's lock file (beside it,
// with the suffix ".lock"; a lock left by a crashed program is taken over), opens the logbook
// for appending without following a link, writes the line with one call, hands it to the disk
// and closes it again. The lock keeps lines whole where appending alone does not (a network
// share); holding the file open only for the moment of the write lets another program (another
// laptop on a shared folder) append between our lines.
class DiskLogbookFile : public LogbookFile {
 public:
  explicit DiskLogbookFile(std::filesystem::path file) : file_(std::move(file)) {}

  Status append(std::string_view line) override;
  Status read(const std::function<bool(std::string_view chunk)>& chunk) override;

  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace vu1::host
