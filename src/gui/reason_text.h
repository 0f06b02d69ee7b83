#pragma once

#include <QString>
#include <string_view>

namespace vu1::gui {

// Why a job failed, as the window shows it. The core, the logs, --trace and vu1ctl keep their
// reasons in English; the window speaks German. The system's error messages (errno and, on
// Windows, the system's error codes: each kept by its code, its English text being the one the
// running system gives for it) and the tool's own English reasons that the table knows are put
// into German, each part of a composed reason ("cannot create PATH: No space left on device") on
// its own. What the table does not know (the unit's own words, a message of a library) is shown
// as it stands. reason is Windows-1252, as in the core.
QString GermanReason(std::string_view reason);
// The same, for a reason already decoded.
QString GermanReason(const QString& reason);

}  // namespace vu1::gui
