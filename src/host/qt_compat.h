#pragma once

// The few names that differ between Qt 5.15 (the Windows build) and Qt 6 (the Linux build), so
// that the host and the shells are written once, in Qt 6's terms. Include it instead of adding a
// version test anywhere else.

#include <QString>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 6.4 names the Latin-1 string view QLatin1StringView; Qt 5 has the same class as
// QLatin1String.
using QLatin1StringView = QLatin1String;
#endif
