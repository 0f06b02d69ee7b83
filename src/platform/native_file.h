#pragma once

#include <filesystem>
#include <optional>

#include "platform/status.h"

namespace vu1 {

// How a file is opened by the system's own calls, where the standard streams cannot say how.
enum class OpenHow {
  // The tool's fixed files in the data folder: a symbolic link (or a second hard link) at the
  // name is refused, so a link planted there can never make the tool write or read another file.
  kWriteFixed,  // created, or emptied once it is known to be the tool's own regular file
  kReadFixed,
  // A fixed file that only ever grows (an installation's logbook): created when missing, every
  // write lands at its end whoever else appends, nothing already in it is touched.
  kAppendFixed,
  // A file the operator chose to read: a link is followed, as the operator's dialog followed it.
  kReadChosen,
  // A fresh file beside the target of a save: created exclusively (it must not exist, not even
  // as a link), so nobody can have prepared it.
  kCreateNew,
};

// Opens path as how says, always as a regular file (a device or a pipe behind the name would
// never end or never answer). Returns a file descriptor the caller owns (binary mode on
// Windows), or -1 with *status saying why: kNotFound for a missing file, kInvalid for a link or
// anything but a regular file, kIo for what the system refused. Called by the disk store.
int OpenNativeFile(const std::filesystem::path& path, OpenHow how, Status* status);

// Closes a file descriptor OpenNativeFile gave, where no stream took it over.
void CloseNativeFile(int fd);

// Hands what was written to fd to the disk itself (fsync; FlushFileBuffers on Windows), so the
// rename of a save never puts an empty or partial file in place after a power cut.
Status SyncNativeFile(int fd);

// The permission bits of the regular file at path (not following a link); nothing when there is
// none, and always nothing on Windows, where a new file takes its folder's permissions.
std::optional<unsigned> RegularFileMode(const std::filesystem::path& path);
// Gives fd the permission bits mode, so that a save keeps the mode of the file it replaces.
Status SetNativeFileMode(int fd, unsigned mode);

}  // namespace vu1
