/*
 * Turns a logbook entry into the strings of the logbook table: captions, kind and outcome names in
 * German, a zero-padded time and details. For an entry with a job, JobText builds the details from
 * a JobReport rebuilt from the entry, with its texts converted from UTF-8 to Windows-1252. An
 * entry without a job shows its note. LogbookFailure marks job entries whose outcome is anything
 * but done.
 */
#include "gui/logbook_text.h"

#include "gui/job_status.h"
#include "host/qt_text.h"
#include "platform/file_store.h"
#include "platform/win1252.h"

namespace vu1::gui {

namespace {

QString Utf8(const std::string& text) {
  // The length is passed, so the whole string is decoded, even past a zero byte.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The job as it was reported, for the texts the status bar already has for it. The logbook
// keeps its texts in UTF-8, the reports in Windows-1252.
JobReport AsReport(const LogbookEntry& e) {
  JobReport r;
  // The job is dereferenced unchecked; LogbookCell calls this only for entries that have one.
  r.job = *e.job;
  r.outcome = e.outcome;
  r.count = e.count;
  r.total = e.total;
  r.faults = e.faults;
  r.port = e.port;
  r.what = Utf8ToWin1252(e.what);
  r.why = Utf8ToWin1252(e.why);
  r.file = Utf8ToWin1252(e.file);
  return r;
}

// A file of the tool lies in the installation's folder, beside the logbook: its name says it.
QString FileShown(const std::string& file) {
  // If IsDriveC accepts "C:\orte.txt", it shows as "orte.txt"; "C:\daten\orte.txt" keeps its full
  // path, since a separator follows from the fourth character on.
  if (IsDriveC(file) && file.size() > 3 && file.find_first_of("\\/", 3) == std::string::npos) {
    return Utf8(file.substr(3));
  }
  return Utf8(file);
}

QString OutcomeShort(Outcome outcome) {
  switch (outcome) {
    case Outcome::kRunning:
      return QStringLiteral("l\u00e4uft");
    case Outcome::kDone:
      return QStringLiteral("erledigt");
    case Outcome::kLineLost:
      return QStringLiteral("Verbindung verloren");
    case Outcome::kNoAnswer:
      return QStringLiteral("Keine Antwort vom VU1");
    case Outcome::kFileError:
      return QStringLiteral("Dateifehler");
    case Outcome::kPortError:
      return QStringLiteral("nicht gesendet");
    case Outcome::kRefused:
      return QStringLiteral("abgelehnt");
    case Outcome::kCancelled:
      return QStringLiteral("nicht \u00fcberschrieben");
  }
  // Reached only for a value outside the listed outcomes, which gives an empty text.
  return {};
}

}  // namespace

QString LogbookCaption(int column) {
  switch (column) {
    case kLogTime:
      return QStringLiteral("Zeit");
    case kLogTechnician:
      return QStringLiteral("Techniker");
    case kLogKind:
      return QStringLiteral("Art");
    case kLogResult:
      return QStringLiteral("Ergebnis");
    case kLogDetails:
      return QStringLiteral("Details");
    default:
      return {};
  }
}

QString LogbookKindText(LogbookKind kind) {
  switch (kind) {
    case LogbookKind::kAll:
      return QStringLiteral("Alle");
    case LogbookKind::kConnection:
      return QStringLiteral("Verbindung");
    case LogbookKind::kTexts:
      return QStringLiteral("Ortstexte");
    case LogbookKind::kTestBook:
      return QStringLiteral("Pr\u00fcfbuch");
    case LogbookKind::kExtPc:
      return QStringLiteral("ext. PC");
    case LogbookKind::kService:
      return QStringLiteral("Service");
    case LogbookKind::kPrinter:
      return QStringLiteral("Druckeremulator");
    case LogbookKind::kNotes:
      return QStringLiteral("Notizen");
  }
  return {};
}

QString LogbookCell(const LogbookEntry& e, int column) {
  switch (column) {
    case kLogTime:
      // Each field is zero-padded, day, month and time parts to two digits and the year to four,
      // so a day of 5 shows as 05.
      return QStringLiteral("%1.%2.%3 %4:%5:%6")
          .arg(e.time.day, 2, 10, QChar('0'))
          .arg(e.time.month, 2, 10, QChar('0'))
          .arg(e.time.year, 4, 10, QChar('0'))
          .arg(e.time.hour, 2, 10, QChar('0'))
          .arg(e.time.minute, 2, 10, QChar('0'))
          .arg(e.time.second, 2, 10, QChar('0'));
    case kLogTechnician:
      return Utf8(e.technician);
    case kLogKind:
      // An entry without a job is a note: its kind reads "Notiz" and its result stays empty.
      return e.job ? LogbookKindText(KindOf(e)) : QStringLiteral("Notiz");
    case kLogResult:
      return e.job ? OutcomeShort(e.outcome) : QString();
    case kLogDetails:
      return e.job ? JobText(AsReport(e), FileShown(e.file)) : Utf8(e.note);
    default:
      return {};
  }
}

bool LogbookFailure(const LogbookEntry& entry) {
  // A note is never a failure; a job is one unless it ended done, so a job still running counts
  // too.
  return entry.job && entry.outcome != Outcome::kDone;
}

}  // namespace vu1::gui
