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
  bool created = false;  // OpenInstallation made it just now
};

// The installation called name (UTF-8) in the data folder root: the folder whose info file holds
// exactly that name, else a new folder (InstallationFolderName, with "-2", "-3", ... when that
// is taken) with its info file. Finding and creating hold a lock in root, so two programs
// opening the same new name at once make one folder. Nothing for a name CheckInstallationName
// refuses or a folder that cannot be made, with *error (English) saying why.
std::optional<InstallationFolder> OpenInstallation(const std::filesystem::path& root,
                                                   const std::string& name, std::string* error);

// The installation called name in root, when there is one; nothing is made.
std::optional<InstallationFolder> FindInstallation(const std::filesystem::path& root,
                                                   const std::string& name);

// The info file of the installation's folder replaced by info, as the tool's saves replace a
// file: written whole beside it, handed to the disk and renamed over it, so a failed write
// leaves the old one. The error says why (Windows-1252, with the system's reason).
Status SaveInstallationInfo(const std::filesystem::path& folder, const InstallationInfo& info);

// One installation as the list shows it.
struct InstallationSummary {
  InstallationFolder folder;
  std::optional<DateTime> lastVisit;  // the time of the logbook's last line
  std::optional<DateTime> lastTest;   // the last test-book entry fetched in full
  int lastTestFaults = 0;             // the addresses with a fault in that entry
};

// Every installation in root (folders with a valid info file; links are not followed), sorted by
// name. A damaged logbook line is reported in log and skipped.
std::vector<InstallationSummary> ListInstallations(const std::filesystem::path& root, Log& log);

// The technician's name for the logbook (UTF-8): the environment variable VU1_TECHNICIAN, else
// the login name, else "?".
std::string TechnicianName();

}  // namespace vu1::host
