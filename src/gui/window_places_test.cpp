#include "gui/window_places.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace vu1::gui {
namespace {

TEST(WindowPlacesTest, CentredOverTheOwnerWithinItsScreen) {
  const QRect screen(0, 0, 1366, 728);
  struct Case {
    const char* name;
    QRect owner;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {"centred", {100, 100, 800, 500}, {400, 300}, {300, 200}},
      {"owner at the right edge: kept on the screen",
       {1000, 100, 600, 400},
       {400, 300},
       {966, 150}},
      {"owner above the top", {100, -300, 600, 400}, {400, 300}, {200, 0}},
      {"larger than the screen: top-left stays visible", {0, 0, 800, 500}, {1500, 900}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowPlaces::CentredOver(c.owner, c.size, screen), c.expected);
  }
}

class WindowPlacesShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    owner.setObjectName(QStringLiteral("Form1"));
    owner.setGeometry(screen.left() + 40, screen.top() + 30, 500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  }
  // A window of its own as the tool makes them, looked after by places.
  std::unique_ptr<QWidget> secondary(WindowPlaces& places) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("frmUebersicht"));
    window->resize(200, 150);
    places.manage(*window, owner);
    return window;
  }
  QString settingsFile() const { return dir.filePath(QStringLiteral("vu1tool.ini")); }

  QTemporaryDir dir;
  QWidget owner;
};

TEST_F(WindowPlacesShowTest, OpensCentredOverItsOwnerAndComesBackWhereItWasLeft) {
  {
    WindowPlaces places(settingsFile());
    auto window = secondary(places);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->frameGeometry().center(), owner.frameGeometry().center());

    window->move(owner.x() + 5, owner.y() + 7);
    window->resize(260, 180);
    window->hide();  // remembered
    window->show();  // later in the same run: where the operator left it
    EXPECT_EQ(window->pos(), QPoint(owner.x() + 5, owner.y() + 7));
  }
  WindowPlaces nextRun(settingsFile());
  auto window = secondary(nextRun);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->pos(), QPoint(owner.x() + 5, owner.y() + 7));
  EXPECT_EQ(window->size(), QSize(260, 180));
}

TEST_F(WindowPlacesShowTest, APlaceOffEveryScreenIsIgnored) {
  QSettings(settingsFile(), QSettings::IniFormat)
      .setValue(QStringLiteral("windows/frmUebersicht"), QRect(20000, 20000, 240, 160));
  WindowPlaces places(settingsFile());
  auto window = secondary(places);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->size(), QSize(240, 160));  // the size still counts
  EXPECT_EQ(window->frameGeometry().center(), owner.frameGeometry().center());
}

TEST_F(WindowPlacesShowTest, WithoutASettingsFileNothingIsRemembered) {
  WindowPlaces places{QString()};
  auto window = secondary(places);
  window->show();
  window->hide();
  EXPECT_FALSE(QFile::exists(settingsFile()));
  EXPECT_EQ(window->frameGeometry().center(), owner.frameGeometry().center());
}

}  // namespace
}  // namespace vu1::gui
