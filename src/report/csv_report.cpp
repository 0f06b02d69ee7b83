#include "report/csv_report.h"

#include <string_view>

#include "platform/win1252.h"

namespace vu1 {

namespace {

// A location text comes from the unit or the operator: one that starts like a formula (=, +, -,
// @, a tab or a CR) would be run by a spreadsheet program, so it is kept as text with a leading
// apostrophe.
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

}  // namespace

std::string CsvReport(const Overview& overview, const OverviewView& view) {
  std::string csv;  // Windows-1252 until the end
  for (int c = 0; c < kReportColumnCount; ++c) {
    csv += (c ? ";" : "") + Field(ColumnCaption(c));
  }
  csv += "\r\n";
  for (int i : ViewRows(overview, view)) {
    const OverviewRow& row = overview.rows[size_t(i)];
    for (int c = 0; c < kReportColumnCount; ++c) {
      csv += (c ? ";" : "") + Field(CellText(row, c));
    }
    csv += "\r\n";
  }
  return "\xEF\xBB\xBF" + Win1252ToUtf8(csv);
}

}  // namespace vu1
