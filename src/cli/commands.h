#pragma once

#include "cli/session.h"

namespace vu1::cli {

// Runs the command of the session's options (started, not yet finished); returns the exit code.
// Each command fires the handlers the window's controls fire and waits for the state that says
// the job is done.
int RunCommand(Session& s);

}  // namespace vu1::cli
