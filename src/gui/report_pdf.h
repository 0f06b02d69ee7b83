#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "report/overview.h"

namespace vu1::gui {

// What the printed test report says beyond the overview.
struct ReportInfo {
  QString installation;     // the installation's name as the technician entered it
  bool faultsOnly = false;  // the table lists the rows with a fault only
};

// The printable test report of overview as PDF bytes (A4, portrait): on every page a header
// with the installation and "Seite n von m"; on the first the date and time of the test, its
// type and version, the tested range, the source file and the counts; then the table of the
// given rows (indices into overview.rows, in order) with address, location, code, result and
// fault, faulty rows marked; then the addresses repeatedly faulty across the folder's tests
// ("Wiederholt fehlerhaft", from the rows' fault history, in address order); at the end lines for
// the technician's name, the date and the signature. Texts are drawn as plain text. The file is
// PDF/A-1b; its title names the installation and the date of the test, its creator the tool,
// and the writer adds the time it was made.
QByteArray ReportPdf(const Overview& overview, const std::vector<int>& rows,
                     const ReportInfo& info);

}  // namespace vu1::gui
