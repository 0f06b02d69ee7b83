#pragma once

#include <QString>
#include <cstdio>
#include <optional>

#include "cli/cli_options.h"
#include "host/installations.h"

namespace vu1::cli {

class Session;

// The installation the run works in: with --anlage NAME the one in dataDir (the root), made
// when it does not exist yet (standard error says so); else nothing (dataDir itself). kExitDone
// with *chosen set, or kExitUsage (a name no installation can have) or kExitPort (a folder that
// cannot be made) after printing why to err. The session's running tool then chooses it, with
// the port it remembers.
int ChooseInstallation(const CliOptions& options, const QString& dataDir, std::FILE* err,
                       std::optional<host::InstallationFolder>* chosen);

// "anlagen": lists the installations of the data folder, one a line: name, last visit, last
// test and the faults found then.
int ListInstallationsCommand(Session& s);
// "log": prints the chosen installation's logbook; with --add TEXT adds TEXT as a note instead.
int LogbookCommand(Session& s);

}  // namespace vu1::cli
