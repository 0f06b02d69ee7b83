#pragma once

#include <optional>
#include <string>

#include "app/tool.h"

namespace vu1 {

// The eleven bytes of the clock command for time t: 3 "%" hour minute second day month
// (year - 2000) weekday "%" 4, each data byte binary. Empty when the year is outside 2000 to 2255.
std::optional<std::string> ClockCommand(const DateTime& t);

void cmdLichtOn_Click(Tool& t);
void cmdLichtOff_Click(Tool& t);
// The question before the factory settings (OK and Cancel, Cancel preselected).
inline constexpr const char* kFactorySettingsQuestion =
    "Der VU1 wird auf Werkseinstellungen zur\xFC"
    "ckgesetzt.\r\nDas kann nicht r\xFC"
    "ckg\xE4ngig gemacht werden. Fortfahren?";

// "Werkseinstellungen": asks kFactorySettingsQuestion first; OK sends the command
// (SendFactorySettings), Cancel sends nothing and reports no job.
void cmdWerseinstellungen_Click(Tool& t);
// Sends the framed factory settings command "$" without a question: vu1ctl's
// "factory-reset --yes", whose --yes is the answer.
void SendFactorySettings(Tool& t);
// Sets the unit's clock to the PC's, read once. A PC year the unit cannot hold sends nothing and
// says so in the status line.
void cmdUhrzeit_Click(Tool& t);

}  // namespace vu1
