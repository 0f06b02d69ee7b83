#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool.h"

namespace vu1 {

// The menu "Ortstexte" and the location text file: 999 lines, line k the 30-character field of
// address k (Windows-1252), every line ended by CR LF, no header.

// A location text file larger than this is refused unread: a file of 999 lines, even with long
// texts, is a small part of it (the saved file has 31,968 bytes).
inline constexpr uint64_t kMaxLocationFileBytes = uint64_t(1) << 20;

// The question of "Ortstexte initialisieren" when no edit is unsaved (OK and Cancel, Cancel
// preselected, caption "Ortstexte").
inline constexpr const char* kInitQuestion =
    "Alle 999 Ortstexte der Tabelle werden auf \"Keine Ortsangabe\" zur\xFC"
    "ckgesetzt.\r\nFortfahren?";

// "Ortstexte initialisieren": the table back to its defaults (InitLocationTable), always after a
// question. With unsaved edits it asks the question of "Beenden": Yes saves (and initialises only
// when the save completed), No initialises, Cancel keeps the table; otherwise kInitQuestion, and
// only OK initialises. textsChanged is left as the save left it.
void mnuNeu_Click(Tool& t);
// "Ortstexte laden": a file chosen in the open dialog is loaded into the table; one larger than
// kMaxLocationFileBytes is refused with a status text.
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

// Before the table's texts are thrown away (closing the window, initialising, choosing another
// installation): with unsaved edits it asks the question of "Beenden", and Yes saves through the
// save dialog. True when nothing unsaved is lost: nothing was unsaved, Yes saved completely, or
// No; false for Cancel and for a save that did not complete.
bool ChangesMayBeDropped(Tool& t);

// Loads the location text file at path into the table (LoadLocationTexts). Fails, leaving the
// table as it was and reporting nothing, when the file cannot be read, or with kInvalid when it
// is larger than kMaxLocationFileBytes. *loaded (when given) becomes the number of addresses the
// file set. "Ortstexte laden" calls it.
Status LoadLocationTextFile(Tool& t, const OperatorPath& path, int* loaded = nullptr);
// Reads the lines of file content into the table from address 1 on: each line, ended by CR,
// CR LF or LF, becomes one blank and the line, untrimmed. Lines beyond 999 are ignored, and
// addresses beyond the last line keep their texts. The editor then shows the selected row's
// text (ShowInEditor). Returns the number of addresses set.
int LoadLocationTexts(Tool& t, std::string_view content);
// Fills the table from the download file "C:\VU1_Orte.txt" as the download filled it: line k, a
// blank and the record of address k as the unit sent it, sets address k; addresses beyond the
// last line keep their texts. A record holds no CR, so every CR LF ends one, and a line feed or
// NUL inside a record stays. A file that is no such file (over kMaxLocationFileBytes, a line
// without its blank or with a CR inside, a last line without CR LF, more than 999 lines) is refused
// whole with kInvalid and the table stays as it was; a file that cannot be read (missing:
// kNotFound, a symbolic link) fails as the file store says. *loaded (when given) becomes the number
// of addresses set. vu1ctl's testbook takes the location texts of its CSV from it.
Status LoadDownloadFile(Tool& t, int* loaded = nullptr);
// Reads the records of the download file as LoadDownloadFile takes them, without touching the
// table: *records becomes one record per line (empty when the file is refused or unreadable).
// The question before an upload compares the table with them.
Status ReadDownloadFile(FileStore& files, std::vector<std::string>* records);
// The whole table as a location text file, as "Ortstexte speichern" writes it: one line per
// address, its 30-character field with a blank for every CR, LF and NUL, each ended by CR LF.
std::string FileOfTable(Tool& t);
// Writes the whole table as a location text file to path, replacing the file only once the new
// one is complete; textsChanged becomes False when it was. A CR, LF or NUL inside a text is
// written as a blank, so that the file has exactly one line per address; the table keeps them.
// Leaves the last padding in blankFill.
Status SaveLocationTexts(Tool& t, const OperatorPath& path);

}  // namespace vu1
