#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool.h"
#include "app/wire.h"

namespace vu1 {

// One rule for the length of a location text, whichever way it comes in. The editor takes at
// most kLocationFieldChars characters. A longer text that arrives by a file or from the unit is
// kept whole in the table and in the files the tool writes; it is a long text, which the window
// marks and each job counts (JobReport::longTexts), and an upload sends its first
// kLocationFieldChars characters, since the unit's record has no room for more, after saying so.

// Blanks removed at both ends.
std::string_view Trim(std::string_view text);

// Builds the location text table: header row, addresses 001 to 999, every text the default
// " Keine Ortsangabe ", and the selected row's cell and the editor (ShowInEditor) set to its
// trimmed text. Used at start and by "Ortstexte initialisieren"; asks nothing, leaves
// textsChanged alone.
void InitLocationTable(Tool& t);
// The editor at start: "Keine Ortsangabe" in txtOrt and " Adresse : 1" in lblAdress.
void EditorStartUp(Tool& t);
// Puts text into the editor as the table's own, whole, so that neither "ENTER" nor the Enter key
// can afterwards store a text typed before. Called wherever the selected row's text is replaced
// under the editor (a selection, a load, the initialisation, a download).
void ShowInEditor(Tool& t, std::string text);
// The trimmed location text of the grid's current row.
std::string CurrentLocationText(const Tool& t);

// The trimmed location text of address row (1 to 999); empty for any other row.
std::string LocationText(const Tool& t, int row);
// Stores text into address row (1 to 999) as the writers do: one blank, then the text. Rows
// outside the table are ignored.
void SetLocationText(Tool& t, int row, std::string_view text);

// True for a location text (trimmed or not) whose trimmed text is longer than its field.
bool IsLongLocationText(std::string_view text);
// The addresses first to last (within 1 to 999) whose text is long, in order.
std::vector<int> LongLocationTexts(const Tool& t, int first = 1, int last = kAddressCount);

// Sets blankFill to 30 - n blanks, or empty when n is 30 or more.
void FillBlanks(Tool& t, int32_t n);
// The 30-character field of address row: its trimmed text padded with blanks to 30 characters;
// a text of 30 characters or more comes back whole. Leaves the blanks in blankFill.
std::string LocationField(Tool& t, int row);

// The addresses whose location text is one of their own: neither empty nor the "Keine
// Ortsangabe" the table starts with.
int CountOwnLocationTexts(const Tool& t);

}  // namespace vu1
