#pragma once

#include <string>
#include <vector>

#include "report/overview.h"

namespace vu1 {

// A table as a CSV file for spreadsheet programs set to German: UTF-8 with a byte order mark,
// ";" between the fields, CR LF after every row, header first. A field holding ";", a quote, CR
// or LF is quoted, its quotes doubled; a field that starts like a formula (=, +, -, @, a tab or
// a CR) gets a leading apostrophe, so that a spreadsheet program shows it instead of running
// it. header and rows are UTF-8. Returns the file's bytes. The overview's and the logbook's CSV
// are made here, so that both follow the same conventions.
std::string CsvTable(const std::vector<std::string>& header,
                     const std::vector<std::vector<std::string>>& rows);

// The overview as a CSV file (CsvTable): a header row of the column captions
// (Adresse;Ortsangabe;Code;Pruefresultat with u-umlaut;Fehler) and then the rows view shows, in its
// order (every address in address order by default). The one place in the core that turns the
// overview's Windows-1252 texts into UTF-8, because that is what the spreadsheet programs read.
std::string CsvReport(const Overview& overview, const OverviewView& view = {});

}  // namespace vu1
