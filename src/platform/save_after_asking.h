#pragma once

#include <functional>
#include <string>

#include "platform/file_store.h"
#include "platform/operator.h"
#include "platform/status.h"

namespace vu1 {

// Saves the file the operator chose at path as every save of the tool does: when anything stands
// there, the operator is asked kOverwriteQuestion first (flags 289, caption as the box's title,
// the path below the question), and only OK goes on; then what makeContent returns is written whole
// (FileStore::saveReplacing), so a failed save leaves an existing file as it was. Returns Ok when
// saved, kCancelled when the operator kept the existing file (nothing written, makeContent not
// called), or the save's failure. makeContent runs after the question, so a time it stamps into the
// file is the time of writing. The saves of the location texts, the printer text and the overview's
// exports call it.
Status SaveAfterAsking(FileStore& files, Operator& op, const OperatorPath& path,
                       const std::string& caption, const std::function<std::string()>& makeContent);

}  // namespace vu1
