/*
 * Tests Secret's bound and its wiping, how the non-dumpable state nests and comes back on Linux,
 * and WipeIfOwned, which zeroes a QString only when no other string shares its buffer.
 */
#include "host/secret.h"

#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <QString>
#include <optional>
#include <string>

#include "host/qt_text.h"

namespace vu1::host {
namespace {

TEST(SecretTest, HoldsAtMostTheBoundAndWipesEveryByteItHeld) {
  std::optional<Secret> secret(std::in_place);
  for (size_t i = 0; i < kMaxPasswordBytes; ++i) ASSERT_TRUE(secret->append('x'));
  EXPECT_FALSE(secret->append('y'));
  EXPECT_EQ(secret->view(), std::string(kMaxPasswordBytes, 'x'));

  secret->dropLast();
  // bytes points into the Secret's own array, so it can still be read after dropLast and wipe to
  // show that the bytes were zeroed; view() after wipe would be empty.
  const char* bytes = secret->view().data();
  EXPECT_EQ(bytes[kMaxPasswordBytes - 1], 0);
  secret->wipe();
  EXPECT_TRUE(secret->empty());
  for (size_t i = 0; i < kMaxPasswordBytes; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// Linux's dumpable flag keeps core files and other processes' ptrace away from the password.
TEST(SecretTest, TheProcessIsNotDumpableWhileAPasswordIsHeld) {
#ifndef __linux__
  GTEST_SKIP() << "the dumpable flag is Linux's (prctl)";
#else
  const auto Dumpable = [] { return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1; };
  // The process must start dumpable, or the last check could not tell a restored flag from one
  // never changed.
  ASSERT_TRUE(Dumpable());
  {
    const Secret first;
    EXPECT_FALSE(Dumpable());
    {
      const Secret second;
      EXPECT_FALSE(Dumpable());
    }
    EXPECT_FALSE(Dumpable()) << "the first is still held";
  }
  EXPECT_TRUE(Dumpable());
#endif
}

TEST(SecretTest, AQStringIsWipedOnlyWhereItIsTheCallersAlone) {
  // Appending makes the string copy the literal into a buffer only it holds.
  QString own = QStringLiteral("Geheim 42").append(QChar(u'!'));  // a buffer of its own
  EXPECT_TRUE(WipeIfOwned(own));
  EXPECT_EQ(own, QString(10, QChar(0)));

  QString widgets = QStringLiteral("Geheim 42").append(QChar(u'!'));
  QString mine = widgets;  // shares the buffer: wiping it would wipe the widget's text
  EXPECT_FALSE(WipeIfOwned(mine));
  EXPECT_EQ(widgets, QStringLiteral("Geheim 42!"));
}

}  // namespace
}  // namespace vu1::host
