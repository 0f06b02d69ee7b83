/*
 * Puts the tool's English failure reasons into German for the window. A reason is first looked up
 * whole in a table of system error messages, built once from the running system's own English
 * texts for known codes plus a few Qt socket texts. Failing that, it is matched against an ordered
 * list of anchored regular-expression rules whose captures fill numbered placeholders, and
 * captures marked as reasons are translated again recursively. Last, the text after the final ": "
 * is tried as a system message, and anything still unknown is returned unchanged.
 */
#include "gui/reason_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "host/qt_text.h"

namespace vu1::gui {

namespace {

// The system's errors the tool meets, by their code.
struct SystemReason {
  int code;
  const char* german;
};

// The English text of each code is not written here; it comes from std::generic_category at run
// time, so lookups follow the running system's wording. EDQUOT and EHOSTDOWN are added only where
// the platform defines them.
const SystemReason kErrnoReasons[] = {
    {int(std::errc::no_such_file_or_directory), "Datei oder Ordner nicht gefunden"},
    {int(std::errc::permission_denied), "Zugriff verweigert"},
    {int(std::errc::operation_not_permitted), "Vorgang nicht zul\u00e4ssig"},
    {int(std::errc::no_space_on_device), "Kein Platz mehr auf dem Datentr\u00e4ger"},
    {int(std::errc::read_only_file_system), "Dateisystem nur lesbar"},
    {int(std::errc::device_or_resource_busy), "Ger\u00e4t oder Ressource belegt"},
    {int(std::errc::io_error), "Ein-/Ausgabefehler"},
    {int(std::errc::no_such_device), "Ger\u00e4t nicht vorhanden"},
    {int(std::errc::no_such_device_or_address), "Ger\u00e4t oder Adresse nicht vorhanden"},
    {int(std::errc::connection_refused), "Verbindung abgelehnt"},
    {int(std::errc::timed_out), "Zeit\u00fcberschreitung der Verbindung"},
    {int(std::errc::host_unreachable), "Rechner nicht erreichbar"},
    {int(std::errc::network_unreachable), "Netzwerk nicht erreichbar"},
    {int(std::errc::network_down), "Netzwerk ausgefallen"},
    {int(std::errc::connection_reset), "Verbindung von der Gegenstelle zur\u00fcckgesetzt"},
    {int(std::errc::connection_aborted), "Verbindung abgebrochen"},
    {int(std::errc::not_connected), "Nicht verbunden"},
    {int(std::errc::broken_pipe), "Verbindung unterbrochen"},
    {int(std::errc::file_exists), "Datei ist bereits vorhanden"},
    {int(std::errc::is_a_directory), "Ist ein Ordner"},
    {int(std::errc::not_a_directory), "Ist kein Ordner"},
    {int(std::errc::filename_too_long), "Dateiname zu lang"},
    {int(std::errc::directory_not_empty), "Ordner ist nicht leer"},
    {int(std::errc::too_many_files_open), "Zu viele offene Dateien"},
    {int(std::errc::too_many_files_open_in_system), "Zu viele offene Dateien im System"},
    {int(std::errc::not_enough_memory), "Nicht gen\u00fcgend Speicher"},
    {int(std::errc::resource_unavailable_try_again), "Vor\u00fcbergehend nicht verf\u00fcgbar"},
    {int(std::errc::too_many_symbolic_link_levels), "Zu viele Ebenen symbolischer Links"},
    {int(std::errc::file_too_large), "Datei zu gro\u00df"},
    {int(std::errc::invalid_argument), "Ung\u00fcltiges Argument"},
    {int(std::errc::interrupted), "Unterbrochen"},
    {int(std::errc::text_file_busy), "Datei wird ausgef\u00fchrt"},
    {int(std::errc::cross_device_link), "Nicht \u00fcber Dateisystemgrenzen m\u00f6glich"},
    {int(std::errc::address_in_use), "Adresse wird bereits verwendet"},
    {int(std::errc::operation_canceled), "Vorgang abgebrochen"},
#ifdef EDQUOT
    {EDQUOT, "Speicherplatzkontingent \u00fcberschritten"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "Rechner ist nicht in Betrieb"},
#endif
};

#ifdef _WIN32
// The system's own error codes, whose messages the file functions of Windows give.
const SystemReason kWindowsReasons[] = {
    {2, "Datei nicht gefunden"},                              // ERROR_FILE_NOT_FOUND
    {3, "Pfad nicht gefunden"},                               // ERROR_PATH_NOT_FOUND
    {5, "Zugriff verweigert"},                                // ERROR_ACCESS_DENIED
    {19, "Datentr\u00e4ger ist schreibgesch\u00fctzt"},       // ERROR_WRITE_PROTECT
    {21, "Ger\u00e4t nicht bereit"},                          // ERROR_NOT_READY
    {31, "Ger\u00e4t funktioniert nicht"},                    // ERROR_GEN_FAILURE
    {32, "Datei wird von einem anderen Programm verwendet"},  // ERROR_SHARING_VIOLATION
    {39, "Kein Platz mehr auf dem Datentr\u00e4ger"},         // ERROR_HANDLE_DISK_FULL
    {55, "Ger\u00e4t nicht vorhanden"},                       // ERROR_DEV_NOT_EXIST
    {80, "Datei ist bereits vorhanden"},                      // ERROR_FILE_EXISTS
    {112, "Kein Platz mehr auf dem Datentr\u00e4ger"},        // ERROR_DISK_FULL
    {121, "Zeit\u00fcberschreitung"},                         // ERROR_SEM_TIMEOUT
    {123, "Ung\u00fcltiger Dateiname"},                       // ERROR_INVALID_NAME
    {170, "Ger\u00e4t oder Ressource belegt"},                // ERROR_BUSY
    {183, "Datei ist bereits vorhanden"},                     // ERROR_ALREADY_EXISTS
    {206, "Dateiname zu lang"},                               // ERROR_FILENAME_EXCED_RANGE
    {1117, "Ein-/Ausgabefehler"},                             // ERROR_IO_DEVICE
    {1225, "Verbindung abgelehnt"},                           // ERROR_CONNECTION_REFUSED
    {1231, "Netzwerk nicht erreichbar"},                      // ERROR_NETWORK_UNREACHABLE
    {1232, "Rechner nicht erreichbar"},                       // ERROR_HOST_UNREACHABLE
};
#endif

// Adds the codes of reasons to table, keyed by the English message message(code) gives: a
// message that two of them share ("Unknown error" of a system that does not know the codes) says
// nothing of either and is left out, and one the table holds already keeps its German.
template <typename Message>
void AddSystemReasons(QHash<QString, QString>& table, std::span<const SystemReason> reasons,
                      Message message) {
  // First pass counts how often each English text occurs across this list, so the second pass can
  // skip a text shared by two codes.
  QHash<QString, int> seen;
  for (const SystemReason& r : reasons) ++seen[message(r.code)];
  for (const SystemReason& r : reasons) {
    const QString english = message(r.code);
    // Both conditions must hold: the text is unique within this list, and no earlier call added
    // it. Because errno codes are added before Windows codes, an errno entry keeps its German when
    // both give the same English.
    if (seen.value(english) == 1 && !table.contains(english)) {
      table.insert(english, QString::fromUtf8(r.german));
    }
  }
}

// English message of the running system → German, for every code above.
const QHash<QString, QString>& SystemTable() {
  // Built once on first use, and later calls return the same table; initialising a function-local
  // static is thread-safe in C++11 and later.
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    AddSystemReasons(t, kErrnoReasons, [](int code) {
      // Trimmed here and again in SystemReasonText, so both sides compare without surrounding
      // blanks or line ends.
      return QString::fromStdString(std::generic_category().message(code)).trimmed();
    });
#ifdef _WIN32
    AddSystemReasons(t, kWindowsReasons, [](int code) {
      return QString::fromStdString(std::system_category().message(code)).trimmed();
    });
#endif
    // Qt's own words for a network line's failures.
    t.insert(QStringLiteral("Host not found"), QStringLiteral("Rechner nicht gefunden"));
    // QHash::insert replaces any entry a system code already gave for the same English text, so
    // these Qt texts always get the German written here.
    t.insert(QStringLiteral("The remote host closed the connection"),
             QStringLiteral("Die Gegenstelle hat die Verbindung geschlossen"));
    t.insert(QStringLiteral("Network unreachable"), QStringLiteral("Netzwerk nicht erreichbar"));
    t.insert(QStringLiteral("Socket operation timed out"),
             QStringLiteral("Zeit\u00fcberschreitung der Verbindung"));
    return t;
  }();
  return table;
}

// One of the tool's own reasons: its English form, whose captures %1, %2, ... fill the German
// one. A capture named in reasons is itself a reason and is put into German too; the others (a
// path, a number, a port) stand as they are.
struct Rule {
  const char* english;  // a regular expression for the whole reason
  const char* german;
  const char* reasons;  // the numbers of the captures that are reasons, e.g. "2"
};

// Tried in order: a rule comes before any more general one that would also match its reasons.
const Rule kRules[] = {
    // Files.
    {"cannot open the logbook (.+): (.+)", "Betriebsbuch %1 kann nicht ge\u00f6ffnet werden: %2",
     "2"},
    {"cannot open the logbook (.+)", "Betriebsbuch %1 kann nicht ge\u00f6ffnet werden", ""},
    {"cannot write the logbook (.+): (.+)", "Betriebsbuch %1 kann nicht geschrieben werden: %2",
     "2"},
    {"cannot read the logbook (.+): (.+)", "Betriebsbuch %1 kann nicht gelesen werden: %2", "2"},
    {"cannot create (.+): (.+)", "%1 kann nicht angelegt werden: %2", "2"},
    {"cannot create (.+)", "%1 kann nicht angelegt werden", ""},
    {"cannot open (.+): (.+)", "%1 kann nicht ge\u00f6ffnet werden: %2", "2"},
    {"cannot open (.+)", "%1 kann nicht ge\u00f6ffnet werden", ""},
    {"cannot write (.+): (.+)", "%1 kann nicht geschrieben werden: %2", "2"},
    {"cannot write (.+)", "%1 kann nicht geschrieben werden", ""},
    {"cannot examine (.+): (.+)", "%1 kann nicht gepr\u00fcft werden: %2", "2"},
    {"cannot empty (.+): (.+)", "%1 kann nicht geleert werden: %2", "2"},
    {"cannot replace (.+): (.+)", "%1 kann nicht ersetzt werden: %2", "2"},
    {"cannot flush to the disk: (.+)", "nicht auf den Datentr\u00e4ger geschrieben: %1", "1"},
    {"cannot keep the file's mode: (.+)",
     "die Zugriffsrechte der Datei k\u00f6nnen nicht \u00fcbernommen werden: %1", "1"},
    {"write failed: (.+)", "Schreiben fehlgeschlagen: %1", "1"},
    {"read failed", "Lesen fehlgeschlagen", ""},
    {"cannot seek", "Positionieren in der Datei fehlgeschlagen", ""},
    {"file number (\\d+) not written: (.+)", "Datei Nr. %1 nicht geschrieben: %2", "2"},
    {"file number (\\d+) not open", "Datei Nr. %1 ist nicht ge\u00f6ffnet", ""},
    {"file number (\\d+) in use", "Datei Nr. %1 ist belegt", ""},
    {"bad file number (-?\\d+)", "ung\u00fcltige Dateinummer %1", ""},
    {"not a file of the data folder: (.+)", "keine Datei des Datenordners: %1", ""},
    {"no file named", "keine Datei angegeben", ""},
    {"no file name in (.+)", "kein Dateiname in %1", ""},
    {"the file has (\\d+) bytes, more than (\\d+)", "die Datei hat %1 Bytes, mehr als %2", ""},
    {"VU1_Orte\\.txt has (\\d+) bytes, more than a download can have \\((\\d+)\\)",
     "VU1_Orte.txt hat %1 Bytes, mehr als ein Download haben kann (%2)", ""},
    {"VU1_Orte\\.txt does not end with CR LF", "VU1_Orte.txt endet nicht mit CR LF", ""},
    {"VU1_Orte\\.txt line (\\d+) does not begin with a blank",
     "VU1_Orte.txt: Zeile %1 beginnt nicht mit einem Leerzeichen", ""},
    {"VU1_Orte\\.txt has more than (\\d+) lines", "VU1_Orte.txt hat mehr als %1 Zeilen", ""},
    {"VU1_Orte\\.txt line (\\d+) holds a CR inside", "VU1_Orte.txt: Zeile %1 enth\u00e4lt ein CR",
     ""},
    {"(.+) has (\\d+) bytes, more than a location text file can have \\((\\d+)\\)",
     "%1 hat %2 Bytes, mehr als eine Ortstextdatei haben kann (%3)", ""},
    {"(.+) is a symbolic link; the tool does not follow links in its data folder",
     "%1 ist ein symbolischer Link; das Programm folgt keinen Links in seinem Datenordner", ""},
    {"(.+) is not a regular file", "%1 ist keine gew\u00f6hnliche Datei", ""},
    {"(.+) has further names \\(hard links\\); the tool does not write it",
     "%1 hat weitere Namen (harte Links); das Programm schreibt sie nicht", ""},
    {"(.+) exists already", "%1 ist bereits vorhanden", ""},
    {"the operator kept (.+)", "%1 wurde behalten", ""},
    {"not created: (.+)", "nicht angelegt: %1", "1"},
    {"not written: (.+)", "nicht geschrieben: %1", "1"},
    {"not read back: (.+)", "nicht zur\u00fcckgelesen: %1", "1"},

    // The port and the line.
    {"no COM port open, nothing sent", "kein COM-Port ge\u00f6ffnet, nichts gesendet", ""},
    {"(COM \\d+(?: \\([^)]*\\))?): no such port", "%1: Port nicht vorhanden", ""},
    {"(COM \\d+(?: \\([^)]*\\))?): no permission to open it; the user must be in the "
     "'dialout' group \\(log in again after joining it\\)",
     "%1: keine Berechtigung zum \u00d6ffnen; der Benutzer muss zur Gruppe 'dialout' "
     "geh\u00f6ren (nach dem Beitritt neu anmelden)",
     ""},
    {"(COM \\d+(?: \\([^)]*\\))?): in use by another program",
     "%1: von einem anderen Programm belegt", ""},
    {"(COM \\d+(?: \\([^)]*\\))?): already open", "%1: bereits ge\u00f6ffnet", ""},
    {"(COM \\d+): another port is open, close it first",
     "%1: ein anderer Port ist ge\u00f6ffnet, zuerst diesen schlie\u00dfen", ""},
    {"(COM \\d+(?: \\([^)]*\\))?): connecting", "%1: Verbindung wird aufgebaut", ""},
    {"(COM \\d+(?: \\([^)]*\\))?): no connection within ([\\d.]+) s",
     "%1: keine Verbindung innerhalb von %2 s", ""},
    {"(COM \\d+) lost: (.+)", "%1 verloren: %2", "2"},
    {"(COM \\d+(?: \\([^)]*\\))?): (.+)", "%1: %2", "2"},
    {"the port of the external PC window is not open",
     "der Port des Fensters \"VU1 Tool ext. PC\" ist nicht ge\u00f6ffnet", ""},

    // The unit's answers and the jobs' bounds.
    {"nothing received for ([\\d.]+) s", "%1 s lang nichts empfangen", ""},
    {"no answer to the connect request within (\\d+) ms",
     "keine Antwort auf die Verbindungsanfrage innerhalb von %1 ms", ""},
    {"no unit answered on COM1 to COM(\\d+)", "kein VU1 hat an COM1 bis COM%1 geantwortet", ""},
    {"the PC's year (\\d+) cannot be sent: the unit takes 2000 to 2255",
     "das Jahr %1 des PCs kann nicht gesendet werden: der VU1 nimmt 2000 bis 2255", ""},
    {"the unit ended the download after (\\d+) of (\\d+) records; (.+)",
     "der VU1 hat den Download nach %1 von %2 Ortstexten beendet; %3", "3"},
    {"the unit ended the download after (\\d+) of (\\d+) records",
     "der VU1 hat den Download nach %1 von %2 Ortstexten beendet", ""},
    {"a new download was started", "ein neuer Download wurde gestartet", ""},
    {"entry (\\d+) cannot be asked for: its selector is one byte, 0 to 255",
     "Eintrag %1 kann nicht angefordert werden: seine Nummer ist ein Byte, 0 bis 255", ""},
    {"no carriage return in the unit's reply", "kein CR in der Antwort des VU1", ""},
    {"(\\d+) bytes, more than the (\\d+) the receive buffer holds",
     "%1 Bytes, mehr als die %2, die der Empfangspuffer fasst", ""},
    {"only (\\d+) bytes, the heading has (\\d+)", "nur %1 Bytes, der Kopf hat %2", ""},
    {"addresses (\\d+) to (\\d+) go beyond (\\d+)", "Adressen %1 bis %2 gehen \u00fcber %3 hinaus",
     ""},
    {"addresses (\\d+) to (\\d+) need (\\d+) fault codes, (\\d+) arrived",
     "Adressen %1 bis %2 brauchen %3 Fehlercodes, %4 sind angekommen", ""},
    {"it holds another entry or view, and replacing it was declined",
     "sie enth\u00e4lt einen anderen Eintrag oder eine andere Darstellung, das Ersetzen wurde "
     "abgelehnt",
     ""},
    {"the code of address (\\d+) is the control byte ([0-9A-F]{2}), no result code",
     "der Code der Adresse %1 ist das Steuerzeichen %2, kein Ergebniscode", ""},

    // Passwords and installations.
    {"no password check set", "keine Passwortpr\u00fcfung eingerichtet", ""},
    {"libsodium could not be initialised", "libsodium konnte nicht gestartet werden", ""},
    {"no installation is chosen", "keine Anlage gew\u00e4hlt", ""},
    {"a job is still running", "ein Auftrag l\u00e4uft noch", ""},
    {"a file of the tool is still open", "eine Datei des Programms ist noch ge\u00f6ffnet", ""},
};

// One entry of kRules with the pattern compiled and the texts decoded from UTF-8, in the same
// order as kRules.
struct CompiledRule {
  QRegularExpression english;
  QString german;
  QString reasons;
};

const std::vector<CompiledRule>& Rules() {
  // Compiled once on first use and kept in kRules order, which Translate relies on since the first
  // match wins.
  static const std::vector<CompiledRule> rules = [] {
    std::vector<CompiledRule> compiled;
    for (const Rule& r : kRules) {
      // Wrapping the pattern in \A(?:...)\z makes it match the whole reason, not a part of it. The
      // non-capturing group keeps the capture numbers as written and anchors any alternation as a
      // whole. DotMatchesEverythingOption lets .+ run across line breaks inside a reason.
      compiled.push_back(
          {QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QString::fromUtf8(r.english)),
                              QRegularExpression::DotMatchesEverythingOption),
           QString::fromUtf8(r.german), QString::fromUtf8(r.reasons)});
    }
    return compiled;
  }();
  return rules;
}

