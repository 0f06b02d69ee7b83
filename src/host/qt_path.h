#pragma once

#include <QString>
#include <optional>

#include "platform/operator_path.h"

namespace vu1::host {

// A path the operator chose, from Qt's text of it (a file dialog's answer, a command-line
// argument), as it stands: the file name's UTF-8 bytes on Linux, UTF-16 on Windows. Nothing for
// a text no file system can hold as a name: empty, with a NUL character (the system's calls
// would cut the name there) or with half a surrogate pair (it has no UTF-8); either would open
// another file.
std::optional<OperatorPath> ToOperatorPath(const QString& path);
// The path as Qt shows it, for the window's texts.
QString FromOperatorPath(const OperatorPath& path);

}  // namespace vu1::host
