#include "texts/location_table.h"

#include <cstdio>

namespace vu1 {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void InitLocationTable(Tool& t) {
  Grid& grid = t.form1.MSFlexGrid1;
  grid.resize(kAddressCount + 1, 2);
  grid.setCell(0, 0, "Adresse");
  grid.setCell(0, 1, "Ortsangabe");
  for (int r = 1; r <= kAddressCount; ++r) {
    char address[8];
    std::snprintf(address, sizeof address, "%03d", r);
    grid.setCell(r, 0, address);
    grid.setCell(r, 1, " Keine Ortsangabe ");
  }
  const std::string text(Trim(grid.cell(1, 1)));
  grid.setCell(grid.row, 1, text);
  t.form1.txtOrt = text;
}

void EditorStartUp(Tool& t) {
  t.form1.txtOrt = "Keine Ortsangabe";
  t.form1.lblAdress = " Adresse : 1";
}

std::string CurrentLocationText(const Tool& t) {
  const Grid& grid = t.form1.MSFlexGrid1;
  if (grid.row < 1 || grid.row >= grid.rows || grid.cols < 2) return {};
  return std::string(Trim(grid.cell(grid.row, 1)));
}

}  // namespace vu1
