#include "host/installations.h"

#include <QFile>
#include <QLockFile>
#include <QString>
#include <algorithm>
#include <system_error>
#include <tuple>

#include "host/logbook_file.h"
#include "installation/field_text.h"
#include "installation/logbook.h"
#include "platform/file_store.h"
#include "platform/native_file.h"
#include "platform/operator_path.h"
#include "platform/win1252.h"
#include "testbook/entry_format.h"

namespace vu1::host {

namespace {

constexpr qint64 kMaxInfoBytes = 16384;
// Folders made for one name before giving up ("-2" to "-999").
constexpr int kMaxSuffix = 999;
constexpr int kLockWaitMs = 10000;

namespace fs = std::filesystem;

QString Native(const fs::path& p) { return QString::fromStdU16String(p.u16string()); }

std::string Shown(const fs::path& p) { return Win1252ToUtf8(OperatorPath(p).display()); }

// A date and time in the order in which they follow each other.
auto Sortable(const DateTime& d) { return std::tie(d.year, d.month, d.day, d.hour, d.minute); }

// The last component of p as UTF-8 text.
std::string FileNameText(const fs::path& p) {
  return QString::fromStdU16String(p.filename().u16string()).toStdString();
}

std::string Join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
  return joined;
}

std::string Nfc(const std::string& name) {
  return QString::fromStdString(name).normalized(QString::NormalizationForm_C).toStdString();
}

// The bytes of the folder's info file (at most kMaxInfoBytes + 1); nothing when the folder has
// none, and *why when it is there but cannot be read.
std::optional<QByteArray> InfoBytes(const fs::path& folder, std::string* why) {
  Status status = Status::Ok();
  const int fd = OpenNativeFile(folder / kInstallationInfoFileName, OpenHow::kReadFixed, &status);
  if (fd < 0) {
    if (status.kind() == Status::Kind::kNotFound) return std::nullopt;
    *why = Win1252ToUtf8(status.message());
    return QByteArray();
  }
  QFile in;
  if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    *why = "cannot open " + std::string(kInstallationInfoFileName);
    return QByteArray();
  }
  QByteArray text = in.read(kMaxInfoBytes + 1);
  if (in.error() != QFileDevice::NoError) *why = in.errorString().toStdString();
  return text;
}

// A folder with its info file as it could be read.
struct Found {
  InstallationFolder folder;
  bool named = false;  // the info file names the installation
};

// The folder as an installation; nothing when it has no info file.
std::optional<Found> ReadFolder(const fs::path& folder) {
  std::string why;
  const std::optional<QByteArray> bytes = InfoBytes(folder, &why);
  if (!bytes) return std::nullopt;
  InstallationInfoRead read =
      ReadInstallationInfo(std::string_view(bytes->constData(), size_t(bytes->size())));
  if (!why.empty()) read.problems.insert(read.problems.begin(), "cannot be read: " + why);
  Found found{{folder, std::move(read.info), false, {}}, read.named};
  if (!read.named) found.folder.info.name = FileNameText(folder);
  if (!read.problems.empty()) {
    found.folder.damage = std::string(kInstallationInfoFileName) + ": " + Join(read.problems);
  }
  return found;
}

// Opens the new file path, which must not exist yet, as out (unbuffered; out closes the handle).
// The native handle, for SyncNativeFile; -1 with *status set when the file cannot be had (one
// created but not opened is removed again).
int OpenNewFile(const fs::path& path, QFile& out, Status* status) {
  const int fd = OpenNativeFile(path, OpenHow::kCreateNew, status);
  if (fd < 0) return -1;
  if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    std::error_code ec;
    fs::remove(path, ec);
    *status = Status::Error(Status::Kind::kIo, "cannot open " + FileNameText(path));
    return -1;
  }
  return fd;
}

// Writes bytes as the new file path, which must not exist yet, and hands them to the disk. A
// failure leaves what was written for the caller to report; nothing else is touched.
Status WriteNewFile(const fs::path& path, std::string_view bytes) {
  Status status = Status::Ok();
  QFile out;
  const int fd = OpenNewFile(path, out, &status);
  if (fd < 0) return status;
  if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
    return Status::Error(Status::Kind::kIo,
                         FileNameText(path) + ": " + out.errorString().toStdString());
  }
  return SyncNativeFile(fd);
}

Status WriteInfo(const fs::path& folder, const InstallationInfo& info) {
  return WriteNewFile(folder / kInstallationInfoFileName, EncodeInstallationInfo(info));
}

