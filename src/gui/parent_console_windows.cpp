#include <io.h>
#include <windows.h>

#include <cstdio>

#include "gui/parent_console.h"

namespace vu1::gui {

namespace {

bool Missing(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// Opens the console's device for stream as the C runtime's descriptor fd and as the system's
// standard handle which.
void Reopen(const char* device, const char* mode, std::FILE* stream, int fd, DWORD which) {
  if (!std::freopen(device, mode, stream)) return;
  if (::_fileno(stream) != fd) ::_dup2(::_fileno(stream), fd);
  ::SetStdHandle(which, reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}

}  // namespace

void UseParentConsole() {
  const bool in = Missing(STD_INPUT_HANDLE);
  const bool out = Missing(STD_OUTPUT_HANDLE);
  const bool err = Missing(STD_ERROR_HANDLE);
  if (!(in || out || err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (in) Reopen("CONIN$", "r", stdin, 0, STD_INPUT_HANDLE);
  if (out) Reopen("CONOUT$", "w", stdout, 1, STD_OUTPUT_HANDLE);
  if (err) Reopen("CONOUT$", "w", stderr, 2, STD_ERROR_HANDLE);
}

}  // namespace vu1::gui
