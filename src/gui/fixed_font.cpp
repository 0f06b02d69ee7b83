/*
 * Checks the installed font families for Lucida Console and takes it at 9 points, else Qt's system
 * fixed font, then marks the font as typewriter.
 */
#include "gui/fixed_font.h"

#include <QFontDatabase>
#include <QStringList>

#include "host/qt_compat.h"

namespace vu1::gui {

QFont FixedPitchFont() {
  QFont font = compat::FontFamilies<QFontDatabase>().contains(QStringLiteral("Lucida Console"))
                   ? QFont(QStringLiteral("Lucida Console"), 9)
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

}  // namespace vu1::gui
