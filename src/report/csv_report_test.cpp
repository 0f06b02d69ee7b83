/*
 * Checks CsvTable's field rules one at a time: each case puts one cell into a two-column table and
 * compares the whole output, byte order mark and CR LF included.
 */
#include "report/csv_report.h"

#include <gtest/gtest.h>

namespace vu1 {
namespace {

// The formula case shows both rules at once: the apostrophe comes first, and then the quotes
// inside the text force the field into quotes, with those quotes doubled.
TEST(CsvTableTest, FieldsAreQuotedWhereASpreadsheetWouldSplitOrRunThem) {
  const struct {
    const char* name;
    std::string cell;
    std::string field;
  } cases[] = {
      {"plain German text stays UTF-8",
       "Leuchtmittel Adresse 007 getauscht, Schlüssel bei Hr. Groß",
       "Leuchtmittel Adresse 007 getauscht, Schlüssel bei Hr. Groß"},
      {"semicolon", "Keller; Heizung", "\"Keller; Heizung\""},
      {"quotes doubled", "Notiz \"dringend\"", "\"Notiz \"\"dringend\"\"\""},
      {"line breaks kept inside the quotes", "Zeile 1\r\nZeile 2\nZeile 3",
       "\"Zeile 1\r\nZeile 2\nZeile 3\""},
      {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"leading minus", "- Lampe getauscht", "'- Lampe getauscht"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CsvTable({"Zeit", "Details"}, {{"13.12.2026 16:05:09", c.cell}}),
              "\xEF\xBB\xBFZeit;Details\r\n13.12.2026 16:05:09;" + c.field + "\r\n");
  }
}

}  // namespace
}  // namespace vu1
