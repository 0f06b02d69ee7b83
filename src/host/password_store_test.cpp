#include "host/password_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace vu1::gui {
namespace {

class StoredPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString settingsFile() const { return dir.filePath(QStringLiteral("vu1tool.ini")); }
  QByteArray fileContent() const {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir;
};

TEST_F(StoredPasswordTest, TheDefaultPasswordExactlyAsItIs) {
  const host::StoredPassword password(settingsFile());
  EXPECT_TRUE(password.matches("HV5"));
  const struct {
    const char* name;
    const char* typed;
  } refused[] = {
      {"lower_case", "hv5"},    {"mixed_case", "Hv5"},    {"blank_after", "HV5 "},
      {"blank_before", " HV5"}, {"blank_inside", "H V5"}, {"last_missing", "HV"},
      {"first_missing", "V5"},  {"one_more", "HV55"},     {"empty", ""},
  };
  for (const auto& r : refused) EXPECT_FALSE(password.matches(r.typed)) << r.name;
  EXPECT_FALSE(QFile::exists(settingsFile()));  // checking writes nothing
}

TEST_F(StoredPasswordTest, AChangedPasswordReplacesTheDefaultAndOnlyItsHashIsKept) {
  host::StoredPassword running(settingsFile());  // a tool that runs while the password is changed
  host::StoredPassword setter(settingsFile());
  const std::string changed =
      "Sch\xFC"
      "tzen 7";
  ASSERT_TRUE(setter.set(changed).ok());

  EXPECT_TRUE(running.matches(changed));
  EXPECT_FALSE(running.matches("HV5"));
  EXPECT_FALSE(
      running.matches("sch\xFC"
                      "tzen 7"));
  EXPECT_TRUE(host::StoredPassword(settingsFile()).matches(changed));  // the next run of the tool

  const QByteArray stored = fileContent();
  EXPECT_TRUE(stored.contains("passwordHash=\"$argon2id$")) << stored.toStdString();
  EXPECT_FALSE(stored.contains("tzen")) << stored.toStdString();

  // Setting the same password again gives another salt.
  ASSERT_TRUE(setter.set(changed).ok());
  EXPECT_NE(fileContent(), stored);
  EXPECT_TRUE(running.matches(changed));
}

TEST_F(StoredPasswordTest, AnEmptyPasswordIsNotStored) {
  host::StoredPassword password(settingsFile());
  const Status s = password.set("");
  EXPECT_EQ(s.kind(), Status::Kind::kInvalid);
  EXPECT_FALSE(QFile::exists(settingsFile()));
  EXPECT_TRUE(password.matches("HV5"));
}

TEST_F(StoredPasswordTest, AStoredValueThatIsNoHashRefusesEveryPassword) {
  // Someone wrote the password itself into the file: it must not become a way in.
  for (const QByteArray& value :
       {QByteArray("HV5"), QByteArray("\"$argon2id$v=19$broken\""), QByteArray(200, 'x')}) {
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[extpc]\npasswordHash=" + value + "\n");
    file.close();
    const host::StoredPassword password(settingsFile());
    EXPECT_FALSE(password.matches("HV5")) << value.toStdString();
    EXPECT_FALSE(password.matches(value.toStdString())) << value.toStdString();
  }
}

}  // namespace
}  // namespace vu1::gui
