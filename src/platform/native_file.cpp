/*
 * Opens, syncs and sets the mode of files through the system's own calls, with one implementation
 * for Windows and one for POSIX. Both open the name first and then examine the open handle, so the
 * checks for a link, a regular file and extra hard links apply to the very file that was opened.
 * On any refusal the handle is closed again and -1 returned with *status set. A fixed file is
 * emptied only after every check passed, so a refused name is never truncated.
 */
#include "platform/native_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/operator_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vu1 {

namespace {

// Every way of opening except the operator's own choice refuses to follow a link at the name.
bool NoFollow(OpenHow how) { return how != OpenHow::kReadChosen; }

// The path in a message: Windows-1252, as every text of the core.
std::string Shown(const std::filesystem::path& path) { return OperatorPath(path).display(); }

// kInvalid, with the shown path followed by the reason.
Status Refused(const std::filesystem::path& path, const char* why) {
  return Status::Error(Status::Kind::kInvalid, Shown(path) + " " + why);
}

constexpr const char* kIsLink =
    "is a symbolic link; the tool does not follow links in its data folder";
constexpr const char* kNotRegular = "is not a regular file";
constexpr const char* kMoreNames = "has further names (hard links); the tool does not write it";

}  // namespace

#ifdef _WIN32

namespace {

// Reads the last error first, before any other call can replace it; a missing file or folder
// becomes kNotFound, anything else kIo.
Status LastError(const char* what, const std::filesystem::path& path) {
  const DWORD err = GetLastError();
  const Status::Kind kind = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
                                ? Status::Kind::kNotFound
                                : Status::Kind::kIo;
  return Status::Error(kind, std::string(what) + " " + Shown(path) + ": " +
                                 std::system_category().message(int(err)));
}

}  // namespace

int OpenNativeFile(const std::filesystem::path& path, OpenHow how, Status* status) {
  const bool write =
      how == OpenHow::kWriteFixed || how == OpenHow::kCreateNew || how == OpenHow::kAppendFixed;
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file.
  const DWORD access = how == OpenHow::kAppendFixed ? (FILE_APPEND_DATA | SYNCHRONIZE)
                       : write                      ? GENERIC_WRITE
                                                    : GENERIC_READ;
  // Full sharing lets other programs read, write, rename or delete the file while it is open here.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // CREATE_NEW fails when anything stands at the name; OPEN_ALWAYS creates a missing file but
  // truncates nothing; a read needs an existing file.
  const DWORD disposition = how == OpenHow::kCreateNew ? CREATE_NEW
                            : write                    ? OPEN_ALWAYS
                                                       : OPEN_EXISTING;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of what it points to.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (NoFollow(how) ? FILE_FLAG_OPEN_REPARSE_POINT : DWORD(0));
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *status = LastError(write ? "cannot create" : "cannot open", path);
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  Status checked = Status::Ok();
  if (!GetFileInformationByHandle(h, &info)) {
    checked = LastError("cannot examine", path);
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // With FILE_FLAG_OPEN_REPARSE_POINT, a link at the name is opened itself and carries this
    // attribute.
    checked = Refused(path, kIsLink);
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
             GetFileType(h) != FILE_TYPE_DISK) {
    // A console, pipe or device handle reports a file type other than FILE_TYPE_DISK.
    checked = Refused(path, kNotRegular);
  } else if (write && info.nNumberOfLinks > 1) {
    // Writing a file that shares its data with other names would change it under those names too;
    // reading it is allowed.
    checked = Refused(path, kMoreNames);
  } else if (how == OpenHow::kWriteFixed && !SetEndOfFile(h)) {  // at its start: emptied
    checked = LastError("cannot empty", path);
  }
  if (!checked.ok()) {
    // No descriptor owns the handle yet, so it is closed directly.
    CloseHandle(h);
    *status = checked;
    return -1;
  }
  // From here the CRT descriptor owns the handle, and _close releases both.
  const int fd = _open_osfhandle(
      reinterpret_cast<intptr_t>(h),
      _O_BINARY | (write ? _O_WRONLY : _O_RDONLY) | (how == OpenHow::kAppendFixed ? _O_APPEND : 0));
  if (fd < 0) {
    // _open_osfhandle failed, so the handle still belongs to this function and must be closed
    // here.
    CloseHandle(h);
    *status = Status::Error(Status::Kind::kIo, "cannot open " + Shown(path));
    return -1;
  }
  *status = Status::Ok();
  return fd;
}