// template with %1 to %9 replaced in one pass, so that a capture holding "%2" stays as it is.
QString Fill(const QString& german, const QStringList& parts) {
  QString text;
  text.reserve(german.size() + 64);
  // The template is scanned once, and replaced text is never scanned again. So a capture such as
  // "/tmp/%2%1/orte.txt" filled into "%1 kann nicht geöffnet werden" stays literal.
  for (qsizetype i = 0; i < german.size(); ++i) {
    const QChar c = german.at(i);
    // Only the single digit after % is read, so at most nine placeholders exist. A % with no digit
    // after it is copied as it is.
    if (c == QLatin1Char('%') && i + 1 < german.size() && german.at(i + 1).isDigit()) {
      const qsizetype n = german.at(i + 1).digitValue();
      // A %n outside 1 to the number of parts, such as %0 or %3 with two parts, is copied
      // literally.
      if (n >= 1 && n <= parts.size()) {
        text += parts[n - 1];
        // Skips the digit; the continue keeps the % itself out of the output.
        ++i;
        continue;
      }
    }
    text += c;
  }
  return text;
}

// The German of a system's message (without the blanks or line end around it), or nothing.
std::optional<QString> SystemReasonText(const QString& english) {
  // The input is trimmed to match the trimmed table keys, so a message ending in a line end still
  // finds its German.
  const auto it = SystemTable().constFind(english.trimmed());
  if (it == SystemTable().constEnd()) return std::nullopt;
  return *it;
}

