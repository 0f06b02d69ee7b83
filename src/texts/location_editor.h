#pragma once

#include <cstdint>
#include <string>

#include "app/tool.h"

namespace vu1 {

// The editor beside the location text table: txtOrt, lblAdress and the button "ENTER".

// The operator clicked the cell (row, col) of MSFlexGrid1; row 1 to 999 selects that address
// (a click on its address cell too): its cell is normalised to one blank and the trimmed text,
// which goes into txtOrt, and lblAdress names it. The header row selects nothing.
void MSFlexGrid1_Click(Tool& t, int row, int col);
// "ENTER": one blank and the whole editor text go into the selected row; textsChanged is set.
void Command2_Click(Tool& t);
// A key (its Windows-1252 character code) is about to go into txtOrt. A text of 31 characters or
// more is first set back to what it was before it grew past 30 (the key still goes in after
// that); Enter stores that text, at most 30 characters, into the selected row without a blank and
// is swallowed: keyAscii becomes 0.
void txtOrt_KeyPress(Tool& t, int16_t& keyAscii);
// The operator changed the text in txtOrt (typing, deleting, pasting): the core's copy follows.
void txtOrt_Change(Tool& t, std::string text);

}  // namespace vu1
