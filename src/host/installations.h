#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "installation/installation.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/status.h"

namespace vu1::host {

// An installation's folder inside the data folder, with what its info file holds.
struct InstallationFolder {
  std::filesystem::path folder;
  InstallationInfo info;
  bool created = false;  // OpenInstallation made it just now (or gave a bare folder its info)
  // What of its info file could not be read (English, UTF-8), for the log and the list; empty
  // when the file was read whole. A file that names nothing leaves the folder's name as the
  // installation's.
  std::string damage = {};
};

// The form in which two names are the same installation: Unicode NFC, case folded (UTF-8).
// "Süd" typed as one character or as u and a combining diaeresis, "SÜD" and "süd" are one name,
// as they are one folder on Windows, macOS and SMB shares.
std::string InstallationNameKey(const std::string& name);

// The installation called name (UTF-8) in the data folder root, else a new one. Found is, in this
// order: the folder whose info file holds exactly that name; one whose name has the same
// InstallationNameKey; the folder InstallationFolderName makes of the name (compared by key too)
// when its info file names nothing or cannot be read (damage says what), or when it has no info
// file at all (it is given one). Else a new folder is made (InstallationFolderName of the name
// in NFC, with "-2", "-3", ... when a file or folder of that key is there) with its info file.
// Finding and creating hold a lock in root, so two programs opening the same new name at once
// make one folder. Nothing for a name CheckInstallationName refuses or a folder that cannot be
// made, with *error (English) saying why.
std::optional<InstallationFolder> OpenInstallation(const std::filesystem::path& root,
                                                   const std::string& name, std::string* error);

// The installation called name in root as OpenInstallation finds it, when there is one; nothing
// is made or written.
std::optional<InstallationFolder> FindInstallation(const std::filesystem::path& root,
                                                   const std::string& name);

// The info file of the installation's folder replaced by info, as the tool's saves replace a
// file: written whole beside it, handed to the disk and renamed over it, so a failed write
// leaves the old one. An info file that could not be read whole is kept first as
// "Anlage_beschaedigt.ini" (numbered when that is taken), since what could not be read may be
// what the technician wrote by hand. The error says why (Windows-1252, with the system's reason).
Status SaveInstallationInfo(const std::filesystem::path& folder, const InstallationInfo& info);

// One installation as the list shows it.
struct InstallationSummary {
  InstallationFolder folder;
  std::optional<DateTime> lastVisit;  // the time of the logbook's last line
  std::optional<DateTime> lastTest;   // the unit's date of the newest test-book entry fetched
  int lastTestFaults = 0;             // the addresses with a fault in that entry
};

// Every installation in root (folders with an info file, whole or not; links are not followed),
// sorted by name. What of an info file could not be read and a damaged logbook line are reported
// in log (Windows-1252); the line is skipped, the installation stays.
std::vector<InstallationSummary> ListInstallations(const std::filesystem::path& root, Log& log);

// The technician's name for the logbook (UTF-8): the environment variable VU1_TECHNICIAN, else
// the login name, else "?".
std::string TechnicianName();

}  // namespace vu1::host
