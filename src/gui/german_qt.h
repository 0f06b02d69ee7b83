#pragma once

#include <QString>
#include <QTranslator>

namespace vu1::gui {

// Qt's own words in the window in German: the file dialogs, the standard buttons of the message
// boxes ("Ja", "Nein", "Abbrechen") and the context menus of the text boxes, from Qt's German
// translation qtbase_de (Debian's qt6-translations-l10n). The window speaks German whatever the
// system's language. What Qt Core says about files, devices and the command line stays English:
// those texts become reasons in the log and on the command line.
class GermanQtTranslator : public QTranslator {
 public:
  // Loads qtbase_de from folder (by default Qt's translations folder); false when it is missing
  // or unreadable, and the window then shows Qt's English words.
  bool loadFrom(const QString& folder = DefaultFolder());
  static QString DefaultFolder();

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return qtbase_.isEmpty(); }

 private:
  QTranslator qtbase_;
};

// Installs translator into the application, once it loaded, and makes German the default
// locale, so the file dialogs show dates and sizes the German way. Returns false (and installs
// nothing) when Qt's German translation is not there; the caller says so in the log.
bool InstallGermanQtTexts(GermanQtTranslator& translator);

}  // namespace vu1::gui