void CloseNativeFile(int fd) { _close(fd); }

Status SyncNativeFile(int fd) {
  // _get_osfhandle recovers the Windows handle behind the descriptor without taking ownership.
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
    return Status::Error(
        Status::Kind::kIo,
        "cannot flush to the disk: " + std::system_category().message(int(GetLastError())));
  }
  return Status::Ok();
}

std::optional<unsigned> RegularFileMode(const std::filesystem::path&) { return std::nullopt; }

// The mode is ignored, so a save runs the same steps on both systems.
Status SetNativeFileMode(int, unsigned) { return Status::Ok(); }

#else

namespace {

// err is passed in because errno may change before the message is built.
Status Errno(const char* what, const std::filesystem::path& path, int err) {
  return Status::Error(err == ENOENT ? Status::Kind::kNotFound : Status::Kind::kIo,
                       std::string(what) + " " + Shown(path) + ": " + std::strerror(err));
}

}  // namespace

int OpenNativeFile(const std::filesystem::path& path, OpenHow how, Status* status) {
  // O_NONBLOCK: opening a pipe would otherwise wait for its other end; it is refused below.
  int flags = O_CLOEXEC | O_NONBLOCK | (NoFollow(how) ? O_NOFOLLOW : 0);
  switch (how) {
    case OpenHow::kWriteFixed:
      // Not O_TRUNC: the file is emptied only once it is known to be the tool's own.
      flags |= O_WRONLY | O_CREAT;
      break;
    case OpenHow::kCreateNew:
      // O_EXCL with O_CREAT fails when anything exists at the name, a dangling link included.
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
    case OpenHow::kAppendFixed:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      // kReadFixed and kReadChosen open read-only.
      flags |= O_RDONLY;
  }
  const bool write =
      how == OpenHow::kWriteFixed || how == OpenHow::kCreateNew || how == OpenHow::kAppendFixed;
  int fd;
  // A signal can interrupt open(); it is then tried again.
  do {
    // 0666 is reduced by the process's umask for a newly created file.
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // errno is saved before any further call can overwrite it.
    const int err = errno;
    // ELOOP: the name is a link; ENXIO: a pipe without a reader, a device without its device.
    if (NoFollow(how) && err == ELOOP) {
      *status = Refused(path, kIsLink);
    } else if (err == ENXIO) {
      *status = Refused(path, kNotRegular);
    } else {
      *status = Errno(write ? "cannot create" : "cannot open", path, err);
    }
    return -1;
  }
  // fstat examines the opened descriptor, not the name, which may have changed since.
  struct stat info {};
  Status checked = Status::Ok();
  if (::fstat(fd, &info) != 0) {
    checked = Errno("cannot examine", path, errno);
  } else if (!S_ISREG(info.st_mode)) {
    // A directory can be opened read-only, so it is refused here.
    checked = Refused(path, kNotRegular);
  } else if (write && info.st_nlink > 1) {
    checked = Refused(path, kMoreNames);
  } else if (how == OpenHow::kWriteFixed && ::ftruncate(fd, 0) != 0) {
    checked = Errno("cannot empty", path, errno);
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    // O_NONBLOCK only kept the open from waiting; if clearing it fails, the file is refused as
    // well.
    checked = Errno("cannot open", path, errno);
  }
  if (!checked.ok()) {
    ::close(fd);
    *status = checked;
    return -1;
  }
  *status = Status::Ok();
  return fd;
}

void CloseNativeFile(int fd) { ::close(fd); }

// fsync returns only once the file's data and metadata have reached the device.
Status SyncNativeFile(int fd) {
  if (::fsync(fd) != 0) {
    return Status::Error(Status::Kind::kIo,
                         std::string("cannot flush to the disk: ") + std::strerror(errno));
  }
  return Status::Ok();
}

std::optional<unsigned> RegularFileMode(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow a link, so a link at path yields no mode, as do a missing file and
  // anything but a regular file.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return unsigned(info.st_mode & 0777);  // not set-user-ID and the like: this process wrote it
}

Status SetNativeFileMode(int fd, unsigned mode) {
  // fchmod changes the fresh file behind fd, whatever its name points to by now.
  if (::fchmod(fd, mode_t(mode)) != 0) {
    return Status::Error(Status::Kind::kIo,
                         std::string("cannot keep the file's mode: ") + std::strerror(errno));
  }
  return Status::Ok();
}

#endif

}  // namespace vu1
