#pragma once

#include <string>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// What became of an export.
struct ExportOutcome {
  bool saved = false;
  OperatorPath path;    // the path the operator chose; empty when the dialog was cancelled
  std::string failure;  // why the save failed (English, as logged); empty when it did not
};

// Saves content, which the caller made, at a path the operator chooses in the save dialog of
// spec: an existing file is replaced only after the operator confirms the question the other
// saves ask ("Die Datei ist bereits vorhanden..."), and then whole at once (saveReplacing), so a
// failed save leaves it as it was. A failure is logged. Called by the window "\334bersicht".
ExportOutcome SaveExport(Tool& t, const FileDialogSpec& spec, std::string_view content);

}  // namespace vu1
