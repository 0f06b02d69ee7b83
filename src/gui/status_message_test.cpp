/*
 * Checks FitMessage against a table of cases: each message is fitted into two lines of the default
 * font at a width of about so many average characters, then the result must fit by a word-wrapped
 * measurement, differ from the whole message exactly when the case expects a cut, and still
 * contain every listed part. Without any font families the test is skipped.
 */
#include "gui/status_message.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>
#include <QStringList>

#include "host/qt_compat.h"

namespace vu1::gui {
namespace {

bool FitsIn(const QString& text, const QFontMetrics& metrics, int width, int lines) {
  const QRect used =
      metrics.boundingRect(QRect(0, 0, width, 100 * metrics.lineSpacing()), Qt::TextWordWrap, text);
  return used.width() <= width && used.height() <= lines * metrics.lineSpacing();
}

TEST(FitMessage, KeepsTheOutcomeTheCountsAndTheFileNameInSight) {
  if (compat::FontFamilies<QFontDatabase>().isEmpty()) {
    GTEST_SKIP() << "no fonts to measure the message with (Qt's offscreen platform on Windows)";
  }
  const QFontMetrics metrics{QFont()};
  // The 120 letters of the folder alone are wider than a 60- or 90-character line, so the path can
  // never stand whole and must be cut.
  const QString folder = QStringLiteral("/home/techniker/") + QString(120, QLatin1Char('o'));
  const QString path = folder + QStringLiteral("/VU1_Buch.txt");
  // A 200-letter file name is longer than two lines of 40 characters (about 80 in all), and its
  // folder "/d/" leaves almost nothing to cut, so the middle of the text itself has to go.
  const QString longName =
      QStringLiteral("/d/") + QString(200, QLatin1Char('n')) + QStringLiteral(".txt");
  const struct {
    const char* name;
    QString message;
    QString path;
    int chars;         // the width: about so many characters a line
    QStringList kept;  // parts that stay whole
    bool cut;          // the message as shown differs from the whole
  } cases[] = {
      {"a message that fits stays whole",
       QStringLiteral("Licht Ein gesendet"),
       {},
       40,
       {QStringLiteral("Licht Ein gesendet")},
       false},
      {"the folder is cut in the middle",
       QStringLiteral("Pr\u00fcfbuch-Eintrag gespeichert in ") + path +
           QStringLiteral(": 999 Adressen, 12 mit Fehler"),
       path,
       60,
       {QStringLiteral("Pr\u00fcfbuch-Eintrag gespeichert in /home/"),
        QStringLiteral("\u2026/VU1_Buch.txt: 999 Adressen, 12 mit Fehler")},
       true},
      {"the folder where the reason names it too",
       QStringLiteral("Daten speichern: Datei ") + path +
           QStringLiteral(" nicht vollst\u00e4ndig geschrieben: ") + folder +
           QStringLiteral("/.VU1_Buch.txt.x kann nicht angelegt werden: Zugriff verweigert"),
       path,
       90,
       {QStringLiteral("Daten speichern: Datei /home/"), QStringLiteral("\u2026/VU1_Buch.txt "),
        QStringLiteral("\u2026/.VU1_Buch.txt.x kann nicht angelegt werden: Zugriff verweigert")},
       true},
      {"a file name too long for two lines: the middle of the text goes",
       QStringLiteral("Druckertext gespeichert in ") + longName + QStringLiteral(" (12 Bytes)"),
       longName,
       40,
       {QStringLiteral("Druckertext gesp"), QStringLiteral("(12 Bytes)")},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For 40 characters the width is 40 times averageCharWidth() pixels, which is what FitMessage
    // and FitsIn are both given.
    const int width = c.chars * metrics.averageCharWidth();
    const QString shown = FitMessage(c.message, c.path, metrics, width, 2);
    EXPECT_TRUE(FitsIn(shown, metrics, width, 2)) << shown.toStdString();
    EXPECT_EQ(shown != c.message, c.cut) << shown.toStdString();
    for (const QString& part : c.kept) {
      EXPECT_TRUE(shown.contains(part)) << part.toStdString() << " in " << shown.toStdString();
    }
  }
}

}  // namespace
}  // namespace vu1::gui
