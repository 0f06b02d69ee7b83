/*
 * Checks that the German translator gives Qt's message boxes and file dialogs German captions,
 * leaves the texts of Qt Core's I/O contexts in English, and reports a missing translation. The
 * fixture installs the translation in SetUp, then removes it in TearDown and restores the saved
 * locale, so each test leaves the process's default as it found it. The ModalGuard member rejects
 * any dialog left open, so a failing test ends instead of hanging.
 */
#include "gui/german_qt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "gui/gui_test_support.h"
#include "gui/qt_operator.h"
#include "platform/operator.h"

namespace vu1::gui {
namespace {

// Installs Qt's German words for one test and takes them away again, with the locale.
class GermanQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallGermanQtTexts(german))
        << "qtbase_de missing in " << GermanQtTranslator::DefaultFolder().toStdString()
        << " (Debian: qt6-translations-l10n)";
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&german);
    QLocale::setDefault(locale);
  }

  // Default-constructed before SetUp runs, so it holds the default locale that
  // InstallGermanQtTexts then replaces.
  const QLocale locale;
  GermanQtTranslator german;
  test::ModalGuard guard;
};

// Takes the caption by value and strips the access-key marks, so "&Nein" compares equal to "Nein".
QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

TEST_F(GermanQtTest, AQuestionBoxAnswersJaNeinAbbrechen) {
  QtOperator op(QDir::tempPath());
  QStringList captions;
  test::WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
      captions << Plain(box->button(b)->text());
    }
    // Closing the box lets msgBox return, once all three captions have been read.
    box->reject();
  });
  op.msgBox("Ortstexte speichern ?", kMsgYesNoCancelQuestion, "VU1 Tool", "");
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein"),
                                   QStringLiteral("Abbrechen")}));
}

TEST_F(GermanQtTest, FileDialogSpeaksGerman) {
  QFileDialog dialog(nullptr, QStringLiteral("Ortstexte laden"), QDir::tempPath());
  // Only Qt's own widget dialog has a button box that findChild can reach.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Abbrechen"));
  EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Open)->text()), QStringLiteral("\u00d6ffnen"));
}

TEST_F(GermanQtTest, ReasonsForTheLogStayEnglish) {
  // The translation holds the German text; the tool's translator leaves it out.
  QTranslator everything;
  ASSERT_TRUE(everything.load(QStringLiteral("qtbase_de"), GermanQtTranslator::DefaultFolder()));
  EXPECT_FALSE(everything.translate("QIODevice", "Permission denied").isEmpty());
  // The fixture's translator returns empty for this context, so Qt falls back to the source text
  // in the check below.
  EXPECT_TRUE(german.translate("QIODevice", "Permission denied", nullptr, -1).isEmpty());
  EXPECT_EQ(QCoreApplication::translate("QIODevice", "Permission denied"),
            QStringLiteral("Permission denied"));
}

TEST(GermanQtLoadTest, AMissingTranslationIsReported) {
  GermanQtTranslator german;
  EXPECT_FALSE(german.loadFrom(QStringLiteral("/nonexistent")));
  EXPECT_TRUE(german.isEmpty());
}

}  // namespace
}  // namespace vu1::gui
