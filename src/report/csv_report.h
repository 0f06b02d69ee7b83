#pragma once

#include <string>

#include "report/overview.h"

namespace vu1 {

// The overview as a CSV file for spreadsheet programs set to German: UTF-8 with a byte order
// mark, ";" between the fields, CR LF after every row, a header row of the column captions
// (Adresse;Ortsangabe;Code;Pruefresultat with u-umlaut;Fehler) and then the rows view shows, in its
// order (every address in address order by default). A field holding ";", a quote, CR or LF is
// quoted, its quotes doubled. Returns the file's bytes; the one place in the core that writes
// UTF-8, because that is what the spreadsheet programs read.
std::string CsvReport(const Overview& overview, const OverviewView& view = {});

}  // namespace vu1
