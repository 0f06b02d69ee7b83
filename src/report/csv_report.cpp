#include "report/csv_report.h"

#include "platform/win1252.h"

namespace vu1 {

namespace {

std::string Field(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string CsvReport(const Overview& overview, const OverviewView& view) {
  std::string csv;  // Windows-1252 until the end
  for (int c = 0; c < kColumnCount; ++c) {
    csv += (c ? ";" : "") + Field(ColumnCaption(c));
  }
  csv += "\r\n";
  for (int i : ViewRows(overview, view)) {
    const OverviewRow& row = overview.rows[size_t(i)];
    for (int c = 0; c < kColumnCount; ++c) {
      csv += (c ? ";" : "") + Field(CellText(row, c));
    }
    csv += "\r\n";
  }
  return "\xEF\xBB\xBF" + Win1252ToUtf8(csv);
}

}  // namespace vu1
