#pragma once

#include <string>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// The menu "Ortstexte" and the location text file: 999 lines, line k the 30-character field of
// address k (Windows-1252), every line ended by CR LF, no header.

// "Ortstexte initialisieren": the table back to its defaults, without a question.
void mnuNeu_Click(Tool& t);
// "Ortstexte laden": a file chosen in the open dialog is loaded into the table.
void mnuOpen_Click(Tool& t);
// "Ortstexte speichern": the table is saved to a file chosen in the save dialog, after asking
// before an existing file is replaced.
void mnuSave_Click(Tool& t);
// "Beenden": ends the program (form1.endRequested) at once when no edit is unsaved; otherwise
// asks whether to save first: Yes saves and stays, No ends, Cancel stays.
void mnuEnd_Click(Tool& t);
// The main window is about to close by its title bar or Alt+F4. With unsaved edits it asks the
// question of "Beenden": Yes saves (and closes only when the save completed), No closes, Cancel
// keeps the window. Returns true when the window may close.
bool Form_QueryUnload(Tool& t);

// Reads the lines of file content into the table from address 1 on: each line, ended by CR,
// CR LF or LF, becomes one blank and the line, untrimmed. Lines beyond 999 are ignored, and
// addresses beyond the last line keep their texts.
void LoadLocationTexts(Tool& t, std::string_view content);
// Writes the whole table as a location text file to path, replacing the file only once the new
// one is complete; textsChanged becomes False when it was. Leaves the last padding in blankFill.
Status SaveLocationTexts(Tool& t, const OperatorPath& path);

}  // namespace vu1
