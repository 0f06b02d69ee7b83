#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>

#include "gui/ext_pc_window.h"
#include "gui/main_window.h"
#include "gui/password_dialog.h"
#include "support/tool_fixture.h"

namespace vu1::gui {
namespace {

// What a screen reader announces for w.
QString Announced(QObject* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

QString Caption(QWidget* w) {
  if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
}

// Every frame and button is announced by its own caption; every option, text box, table and
// text view is announced by a name of its own.
void ExpectNamedControls(QWidget& window) {
  for (QWidget* w : window.findChildren<QWidget*>()) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QString caption = Caption(w);
    if (!caption.isEmpty()) {
      EXPECT_EQ(Announced(w), caption);
    }
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QTableView*>(w) || qobject_cast<QAbstractButton*>(w)) {
      // Parts Qt builds inside its widgets (scroll and tab buttons) are not our controls.
      if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
      EXPECT_FALSE(Announced(w).trimmed().isEmpty());
    }
  }
  for (QAction* a : window.findChildren<QAction*>()) {
    if (!a->isSeparator() && !a->objectName().isEmpty()) {
      EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
    }
  }
}

class AccessibilityTest : public vu1::test::ToolFixture {
 protected:
  host::Shell shell{tool, nullptr};
};

TEST_F(AccessibilityTest, FrameInsideAFrameIsAnnouncedByItsOwnCaption) {
  MainWindow window(shell);
  auto* frame9 = window.findChild<QGroupBox*>(QStringLiteral("Frame9"));
  ASSERT_NE(frame9, nullptr);
  EXPECT_EQ(Announced(frame9), QStringLiteral("Fortschritt "));
  EXPECT_EQ(Announced(window.findChild<QGroupBox*>(QStringLiteral("Frame7"))),
            QStringLiteral("Darstellung "));
  EXPECT_EQ(Announced(window.widgets().Option2), QStringLiteral("Fehler"));
  EXPECT_EQ(Announced(window.widgets().txtOrt),
            QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse"));
}

TEST_F(AccessibilityTest, EveryControlOfEveryWindowHasAName) {
  MainWindow main(shell);
  ExtPcWindow extPc(shell);
  PasswordDialog password(shell);
  for (QWidget* window : std::initializer_list<QWidget*>{&main, &extPc, &password}) {
    SCOPED_TRACE(window->objectName().toStdString());
    ExpectNamedControls(*window);
  }
}

}  // namespace
}  // namespace vu1::gui
