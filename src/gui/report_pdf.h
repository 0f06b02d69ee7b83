#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "installation/logbook.h"
#include "report/logbook_view.h"
#include "report/overview.h"

namespace vu1::gui {

// The most logbook lines a report lists: the newest of its period. (Five hundred lines are some
// ten pages; a period longer than that is the first report of an installation with a long past.)
inline constexpr size_t kReportLogbookLines = 500;

// The installation's logbook lines of the reported period.
struct ReportLogbook {
  LogbookPeriod period;
  std::vector<LogbookEntry> entries;  // oldest first
  uint64_t older = 0;                 // lines of the period left out beyond kReportLogbookLines
  QString failure;                    // why the logbook could not be read to its end; else empty
};

// What the printed test report says beyond the overview.
struct ReportInfo {
  QString installation;     // the installation's name as the technician entered it
  bool faultsOnly = false;  // the table lists the rows with a fault only
  // The installation's logbook; nothing when the report is of no installation (a data folder
  // without a logbook), and the section is left out.
  std::optional<ReportLogbook> logbook;
};

// The printable test report of overview as PDF bytes (A4, portrait): on every page a header
// with the installation and "Seite n von m"; on the first the date and time of the test, its
// type and version, the tested range, the source file and the counts, and, unless the table
// lists the faults only, the list of the faults ("Fehlerliste": address, location, result; as
// many as the page holds, the rest counted), the table starting on the next page; then the
// table of the given rows (indices into overview.rows, in order) with address, location, code,
// result and fault, faulty rows marked; then the addresses repeatedly faulty across the folder's
// tests
// ("Wiederholt fehlerhaft", from the rows' fault history, in address order); then, for an
// installation, its logbook lines of the period ("Betriebsbuch": time, technician, kind and the
// job in the status bar's words or the note, wrapped to the page); at the end lines for
// the technician's name, the date and the signature. Texts are drawn as plain text. The file is
// PDF/A-1b; its title names the installation and the date of the test, its creator the tool,
// and the writer adds the time it was made.
QByteArray ReportPdf(const Overview& overview, const std::vector<int>& rows,
                     const ReportInfo& info);

}  // namespace vu1::gui
