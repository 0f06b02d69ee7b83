#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/tool.h"
#include "app/wire.h"

namespace vu1 {

// Longest text the Enter key of the editor stores; a longer box text is set back first.
inline constexpr size_t kEditorMaxChars = 30;

// Blanks removed at both ends.
std::string_view Trim(std::string_view text);

// Builds the location text table: header row, addresses 001 to 999, every text the default
// " Keine Ortsangabe ", and the selected row's cell and the editor (ShowInEditor) set to its
// trimmed text. Used at start and by "Ortstexte initialisieren"; asks nothing, leaves
// textsChanged alone.
void InitLocationTable(Tool& t);
// The editor at start: "Keine Ortsangabe" in txtOrt and " Adresse : 1" in lblAdress.
void EditorStartUp(Tool& t);
// Puts text into the editor as the table's own: txtOrt becomes text, and lastEditorText its
// first kEditorMaxChars characters, so that neither "ENTER" nor the Enter key can afterwards
// store a text typed before. Called wherever the selected row's text is replaced under the
// editor (a selection, a load, the initialisation, a download).
void ShowInEditor(Tool& t, std::string text);
// The trimmed location text of the grid's current row.
std::string CurrentLocationText(const Tool& t);

// The trimmed location text of address row (1 to 999); empty for any other row.
std::string LocationText(const Tool& t, int row);
// Stores text into address row (1 to 999) as the writers do: one blank, then the text. Rows
// outside the table are ignored.
void SetLocationText(Tool& t, int row, std::string_view text);

// Sets blankFill to 30 - n blanks, or empty when n is 30 or more.
void FillBlanks(Tool& t, int32_t n);
// The 30-character field of address row: its trimmed text padded with blanks to 30 characters;
// a text of 30 characters or more comes back whole. Leaves the blanks in blankFill.
std::string LocationField(Tool& t, int row);

// The addresses whose location text is one of their own: neither empty nor the "Keine
// Ortsangabe" the table starts with.
int CountOwnLocationTexts(const Tool& t);

}  // namespace vu1
