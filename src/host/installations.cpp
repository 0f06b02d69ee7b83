#include "host/installations.h"

#include <QFile>
#include <QLockFile>
#include <QString>
#include <algorithm>
#include <system_error>

#include "host/logbook_file.h"
#include "installation/field_text.h"
#include "installation/logbook.h"
#include "platform/file_store.h"
#include "platform/native_file.h"
#include "platform/operator_path.h"
#include "platform/win1252.h"

namespace vu1::host {

namespace {

constexpr qint64 kMaxInfoBytes = 16384;
// Folders made for one name before giving up ("-2" to "-999").
constexpr int kMaxSuffix = 999;
constexpr int kLockWaitMs = 10000;

namespace fs = std::filesystem;

QString Native(const fs::path& p) { return QString::fromStdU16String(p.u16string()); }

std::string Shown(const fs::path& p) { return Win1252ToUtf8(OperatorPath(p).display()); }

// The info of the folder; nothing when it is no installation's folder.
std::optional<InstallationInfo> ReadInfo(const fs::path& folder) {
  Status status = Status::Ok();
  const int fd = OpenNativeFile(folder / kInstallationInfoFileName, OpenHow::kReadFixed, &status);
  if (fd < 0) return std::nullopt;
  QFile in;
  if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    return std::nullopt;
  }
  const QByteArray text = in.read(kMaxInfoBytes + 1);
  if (text.size() > kMaxInfoBytes) return std::nullopt;
  return DecodeInstallationInfo(std::string_view(text.constData(), size_t(text.size())));
}

Status WriteInfo(const fs::path& folder, const InstallationInfo& info) {
  Status status = Status::Ok();
  const int fd = OpenNativeFile(folder / kInstallationInfoFileName, OpenHow::kCreateNew, &status);
  if (fd < 0) return status;
  QFile out;
  if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    return Status::Error(Status::Kind::kIo, "cannot open the info file");
  }
  const std::string text = EncodeInstallationInfo(info);
  if (out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
    return Status::Error(Status::Kind::kIo, out.errorString().toStdString());
  }
  return SyncNativeFile(fd);
}

// Every folder directly in root with a valid info file; a link is not followed.
std::vector<InstallationFolder> Folders(const fs::path& root) {
  std::vector<InstallationFolder> found;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (std::optional<InstallationInfo> info = ReadInfo(it->path())) {
      found.push_back({it->path(), std::move(*info), false});
    }
  }
  return found;
}

std::string Candidate(const std::string& base, int n) {
  if (n == 1) return base;
  const std::string suffix = "-" + std::to_string(n);
  return InstallationFolderName(
      std::string(CutUtf8(base, kInstallationMaxFolder - suffix.size() - 1)) + suffix);
}

}  // namespace

std::optional<InstallationFolder> OpenInstallation(const fs::path& root, const std::string& name,
                                                   std::string* error) {
  const Status valid = CheckInstallationName(name);
  if (!valid.ok()) {
    *error = valid.message();
    return std::nullopt;
  }
  std::error_code ec;
  fs::create_directories(root, ec);
  QLockFile lock(Native(root / ".vu1-anlagen.lock"));
  if (!lock.tryLock(kLockWaitMs)) {
    *error = "cannot lock the data folder " + Shown(root) + " to look for the installation";
    return std::nullopt;
  }
  for (InstallationFolder& f : Folders(root)) {
    if (f.info.name == name) return std::move(f);
  }
  const std::string base = InstallationFolderName(name);
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const fs::path folder = root / fs::u8path(Candidate(base, n));
    if (!fs::create_directory(folder, ec)) {
      if (ec) {
        *error = "cannot create the installation folder " + Shown(folder) + ": " + ec.message();
        return std::nullopt;
      }
      continue;  // taken (by another installation, or a file of that name)
    }
    InstallationFolder made{folder, InstallationInfo{name, {}, {}, {}}, true};
    const Status written = WriteInfo(folder, made.info);
    if (!written.ok()) {
      *error = "cannot write the installation's info file: " + Win1252ToUtf8(written.message());
      fs::remove(folder, ec);
      return std::nullopt;
    }
    return made;
  }
  *error = "too many folders named like \"" + base + "\" in " + Shown(root);
  return std::nullopt;
}

std::optional<InstallationFolder> FindInstallation(const fs::path& root, const std::string& name) {
  for (InstallationFolder& f : Folders(root)) {
    if (f.info.name == name) return std::move(f);
  }
  return std::nullopt;
}

Status SaveInstallationInfo(const fs::path& folder, const InstallationInfo& info) {
  DiskFileStore files(folder);
  return files.saveReplacing(OperatorPath(folder / kInstallationInfoFileName),
                             EncodeInstallationInfo(info));
}

std::vector<InstallationSummary> ListInstallations(const fs::path& root, Log& log) {
  std::vector<InstallationSummary> list;
  for (InstallationFolder& f : Folders(root)) {
    InstallationSummary s{std::move(f), {}, {}, 0};
    DiskLogbookFile book(s.folder.folder / kLogbookFileName);
    const Status read = ReadLogbook(book, log, [&s](LogbookEntry e) {
      s.lastVisit = e.time;
      if (e.job == Job::kTestBook && e.outcome == Outcome::kDone) {
        s.lastTest = e.time;
        s.lastTestFaults = e.faults;
      }
    });
    if (!read.ok()) log.line("logbook: " + read.message());
    list.push_back(std::move(s));
  }
  std::sort(list.begin(), list.end(),
            [](const auto& a, const auto& b) { return a.folder.info.name < b.folder.info.name; });
  return list;
}

std::string TechnicianName() {
  for (const char* variable : {"VU1_TECHNICIAN", "USER", "USERNAME"}) {
    const QString value = qEnvironmentVariable(variable).simplified();
    if (value.isEmpty()) continue;
    std::string name = value.toStdString();
    name = std::string(CutUtf8(name, kInstallationMaxName));
    if (IsUtf8(name)) return name;
  }
  return "?";
}

}  // namespace vu1::host
