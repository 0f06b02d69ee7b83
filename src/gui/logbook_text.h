#pragma once

#include <QString>

#include "installation/logbook.h"
#include "report/logbook_view.h"

namespace vu1::gui {

// The columns in which the window "Betriebsbuch", its CSV and the test report show a logbook
// line.
enum LogbookColumn { kLogTime, kLogTechnician, kLogKind, kLogResult, kLogDetails };
inline constexpr int kLogColumnCount = 5;

// "Zeit", "Techniker", "Art", "Ergebnis", "Details".
QString LogbookCaption(int column);
// The name of a kind in the filter: "Alle", "Verbindung", "Ortstexte", "Prüfbuch", ...
QString LogbookKindText(LogbookKind kind);

// The text of one cell of entry, in the words the windows use for the same job: the time
// ("13.12.2026 16:05:09"), the technician, the kind ("Notiz" for a note), the outcome in a word
// or two ("erledigt", "Verbindung verloren", ...; empty for a note) and the details as the
// status bar tells the job ("Download abgebrochen: Verbindung verloren nach 123 von 999
// Ortstexten"), or the note's text as it was written. The tool's own files ("C:\NAME") are
// named by their name, a file the operator chose by its whole path.
QString LogbookCell(const LogbookEntry& entry, int column);

// True for a job that did not end as asked (it is marked in the table and the report).
bool LogbookFailure(const LogbookEntry& entry);

}  // namespace vu1::gui
