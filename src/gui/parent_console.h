#pragma once

namespace vu1::gui {

#ifdef _WIN32
// vu1tool.exe is a window program: started from a console (cmd, PowerShell) it gets none, so what
// --help, --version and --list-ports print and what --set-password reads would go nowhere. This
// takes over the console it was started from for each standard stream the program was not given
// (a redirected one stays as it is). cmd does not wait for a window program: `start /wait vu1tool
// --set-password` makes it wait, so the two do not read the console at once. Call first in main.
void UseParentConsole();
#else
// Elsewhere a program started from a terminal has its streams.
inline void UseParentConsole() {}
#endif

}  // namespace vu1::gui
