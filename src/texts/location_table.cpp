/*
 * Keeps the location text table in the grid of form1: row 0 holds the headers, rows 1 to
 * kAddressCount hold one address each, with its text in column 1. Writers store a text behind one
 * leading blank and readers trim it again, so both forms compare alike. IsAddressRow guards every
 * row index, so other rows read as empty and are ignored on write. LocationField pads a text to
 * the field width through the shared g.blankFill, which FillBlanks sets.
 */
#include "texts/location_table.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vu1 {

namespace {

// A row counts only if it lies in 1..kAddressCount and the grid really has that row and a text
// column, so a grid not yet sized reads as empty.
bool IsAddressRow(const Grid& grid, int row) {
  return row >= 1 && row <= kAddressCount && row < grid.rows && grid.cols >= 2;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // For "  ab " first is 2 and the last non-blank is 3, giving "ab"; an all-blank or empty text
  // returns empty.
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
  // After the loop row 1 holds the default, so text is "Keine Ortsangabe"; the selected row gets
  // it without the leading blank.
  const std::string text(Trim(grid.cell(1, 1)));
  if (IsAddressRow(grid, grid.row)) grid.setCell(grid.row, 1, text);
  ShowInEditor(t, text);
}

void EditorStartUp(Tool& t) {
  t.form1.txtOrt = "Keine Ortsangabe";
  t.form1.lblAdress = " Adresse : 1";
}

void ShowInEditor(Tool& t, std::string text) { t.form1.txtOrt = std::move(text); }

std::string CurrentLocationText(const Tool& t) { return LocationText(t, t.form1.MSFlexGrid1.row); }

std::string LocationText(const Tool& t, int row) {
  const Grid& grid = t.form1.MSFlexGrid1;
  if (!IsAddressRow(grid, row)) return {};
  return std::string(Trim(grid.cell(row, 1)));
}

void SetLocationText(Tool& t, int row, std::string_view text) {
  Grid& grid = t.form1.MSFlexGrid1;
  if (!IsAddressRow(grid, row)) return;
  std::string cell;
  // One extra character for the leading blank.
  cell.reserve(text.size() + 1);
  cell.append(1, ' ').append(text);
  grid.setCell(row, 1, std::move(cell));
}

bool IsLongLocationText(std::string_view text) {
  return Trim(text).size() > size_t(kLocationFieldChars);
}

std::vector<int> LongLocationTexts(const Tool& t, int first, int last) {
  std::vector<int> addresses;
  const Grid& grid = t.form1.MSFlexGrid1;
  for (int row = std::max(first, 1); row <= std::min(last, kAddressCount); ++row) {
    if (IsAddressRow(grid, row) && IsLongLocationText(grid.cell(row, 1))) addresses.push_back(row);
  }
  return addresses;
}

void FillBlanks(Tool& t, int32_t n) {
  // For n = 16 this gives 14 blanks; for 30 or more it gives none.
  t.g.blankFill.assign(n < kLocationFieldChars ? size_t(kLocationFieldChars - n) : 0, ' ');
}

std::string LocationField(Tool& t, int row) {
  std::string text = LocationText(t, row);
  FillBlanks(t, int32_t(text.size()));
  // A text longer than the field gets no blanks and comes back whole, not cut.
  return text + t.g.blankFill;
}

int CountOwnLocationTexts(const Tool& t) {
  int own = 0;
  for (int row = 1; row <= kAddressCount; ++row) {
    const std::string text = LocationText(t, row);
    // The trimmed default " Keine Ortsangabe " matches here and is not counted as its own.
    if (!text.empty() && text != "Keine Ortsangabe") ++own;
  }
  return own;
}

}  // namespace vu1
