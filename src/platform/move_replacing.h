#pragma once

#include <filesystem>

#include "platform/status.h"

namespace vu1 {

// Puts the complete file from over the file to (which may exist) in one step and returns ok, or
// an I/O failure naming to; on failure both files stay as they were. On Linux a rename, which is
// atomic and works while a reader holds the old file open (the reader keeps the old contents).
// On Windows a rename fails when the target exists, so MoveFileExW with
// MOVEFILE_REPLACE_EXISTING replaces it; it fails while another program holds the target open
// without sharing its deletion, and the caller reports that. Called by the safe save.
Status MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vu1
