#include "gui/german_qt.h"

#include <QCoreApplication>
#include <QLocale>
#include <array>
#include <cstring>

#include "host/qt_compat.h"

namespace vu1::gui {

namespace {

// Contexts of Qt Core whose texts reach the log or the command line as reasons ("Permission
// denied", the options of --help): they keep Qt's English words.
constexpr std::array<const char*, 7> kEnglishContexts = {
    "QIODevice", "QFileDevice",       "QFile", "QSaveFile", "QLockFile",
    "QProcess",  "QCommandLineParser"};

}  // namespace

QString GermanQtTranslator::DefaultFolder() { return compat::QtTranslationsFolder(); }

bool GermanQtTranslator::loadFrom(const QString& folder) {
  return qtbase_.load(QStringLiteral("qtbase_de"), folder);
}

QString GermanQtTranslator::translate(const char* context, const char* sourceText,
                                      const char* disambiguation, int n) const {
  if (context == nullptr) return {};
  for (const char* english : kEnglishContexts) {
    if (std::strcmp(context, english) == 0) return {};
  }
  return qtbase_.translate(context, sourceText, disambiguation, n);
}

bool InstallGermanQtTexts(GermanQtTranslator& translator) {
  if (!translator.loadFrom()) return false;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace vu1::gui
