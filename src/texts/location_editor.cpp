#include "texts/location_editor.h"

#include <utility>

#include "texts/location_table.h"

namespace vu1 {

void MSFlexGrid1_Click(Tool& t, int row, int col) {
  Grid& grid = t.form1.MSFlexGrid1;
  if (row < 1 || row > kAddressCount || row >= grid.rows) return;
  grid.row = row;
  grid.col = col < 1 ? 1 : col;
  std::string text = LocationText(t, row);
  SetLocationText(t, row, text);
  ShowInEditor(t, std::move(text));
  t.form1.lblAdress = " Adresse : " + std::to_string(row);
}

void Command2_Click(Tool& t) {
  t.g.textsChanged = true;
  SetLocationText(t, t.form1.MSFlexGrid1.row, t.form1.txtOrt);
}

void txtOrt_KeyPress(Tool& t, int16_t& keyAscii) {
  if (t.form1.txtOrt.size() > kEditorMaxChars) {
    t.form1.txtOrt = t.g.lastEditorText;
  } else {
    t.g.lastEditorText = t.form1.txtOrt;
  }
  if (keyAscii == 13) {
    Grid& grid = t.form1.MSFlexGrid1;
    if (grid.row >= 1 && grid.row <= kAddressCount && grid.row < grid.rows) {
      grid.setCell(grid.row, 1, t.g.lastEditorText);
    }
    keyAscii = 0;
    t.g.textsChanged = true;
  }
}

void txtOrt_Change(Tool& t, std::string text) { t.form1.txtOrt = std::move(text); }

}  // namespace vu1
