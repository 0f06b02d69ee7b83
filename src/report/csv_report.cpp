#include "report/csv_report.h"

#include <string_view>

#include "platform/win1252.h"

namespace vu1 {

namespace {

// Texts come from the unit, the operator or a logbook another program wrote: one that starts
// like a formula would be run by a spreadsheet program, so it is kept as text.
std::string Field(const std::string& text) {
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  const std::string field = formula ? "'" + text : text;
  if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void AddRow(std::string& csv, const std::vector<std::string>& cells) {
  for (size_t c = 0; c < cells.size(); ++c) csv += (c ? ";" : "") + Field(cells[c]);
  csv += "\r\n";
}

}  // namespace

std::string CsvTable(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows) {
  std::string csv = "\xEF\xBB\xBF";
  AddRow(csv, header);
  for (const std::vector<std::string>& row : rows) AddRow(csv, row);
  return csv;
}

std::string CsvReport(const Overview& overview, const OverviewView& view) {
  std::vector<std::string> header;
  for (int c = 0; c < kReportColumnCount; ++c) header.push_back(Win1252ToUtf8(ColumnCaption(c)));
  std::vector<std::vector<std::string>> rows;
  for (int i : ViewRows(overview, view)) {
    const OverviewRow& row = overview.rows[size_t(i)];
    std::vector<std::string>& cells = rows.emplace_back();
    for (int c = 0; c < kReportColumnCount; ++c) cells.push_back(Win1252ToUtf8(CellText(row, c)));
  }
  return CsvTable(header, rows);
}

}  // namespace vu1
