#include "host/password_store.h"

#include <gtest/gtest.h>
#include <sodium.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "host/stored_password_fixture.h"

namespace vu1::gui {
namespace {

#ifdef _WIN32
// Windows has no symbolic links of this kind and no file modes: QFile::link makes a shortcut
// file there, and a mode only sets or clears the read-only flag.
constexpr bool kPosixFiles = false;
bool RunsAsRoot() { return false; }
#else
constexpr bool kPosixFiles = true;
bool RunsAsRoot() { return ::geteuid() == 0; }
#endif

using StoredPasswordTest = test::StoredPasswordFixture;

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

// A store that cannot be read refuses every password as one that cannot be checked, and says
// why: the default password must never come back because the file is broken.
TEST_F(StoredPasswordTest, ABrokenStoreRefusesEveryPasswordAndSaysWhy) {
  ASSERT_GE(sodium_init(), 0);
  char otherLimits[crypto_pwhash_STRBYTES];
  ASSERT_EQ(crypto_pwhash_str(otherLimits, "HV5", 3, crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN),
            0);
  const auto writeFile = [this](const QByteArray& content) {
    QFile file(settingsFile());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) >= 0;
  };
  const struct {
    const char* name;
    std::function<bool()> make;  // puts the broken store in place
    const char* why;
    bool posix = false;  // needs a symbolic link or a file mode
  } cases[] = {
      {"a_folder_in_its_place", [&] { return QDir(dir.path()).mkdir("vu1tool.ini"); },
       "not a regular file"},
      {"a_dangling_link", [&] { return QFile::link(dir.filePath("gone.ini"), settingsFile()); },
       "not a regular file", true},
      {"no_permission",
       [&] {
         return writeFile("[extpc]\n") &&
                QFile::setPermissions(settingsFile(), QFileDevice::WriteOwner);
       },
       "cannot be read", true},
      {"the_password_itself", [&] { return writeFile("[extpc]\npasswordHash=HV5\n"); }, "damaged"},
      {"a_cut_hash",
       [&] { return writeFile("[extpc]\npasswordHash=\"$argon2id$v=19$m=65536,t=2\"\n"); },
       "damaged"},
      {"too_long", [&] { return writeFile("[extpc]\npasswordHash=" + QByteArray(200, 'x')); },
       "damaged"},
      {"a_list", [&] { return writeFile("[extpc]\npasswordHash=a,b\n"); }, "damaged"},
      {"other_limits",
       [&] {
         return writeFile(QByteArray("[extpc]\npasswordHash=\"") + QByteArray(otherLimits) +
                          "\"\n");
       },
       "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posix && !kPosixFiles) continue;
    if (std::string(c.name) == "no_permission" && RunsAsRoot()) {
      continue;  // root reads any file
    }
    QFile::remove(settingsFile());
    QDir(dir.path()).rmdir("vu1tool.ini");
    ASSERT_TRUE(c.make());
    const host::StoredPassword password(settingsFile());
    for (const char* typed : {"HV5", "x"}) {
      std::string why;
      EXPECT_EQ(password.check(typed, &why), PasswordCheck::Verdict::kCannotCheck) << typed;
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      EXPECT_NE(why.find(settingsFile().toStdString()), std::string::npos) << why;
    }
    QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

TEST_F(StoredPasswordTest, AFileWithOtherSettingsOnlyKeepsTheDefault) {
  QFile file(settingsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[report]\nAnlage=Halle 3\n");
  file.close();
  const host::StoredPassword password(settingsFile());
  EXPECT_EQ(password.check("HV5", nullptr), PasswordCheck::Verdict::kRight);
  EXPECT_EQ(password.check("hv5", nullptr), PasswordCheck::Verdict::kWrong);
}

TEST_F(StoredPasswordTest, SettingRepairsADamagedHashButLeavesAnUnreadableFileAlone) {
  {
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[extpc]\npasswordHash=HV5\n");
  }
  host::StoredPassword password(settingsFile());
  ASSERT_TRUE(password.set("Neu 2").ok());
  EXPECT_EQ(password.check("Neu 2", nullptr), PasswordCheck::Verdict::kRight);

  ASSERT_TRUE(QFile::remove(settingsFile()));
  ASSERT_TRUE(QDir(dir.path()).mkdir("vu1tool.ini"));
  const Status s = password.set("Neu 3");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("not a regular file"), std::string::npos) << s.message();
  EXPECT_TRUE(QFileInfo(settingsFile()).isDir());
}

// A settings file hidden behind a path that cannot be walked is no absent file: only ENOENT
// means nothing was set, so the default password must not come back.
TEST_F(StoredPasswordTest, AFileOnTheWayIsNoMissingSettingsFile) {
  const struct {
    const char* name;
    std::function<bool()> make;
    QString file;
    bool posix = false;  // needs a symbolic link
  } cases[] = {
      {"a_file_where_the_folder_is",  // ENOTDIR
       [&] {
         QFile f(dir.filePath("VU1"));
         return f.open(QIODevice::WriteOnly);
       },
       dir.filePath("VU1/vu1tool.ini")},
      {"a_loop_of_links",  // ELOOP
       [&] {
         return QFile::link(dir.filePath("b"), dir.filePath("a")) &&
                QFile::link(dir.filePath("a"), dir.filePath("b"));
       },
       dir.filePath("a/vu1tool.ini"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posix && !kPosixFiles) continue;
    ASSERT_TRUE(c.make());
    host::StoredPassword password(c.file);
    std::string why;
    EXPECT_EQ(password.check("HV5", &why), PasswordCheck::Verdict::kCannotCheck);
    EXPECT_NE(why.find("cannot be reached"), std::string::npos) << why;
    EXPECT_FALSE(password.set("Neu 4").ok());
  }
}

}  // namespace
}  // namespace vu1::gui