// Every folder directly in root with an info file, whole or not; a link is not followed.
std::vector<Found> Folders(const fs::path& root) {
  std::vector<Found> found;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (std::optional<Found> f = ReadFolder(it->path())) found.push_back(std::move(*f));
  }
  return found;
}

// The installation called name (already in NFC) among folders, as OpenInstallation finds it.
std::optional<InstallationFolder> Lookup(std::vector<Found>& folders, const std::string& name) {
  for (Found& f : folders) {
    if (f.named && f.folder.info.name == name) return std::move(f.folder);
  }
  const std::string key = InstallationNameKey(name);
  for (Found& f : folders) {
    if (f.named && InstallationNameKey(f.folder.info.name) == key) return std::move(f.folder);
  }
  // A folder whose info file names nothing is the installation its folder name was made from.
  const std::string folderKey = InstallationNameKey(InstallationFolderName(name));
  for (Found& f : folders) {
    if (!f.named && InstallationNameKey(FileNameText(f.folder.folder)) == folderKey) {
      f.folder.info.name = name;
      return std::move(f.folder);
    }
  }
  return std::nullopt;
}

std::string Candidate(const std::string& base, int n) {
  if (n == 1) return base;
  const std::string suffix = "-" + std::to_string(n);
  return InstallationFolderName(
      std::string(CutUtf8(base, kInstallationMaxFolder - suffix.size() - 1)) + suffix);
}

// The keys of every name directly in root (files and links too: none may be hidden by a new
// folder that differs only in case or normalisation), with the bare folders among them.
struct RootNames {
  std::vector<std::string> keys;
  std::vector<std::pair<std::string, fs::path>> bareFolders;  // key, folder without an info file
};

RootNames NamesIn(const fs::path& root) {
  RootNames names;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string key = InstallationNameKey(FileNameText(it->path()));
    std::error_code infoEc;
    if (it->is_directory(ec) && !it->is_symlink(ec) &&
        fs::symlink_status(it->path() / kInstallationInfoFileName, infoEc).type() ==
            fs::file_type::not_found) {
      names.bareFolders.emplace_back(key, it->path());
    }
    names.keys.push_back(std::move(key));
  }
  return names;
}

// Copies the file open in `in` to the new file path, which must not exist yet, a piece at a time
// (a file of any size costs no more memory than a piece), and hands it to the disk. On failure
// the part written is removed, since it would pass for the whole file.
Status CopyToNewFile(QFile& in, const fs::path& path) {
  Status status = Status::Ok();
  QFile out;
  const int fd = OpenNewFile(path, out, &status);
  if (fd < 0) return status;
  constexpr qint64 kPiece = 65536;
  while (status.ok()) {
    const QByteArray piece = in.read(kPiece);
    if (in.error() != QFileDevice::NoError) {
      status = Status::Error(Status::Kind::kIo, in.errorString().toStdString());
    } else if (out.write(piece) != piece.size()) {
      status = Status::Error(Status::Kind::kIo,
                             FileNameText(path) + ": " + out.errorString().toStdString());
    } else if (piece.size() < kPiece) {
      status = SyncNativeFile(fd);
      if (status.ok()) return status;
    }
  }
  out.close();
  std::error_code ec;
  fs::remove(path, ec);
  return status;
}

// Keeps the folder's info file as "Anlage_beschaedigt.ini" ("-2" ... when taken) when it could
// not be read whole, before a save replaces it. The copy is the whole file, also beyond what the
// reader takes of it (kMaxInfoBytes): what lies there may be what the technician wrote.
Status KeepDamagedInfo(const fs::path& folder) {
  const std::optional<Found> found = ReadFolder(folder);
  if (!found || found->folder.damage.empty()) return Status::Ok();
  Status status = Status::Ok();
  const int fd = OpenNativeFile(folder / kInstallationInfoFileName, OpenHow::kReadFixed, &status);
  if (fd < 0) return Status::Ok();  // nothing that could be kept
  QFile in;
  if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseNativeFile(fd);
    return Status::Ok();
  }
  for (int n = 1; n <= 99; ++n) {
    const fs::path kept = folder / ("Anlage_beschaedigt" +
                                    (n == 1 ? std::string() : "-" + std::to_string(n)) + ".ini");
    std::error_code ec;
    if (fs::symlink_status(kept, ec).type() != fs::file_type::not_found) continue;
    const Status copied = CopyToNewFile(in, kept);
    if (copied.ok()) return copied;
    return Status::Error(Status::Kind::kIo,
                         "cannot keep the damaged info file: " + copied.message());
  }
  return Status::Error(Status::Kind::kIo, "too many kept damaged info files");
}

}  // namespace