QString Translate(const QString& reason, int depth) {
  // The whole-reason system lookup runs before the depth check. So even a part nested past the
  // bound still gets a system message in German, and only the rule matching is cut off.
  if (const std::optional<QString> german = SystemReasonText(reason)) return *german;
  // A reason holds a few parts at most; the bound keeps a hostile text from going deep.
  if (depth > 8) return reason;
  // The first matching rule wins. For example, "cannot open the logbook X: Y" must be tried before
  // "cannot open X: Y", which would also match it but give a different German.
  for (const CompiledRule& rule : Rules()) {
    const QRegularExpressionMatch m = rule.english.match(reason);
    if (!m.hasMatch()) continue;
    QStringList parts;
    // Captures are numbered from 1, so part n fills %n in the German template.
    for (int i = 1; i <= m.lastCapturedIndex(); ++i) {
      const QString part = m.captured(i);
      // Only captures whose number appears in rule.reasons are translated again, with depth + 1.
      // This is how "not created: cannot create X: <system text>" is put into German level by
      // level while X, a path, is copied as it is.
      parts.append(rule.reasons.contains(QString::number(i)) ? Translate(part, depth + 1) : part);
    }
    return Fill(rule.german, parts);
  }
  // A reason the table does not know may still end in the system's words.
  const qsizetype colon = reason.lastIndexOf(QStringLiteral(": "));
  // A colon index of -1 (no ": " found) or 0 (the reason begins with ": ") is not split.
  if (colon > 0) {
    if (const std::optional<QString> german = SystemReasonText(reason.mid(colon + 2))) {
      // The English prefix keeps its ": ", and only the system text after it is replaced.
      return reason.left(colon + 2) + *german;
    }
  }
  // Unknown reasons, such as the unit's own words or a library's message, come back exactly as
  // given.
  return reason;
}

}  // namespace

// The public entry point, starting the recursion bound at depth 0.
QString GermanReason(const QString& reason) { return Translate(reason, 0); }

// Decodes the Windows-1252 bytes first, one character per byte, then translates the decoded text.
QString GermanReason(std::string_view reason) { return GermanReason(host::FromWin1252(reason)); }

}  // namespace vu1::gui
