#pragma once

// The password store's tests: a settings file in a folder of the test's own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vu1::gui::test {

class StoredPasswordFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString settingsFile() const { return dir.filePath(QStringLiteral("vu1tool.ini")); }
  QByteArray fileContent() const {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir;
};

}  // namespace vu1::gui::test
