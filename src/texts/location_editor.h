#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// The editor beside the location text table: txtOrt, lblAdress and the button "ENTER". The box
// takes at most 30 characters (LimitEditorEdit); "ENTER" and the Enter key store exactly what it
// shows.

// The operator clicked the cell (row, col) of MSFlexGrid1; row 1 to 999 selects that address
// (a click on its address cell too): its cell is normalised to one blank and the trimmed text,
// which goes into txtOrt, and lblAdress names it. The header row selects nothing.
void MSFlexGrid1_Click(Tool& t, int row, int col);
// "ENTER": one blank and the editor text go into the selected row; textsChanged is set.
void Command2_Click(Tool& t);
// A key (its Windows-1252 character code) is about to go into txtOrt. Enter stores the editor
// text into the selected row without a blank and is swallowed: keyAscii becomes 0. Other keys
// go in as the box's limit allows (LimitEditorEdit).
void txtOrt_KeyPress(Tool& t, int16_t& keyAscii);
// The operator changed the text in txtOrt (typing, deleting, pasting): the core's copy follows.
void txtOrt_Change(Tool& t, std::string text);

// What the editor keeps of an edit.
struct EditorEdit {
  std::string text;    // the box's text after the edit
  size_t cursor = 0;   // where the caret stands in it
  size_t dropped = 0;  // characters the edit brought that did not go in
};
// An edit (a key, a paste, a drop) turned the box's text before into after, with the caret at
// cursor after what it inserted. What the edit inserted goes in as far as the text stays within
// the 30 characters of a location text; the rest is left out and counted. An edit that does not
// make the text longer than 30 characters, or than it was, is kept as it is, so that a longer
// text the table put into the box can be shortened and stored again unchanged, but not
// lengthened. Texts are Windows-1252, one byte per character.
EditorEdit LimitEditorEdit(std::string_view before, std::string_view after, size_t cursor);

}  // namespace vu1