std::string InstallationNameKey(const std::string& name) {
  return QString::fromStdString(name)
      .normalized(QString::NormalizationForm_C)
      .toCaseFolded()
      .toStdString();
}

std::optional<InstallationFolder> OpenInstallation(const fs::path& root, const std::string& typed,
                                                   std::string* error) {
  const Status valid = CheckInstallationName(typed);
  if (!valid.ok()) {
    *error = valid.message();
    return std::nullopt;
  }
  const std::string name = Nfc(typed);
  std::error_code ec;
  fs::create_directories(root, ec);
  QLockFile lock(Native(root / ".vu1-anlagen.lock"));
  if (!lock.tryLock(kLockWaitMs)) {
    *error = "cannot lock the data folder " + Shown(root) + " to look for the installation";
    return std::nullopt;
  }
  std::vector<Found> folders = Folders(root);
  if (std::optional<InstallationFolder> found = Lookup(folders, name)) return found;
  const std::string base = InstallationFolderName(name);
  const RootNames taken = NamesIn(root);
  const auto give = [&](const fs::path& folder) -> std::optional<InstallationFolder> {
    InstallationFolder made{folder, InstallationInfo{name, {}, {}, {}}, true};
    const Status written = WriteInfo(folder, made.info);
    if (!written.ok()) {
      *error = "cannot write the installation's info file: " + Win1252ToUtf8(written.message());
      return std::nullopt;
    }
    return made;
  };
  // A folder of that name without an info file (it was lost, or never written) is this one.
  for (const auto& [key, folder] : taken.bareFolders) {
    if (key == InstallationNameKey(base)) return give(folder);
  }
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const std::string candidate = Candidate(base, n);
    const std::string key = InstallationNameKey(candidate);
    if (std::find(taken.keys.begin(), taken.keys.end(), key) != taken.keys.end()) continue;
    const fs::path folder = root / fs::u8path(candidate);
    if (!fs::create_directory(folder, ec)) {
      if (ec) {
        *error = "cannot create the installation folder " + Shown(folder) + ": " + ec.message();
        return std::nullopt;
      }
      continue;  // taken meanwhile, or by a name this system's case rules match
    }
    std::optional<InstallationFolder> made = give(folder);
    if (!made) fs::remove(folder, ec);
    return made;
  }
  *error = "too many folders named like \"" + base + "\" in " + Shown(root);
  return std::nullopt;
}

std::optional<InstallationFolder> FindInstallation(const fs::path& root, const std::string& name) {
  if (!CheckInstallationName(name).ok()) return std::nullopt;
  std::vector<Found> folders = Folders(root);
  return Lookup(folders, Nfc(name));
}

Status SaveInstallationInfo(const fs::path& folder, const InstallationInfo& info) {
  if (const Status kept = KeepDamagedInfo(folder); !kept.ok()) return kept;
  DiskFileStore files(folder);
  return files.saveReplacing(OperatorPath(folder / kInstallationInfoFileName),
                             EncodeInstallationInfo(info));
}

std::vector<InstallationSummary> ListInstallations(const fs::path& root, Log& log) {
  std::vector<InstallationSummary> list;
  for (Found& f : Folders(root)) {
    if (!f.folder.damage.empty()) {
      log.line(Utf8ToWin1252("installation \"" + f.folder.info.name + "\" (" +
                             Shown(f.folder.folder) + "): " + f.folder.damage));
    }
    InstallationSummary s{std::move(f.folder), {}, {}, 0};
    DiskLogbookFile book(s.folder.folder / kLogbookFileName);
    const Status read = ReadLogbook(book, log, [&s](LogbookEntry e) {
      s.lastVisit = e.time;
      if (e.job != Job::kTestBook || e.outcome != Outcome::kDone) return;
      // The test's own date, which the entry file's name holds: an older entry fetched later
      // is not the newer test.
      const std::optional<DateTime> tested = EntryFileDate(e.file);
      if (!tested) return;
      if (!s.lastTest || Sortable(*tested) >= Sortable(*s.lastTest)) {
        s.lastTest = tested;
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
