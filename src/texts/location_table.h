#pragma once

#include <string>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

inline constexpr int kAddressCount = 999;

// Blanks removed at both ends.
std::string_view Trim(std::string_view text);

// Builds the location text table: header row, addresses 001 to 999, every text the default
// " Keine Ortsangabe ", current cell and editor on address 1.
void InitLocationTable(Tool& t);
// The editor at start: "Keine Ortsangabe" in txtOrt and " Adresse : 1" in lblAdress.
void EditorStartUp(Tool& t);
// The trimmed location text of the grid's current row.
std::string CurrentLocationText(const Tool& t);

}  // namespace vu1
