#include "gui/platform_shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>

namespace vu1::gui {
namespace {

TEST(PlatformShellTest, DataFolderAndSettingsByTheSystem) {
  EXPECT_EQ(host::DefaultDataDir(host::ShellSystem::kWindows), QStringLiteral("C:\\"));
  EXPECT_EQ(host::DefaultDataDir(host::ShellSystem::kOther),
            QDir::homePath() + QStringLiteral("/VU1"));
  EXPECT_TRUE(host::SettingsLocation(host::ShellSystem::kWindows)
                  .startsWith(QStringLiteral("%APPDATA%\\")));
  EXPECT_TRUE(host::SettingsLocation(host::ShellSystem::kOther)
                  .contains(QStringLiteral("XDG_CONFIG_HOME")));
  EXPECT_TRUE(host::ComNumbersAreNames(host::ShellSystem::kWindows));
  EXPECT_FALSE(host::ComNumbersAreNames(host::ShellSystem::kOther));
}

// On Windows the key's own virtual-key code counts (a German keyboard's Ö is 192 whatever Qt calls
// it); a synthetic key without one, and every key elsewhere (where the native code is an X11
// keysym), is translated from its Qt key.
TEST(PlatformShellTest, KeyDownCodeTakesTheNativeCodeOnlyOnWindows) {
  const QKeyEvent f12Native(QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier, 0, 123, 0);
  const QKeyEvent oeNative(QEvent::KeyPress, Qt::Key_Odiaeresis, Qt::NoModifier, 0, 192, 0);
  const QKeyEvent f12Keysym(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier, 0, 0xFFC9, 0);
  const QKeyEvent f12Synthetic(QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier);
  const QKeyEvent keypad5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(KeyDownCode(f12Native, host::ShellSystem::kWindows), 123);
  EXPECT_EQ(KeyDownCode(oeNative, host::ShellSystem::kWindows), 192);
  EXPECT_EQ(KeyDownCode(f12Synthetic, host::ShellSystem::kWindows), 123);
  EXPECT_EQ(KeyDownCode(f12Keysym, host::ShellSystem::kOther), 123);
  EXPECT_EQ(KeyDownCode(keypad5, host::ShellSystem::kOther), 101);
  EXPECT_EQ(KeyDownCode(keypad5, host::ShellSystem::kWindows), 101);
}

}  // namespace
}  // namespace vu1::gui
