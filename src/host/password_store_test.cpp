#include "host/password_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <optional>

namespace vu1::gui {
namespace {

// The user the tests drop to when they run as root, which ignores every mode: "nobody".
constexpr uid_t kNobody = 65534;

// What probe returns, run as a user the modes of files hold for: in a child process that drops
// to nobody when the test runs as root, in this process otherwise. Nothing, with *why, when the
// privileges cannot be dropped.
std::optional<std::string> AsUnprivileged(const std::function<std::string()>& probe,
                                          std::string* why) {
  if (::geteuid() != 0) return probe();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    *why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    *why = "cannot fork";
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    const std::string result = dropped ? "+" + probe() : "-cannot become nobody";
    const ssize_t written = ::write(pipeFds[1], result.data(), result.size());
    ::_exit(written == ssize_t(result.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.append(buffer, size_t(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (result.empty() || result[0] != '+') {
    *why = result.empty() ? "the unprivileged child said nothing" : result.substr(1);
    return std::nullopt;
  }
  return result.substr(1);
}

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
  } cases[] = {
      {"a_folder_in_its_place", [&] { return QDir(dir.path()).mkdir("vu1tool.ini"); },
       "not a regular file"},
      {"a_dangling_link", [&] { return QFile::link(dir.filePath("gone.ini"), settingsFile()); },
       "not a regular file"},
      {"no_permission",
       [&] {
         return writeFile("[extpc]\n") &&
                QFile::setPermissions(settingsFile(), QFileDevice::WriteOwner);
       },
       "cannot be read"},
      {"the_password_itself", [&] { return writeFile("[extpc]\npasswordHash=HV5\n"); }, "damaged"},
      {"a_cut_hash",
       [&] { return writeFile("[extpc]\npasswordHash=\"$argon2id$v=19$m=65536,t=2\"\n"); },
       "damaged"},
      {"too_long", [&] { return writeFile("[extpc]\npasswordHash=" + QByteArray(200, 'x')); },
       "damaged"},
      {"a_list", [&] { return writeFile("[extpc]\npasswordHash=a,b\n"); }, "damaged"},
      {"other_limits",
       [&] { return writeFile(QByteArray("[extpc]\npasswordHash=\"") + otherLimits + "\"\n"); },
       "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "no_permission" && ::geteuid() == 0) {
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

// The hash is nobody else's business: the file that holds it is its owner's alone, whether the
// password store creates it or finds it made by someone else with a wider mode.
TEST_F(StoredPasswordTest, TheSettingsFileIsTheOwnersAlone) {
  const mode_t umask = ::umask(022);
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "existed" : "created");
    QFile::remove(settingsFile());
    if (existed) {
      QFile file(settingsFile());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("[report]\nAnlage=Halle 3\n");
      file.close();
      ASSERT_TRUE(QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ReadOther));
    }
    host::StoredPassword password(settingsFile());
    ASSERT_TRUE(password.set("Neu 1").ok());
    struct stat st {};
    ASSERT_EQ(::stat(settingsFile().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(password.matches("Neu 1"));
    if (existed) {
      EXPECT_TRUE(fileContent().contains("Anlage=Halle 3"));
    }
  }
  ::umask(umask);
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
       dir.filePath("a/vu1tool.ini")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make());
    host::StoredPassword password(c.file);
    std::string why;
    EXPECT_EQ(password.check("HV5", &why), PasswordCheck::Verdict::kCannotCheck);
    EXPECT_NE(why.find("cannot be reached"), std::string::npos) << why;
    EXPECT_FALSE(password.set("Neu 4").ok());
  }
}

// The settings folder cannot be searched (mode 0) by the user the tool runs as: the file in it
// holds a password the tool cannot see, so every password is refused with the reason, and none
// is set over it. A searchable folder without the file still means the default.
TEST_F(StoredPasswordTest, AnUnsearchableSettingsFolderRefusesEveryPassword) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("VU1"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("leer"));
  const QString hidden = dir.filePath("VU1/vu1tool.ini");
  ASSERT_TRUE(host::StoredPassword(hidden).set("Geheim 5").ok());
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("VU1")).constData(), 0), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("leer")).constData(), 0777), 0);

  std::string skipWhy;
  const std::optional<std::string> seen = AsUnprivileged(
      [&] {
        const auto verdict = [](const host::StoredPassword& p, const char* typed) {
          std::string why;
          switch (p.check(typed, &why)) {
            case PasswordCheck::Verdict::kRight:
              return std::string("right");
            case PasswordCheck::Verdict::kWrong:
              return std::string("wrong");
            case PasswordCheck::Verdict::kCannotCheck:
              return "cannot: " + why;
          }
          return std::string("?");
        };
        host::StoredPassword behind(hidden);
        const Status set = behind.set("Neu 6");
        return verdict(behind, "HV5") + "\n" + verdict(behind, "Geheim 5") + "\n" +
               (set.ok() ? std::string("set") : "not set: " + set.message()) + "\n" +
               verdict(host::StoredPassword(dir.filePath("leer/vu1tool.ini")), "HV5");
      },
      &skipWhy);
  ::chmod(QFile::encodeName(dir.filePath("VU1")).constData(), 0700);
  if (!seen) GTEST_SKIP() << "cannot run as an unprivileged user: " << skipWhy;

  const std::string reason = hidden.toStdString() + ": cannot be reached: Permission denied";
  EXPECT_EQ(*seen,
            "cannot: " + reason + "\ncannot: " + reason + "\nnot set: " + reason + "\nright");
  EXPECT_TRUE(host::StoredPassword(hidden).matches("Geheim 5")) << "the stored hash is untouched";
}

}  // namespace
}  // namespace vu1::gui
