// The reasons the window shows in German: the system's errors by their code, the tool's own
// English reasons, and reasons made of both.
#include "gui/reason_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>

#include "app/tool.h"
#include "host/qt_text.h"
#include "link/commands.h"
#include "service/service_commands.h"
#include "support/tool_fixture.h"
#include "texts/location_files.h"
#include "texts/location_transfer.h"

namespace vu1::gui {
namespace {

std::string System(std::errc code) { return std::generic_category().message(int(code)); }

TEST(GermanReason, TheSystemsErrorsAloneAndAfterWhatFailed) {
  const struct {
    std::errc code;
    const char* german;
  } cases[] = {
      {std::errc::no_such_file_or_directory, "Datei oder Ordner nicht gefunden"},
      {std::errc::permission_denied, "Zugriff verweigert"},
      {std::errc::no_space_on_device, "Kein Platz mehr auf dem Datentr\u00e4ger"},
      {std::errc::read_only_file_system, "Dateisystem nur lesbar"},
      {std::errc::device_or_resource_busy, "Ger\u00e4t oder Ressource belegt"},
      {std::errc::io_error, "Ein-/Ausgabefehler"},
      {std::errc::no_such_device, "Ger\u00e4t nicht vorhanden"},
      {std::errc::connection_refused, "Verbindung abgelehnt"},
      {std::errc::timed_out, "Zeit\u00fcberschreitung der Verbindung"},
      {std::errc::host_unreachable, "Rechner nicht erreichbar"},
      {std::errc::network_unreachable, "Netzwerk nicht erreichbar"},
      {std::errc::connection_reset, "Verbindung von der Gegenstelle zur\u00fcckgesetzt"},
      {std::errc::file_exists, "Datei ist bereits vorhanden"},
      {std::errc::is_a_directory, "Ist ein Ordner"},
      {std::errc::filename_too_long, "Dateiname zu lang"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(System(c.code));
    // A system that has no text of its own for a code ("Unknown error" for several) leaves it
    // English: nothing tells which it was.
    const auto shared = [&](const auto& other) {
      return other.code != c.code && System(other.code) == System(c.code);
    };
    if (std::any_of(std::begin(cases), std::end(cases), shared)) continue;
    const QString german = QString::fromUtf8(c.german);
    EXPECT_EQ(GermanReason(System(c.code)), german);
    // As the files, the port and the logbook word a failure: what failed, then the system's
    // reason.
    EXPECT_EQ(
        GermanReason("cannot create /home/anna/VU1/VU1_Buch_2026.txt: " + System(c.code)),
        QStringLiteral("/home/anna/VU1/VU1_Buch_2026.txt kann nicht angelegt werden: ") + german);
    EXPECT_EQ(GermanReason("COM 3 (/dev/ttyUSB0): " + System(c.code)),
              QStringLiteral("COM 3 (/dev/ttyUSB0): ") + german);
    EXPECT_EQ(GermanReason("COM 3 lost: " + System(c.code)),
              QStringLiteral("COM 3 verloren: ") + german);
  }
}

TEST(GermanReason, TheToolsOwnReasons) {
  const struct {
    std::string english;  // Windows-1252, as the core keeps it
    QString german;
  } cases[] = {
      {"no COM port open, nothing sent",
       QStringLiteral("kein COM-Port ge\u00f6ffnet, nichts gesendet")},
      {"nothing received for 10 s", QStringLiteral("10 s lang nichts empfangen")},
      {"COM 4 (/dev/ttyS3): no such port",
       QStringLiteral("COM 4 (/dev/ttyS3): Port nicht vorhanden")},
      {"COM 1 (tcp://10.0.0.5:4001): no connection within 2.5 s",
       QStringLiteral("COM 1 (tcp://10.0.0.5:4001): keine Verbindung innerhalb von 2.5 s")},
      {"write failed: " + System(std::errc::no_space_on_device),
       QStringLiteral("Schreiben fehlgeschlagen: Kein Platz mehr auf dem Datentr\u00e4ger")},
      {"C:\\Daten\\Anlage S\xFC"
       "d\\orte.txt is a symbolic link; the tool does not follow links in its data folder",
       QStringLiteral("C:\\Daten\\Anlage S\u00fcd\\orte.txt ist ein symbolischer Link; das "
                      "Programm folgt keinen Links in seinem Datenordner")},
      {"not created: cannot create /d/VU1_Result.txt: " + System(std::errc::is_a_directory),
       QStringLiteral("nicht angelegt: /d/VU1_Result.txt kann nicht angelegt werden: Ist ein "
                      "Ordner")},
      {"the unit ended the download after 143 of 999 records; cannot write /d/x.txt: " +
           System(std::errc::io_error),
       QStringLiteral("der VU1 hat den Download nach 143 von 999 Ortstexten beendet; /d/x.txt "
                      "kann nicht geschrieben werden: Ein-/Ausgabefehler")},
      // A path holding what looks like a placeholder stays as it is.
      {"cannot open /tmp/%2%1/orte.txt",
       QStringLiteral("/tmp/%2%1/orte.txt kann nicht ge\u00f6ffnet werden")},
      // What the table does not know (here the unit's own words) is shown as it stands.
      {"Pruefung laeuft", QStringLiteral("Pruefung laeuft")},
      {"something new: " + System(std::errc::permission_denied),
       QStringLiteral("something new: Zugriff verweigert")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(GermanReason(c.english), c.german);
  }
}

// The reasons the tool's jobs really give come out German, not only the table's examples.
class GermanReasonOfJobsTest : public vu1::test::ToolFixture {};

TEST_F(GermanReasonOfJobsTest, ReasonsTheJobsGive) {
  skipPortSearch();
  const std::filesystem::path missing = files.dataDir() / "fehlt" / "orte.txt";
  const QString missingShown = host::FromWin1252(OperatorPath(missing).display());
#ifdef _WIN32
  const QString notFound = QStringLiteral("Pfad nicht gefunden");  // the folder is missing
#else
  const QString notFound = QStringLiteral("Datei oder Ordner nicht gefunden");
#endif
  const struct {
    const char* name;
    std::function<void(Tool&)> act;
    Job job;
    QString german;
  } cases[] = {
      {"light on with no port open", cmdLichtOn_Click, Job::kServiceCommand,
       QStringLiteral("kein COM-Port ge\u00f6ffnet, nichts gesendet")},
      {"a file to load that is not there",
       [&](Tool& t) {
         op.openAnswer = OperatorPath(missing);
         mnuOpen_Click(t);
       },
       Job::kTextsLoad,
       missingShown + QStringLiteral(" kann nicht ge\u00f6ffnet werden: ") + notFound},
      {"a download the unit stops answering",
       [&](Tool& t) {
         openPort();
         cmdUploadOrtstexte_Click(t);
         advance(60000);
       },
       Job::kTextsDownload, QStringLiteral("10 s lang nichts empfangen")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(tool);
    EXPECT_EQ(GermanReason(job(c.job).why), c.german) << job(c.job).why;
  }
}

}  // namespace
}  // namespace vu1::gui
