#pragma once

// The few names that differ between Qt 5.15 (the Windows build) and Qt 6 (the Linux build), so
// that the host and the shells are written once, in Qt 6's terms. Include it instead of adding a
// version test anywhere else. The helpers for the window's classes (events, key sequences) are
// templates, so that this header needs nothing but Qt Core.

#include <QLibraryInfo>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string_view>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 6.4 names the Latin-1 string view QLatin1StringView; Qt 5 has the same class as
// QLatin1String.
using QLatin1StringView = QLatin1String;
#endif

namespace vu1::compat {

// The folder of Qt's own translations (qtbase_*.qm) as Qt was built.
inline QString QtTranslationsFolder() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
  return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// The bytes of text, each one character of Latin-1.
inline QString FromLatin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// Where a mouse event (QMouseEvent) happened, in the receiving widget's pixels.
template <typename MouseEvent>
QPoint MousePoint(const MouseEvent& event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  return event.position().toPoint();
#else
  return event.pos();
#endif
}

// The key and the modifiers of the first key of a key sequence (QKeySequence) that is not empty.
struct KeyPress {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
template <typename KeySequence>
KeyPress FirstKey(const KeySequence& keys) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  const auto combination = keys[0];
  return {combination.key(), combination.keyboardModifiers()};
#else
  const int combination = keys[0];
  return {Qt::Key(combination & ~int(Qt::KeyboardModifierMask)),
          Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask))};
#endif
}

// The names of the font families the system has (QFontDatabase's), in the database's order.
template <typename FontDatabase>
QStringList FontFamilies() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  return FontDatabase::families();
#else
  return FontDatabase().families();
#endif
}

}  // namespace vu1::compat
