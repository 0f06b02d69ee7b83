#pragma once

#include <QFont>

namespace vu1::gui {

// The monospaced font of the views that show what the unit sent (rtfDrucker, rtfVU1), so its
// columns line up: "Lucida Console" where it is installed, otherwise the system's fixed-pitch
// font; the hint makes the font matcher fall back on a monospaced face either way.
QFont FixedPitchFont();

}  // namespace vu1::gui
