#include "host/secret.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QString>
#include <optional>
#include <string>

#include "host/qt_text.h"

namespace vu1::host {
namespace {

bool Dumpable() { return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1; }

TEST(SecretTest, HoldsAtMostTheBoundAndWipesEveryByteItHeld) {
  std::optional<Secret> secret(std::in_place);
  for (size_t i = 0; i < kMaxPasswordBytes; ++i) ASSERT_TRUE(secret->append('x'));
  EXPECT_FALSE(secret->append('y'));
  EXPECT_EQ(secret->view(), std::string(kMaxPasswordBytes, 'x'));

  secret->dropLast();
  const char* bytes = secret->view().data();
  EXPECT_EQ(bytes[kMaxPasswordBytes - 1], 0);
  secret->wipe();
  EXPECT_TRUE(secret->empty());
  for (size_t i = 0; i < kMaxPasswordBytes; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(SecretTest, TheProcessIsNotDumpableWhileAPasswordIsHeld) {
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
}

TEST(SecretTest, AQStringIsWipedOnlyWhereItIsTheCallersAlone) {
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
