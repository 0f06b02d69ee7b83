/*
 * Handles the location text editor: a grid click selects a row and loads its text into txtOrt, and
 * the button and the Enter key store the box into the selected row. LimitEditorEdit trims each
 * edit so the box stays within the field length.
 */
#include "texts/location_editor.h"

#include <algorithm>
#include <utility>

#include "app/wire.h"
#include "texts/location_table.h"

namespace vu1 {

void MSFlexGrid1_Click(Tool& t, int row, int col) {
  Grid& grid = t.form1.MSFlexGrid1;
  // Row 0 (the header), rows past the last address and rows the grid lacks are ignored, and the
  // previous selection stays.
  if (row < 1 || row > kAddressCount || row >= grid.rows) return;
  grid.row = row;
  // A click on the address column 0 selects column 1.
  grid.col = col < 1 ? 1 : col;
  std::string text = LocationText(t, row);
  // Storing the text just read rewrites the cell in the table's form, so "   Dach  " becomes "
  // Dach" without textsChanged being set.
  SetLocationText(t, row, text);
  ShowInEditor(t, std::move(text));
  t.form1.lblAdress = " Adresse : " + std::to_string(row);
}

void Command2_Click(Tool& t) {
  t.g.textsChanged = true;
  SetLocationText(t, t.form1.MSFlexGrid1.row, t.form1.txtOrt);
}

void txtOrt_KeyPress(Tool& t, int16_t& keyAscii) {
  if (keyAscii != 13) return;
  Grid& grid = t.form1.MSFlexGrid1;
  if (grid.row >= 1 && grid.row <= kAddressCount && grid.row < grid.rows) {
    // Enter writes the box verbatim into column 1, without the leading blank that Command2_Click's
    // SetLocationText adds.
    grid.setCell(grid.row, 1, t.form1.txtOrt);
  }
  // Setting keyAscii to 0 keeps the CR out of the box; textsChanged is set even when no valid row
  // is selected.
  keyAscii = 0;
  t.g.textsChanged = true;
}

void txtOrt_Change(Tool& t, std::string text) { t.form1.txtOrt = std::move(text); }

EditorEdit LimitEditorEdit(std::string_view before, std::string_view after, size_t cursor) {
  const size_t limit = size_t(kLocationFieldChars);
  cursor = std::min(cursor, after.size());
  // An edit within the limit, or one that does not lengthen the text, passes through unchanged
  // with no characters dropped.
  if (after.size() <= limit || after.size() <= before.size()) {
    return {std::string(after), cursor, 0};
  }
  // The edit replaced what lies between the text both share at the start (up to the caret) and
  // the text both share at the end (from the caret on): that part is what it inserted.
  size_t head = 0;
  while (head < cursor && head < before.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  // Caps tail so the shared tail overlaps neither the caret region of after nor the head of
  // before.
  const size_t tailMax = std::min(after.size() - cursor, before.size() - head);
  while (tail < tailMax && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const size_t inserted = after.size() - head - tail;
  const size_t kept = head + tail;
  // With before as 20 a's, after as "aaaaa" + 15 p + 15 a and the caret at 20: head is 5, tail 15,
  // inserted 15, room 10, so 10 are taken, 5 dropped and the caret lands at 15.
  const size_t room = kept < limit ? limit - kept : 0;
  const size_t taken = std::min(inserted, room);
  EditorEdit edit;
  edit.text.reserve(kept + taken);
  // Keeps the head plus the first taken inserted characters, then the shared tail.
  edit.text.append(after.substr(0, head + taken)).append(after.substr(after.size() - tail));
  edit.cursor = head + taken;
  edit.dropped = inserted - taken;
  return edit;
}

}  // namespace vu1
