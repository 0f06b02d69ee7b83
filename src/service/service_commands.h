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
void cmdWerseinstellungen_Click(Tool& t);
// Sets the unit's clock to the PC's, read once. A PC year the unit cannot hold sends nothing and
// says so in the status line.
void cmdUhrzeit_Click(Tool& t);

}  // namespace vu1
