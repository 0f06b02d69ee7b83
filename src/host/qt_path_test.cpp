#include "host/qt_path.h"

#include <gtest/gtest.h>

namespace vu1::host {
namespace {

TEST(QtPathTest, APathKeepsEveryCharacterAndComesBackTheSame) {
  const QString name =
      QStringLiteral("/tmp/\u043e\u0442\u0447\u0451\u0442 M\u00e4rz \U0001F4C4.txt");
  const std::optional<OperatorPath> path = ToOperatorPath(name);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->utf8(), name.toStdString());
  EXPECT_EQ(FromOperatorPath(*path), name);
}

// A text no file system holds as a name is refused rather than made into another name.
TEST(QtPathTest, WhatNoFileSystemHoldsIsRefused) {
  const QString halfPair = QStringLiteral("/tmp/a") + QChar(0xD800) + QStringLiteral(".txt");
  const QString withNul = QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral("b.txt");
  for (const QString& text : {QString(), halfPair, withNul}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(ToOperatorPath(text));
  }
}

}  // namespace
}  // namespace vu1::host
