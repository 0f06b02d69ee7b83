#include "platform/move_replacing.h"

#include <string>
#include <system_error>

#include "platform/operator_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vu1 {

Status MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
#ifdef _WIN32
  // Write-through: the call returns once the new file is in place on the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ec = std::error_code(int(GetLastError()), std::system_category());
  }
#else
  std::filesystem::rename(from, to, ec);
  if (!ec) {
    // The rename itself reaches the disk with its folder; a failure here loses nothing written.
    std::filesystem::path folder = to.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
#endif
  if (ec) {
    return Status::Error(Status::Kind::kIo,
                         "cannot replace " + OperatorPath(to).display() + ": " + ec.message());
  }
  return Status::Ok();
}

}  // namespace vu1
