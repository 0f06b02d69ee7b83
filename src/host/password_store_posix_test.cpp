// The password store's file modes as POSIX has them: the settings file is its owner's alone,
// and a folder the user cannot search hides the password rather than bringing the default back.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "host/password_store.h"
#include "host/stored_password_fixture.h"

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

using StoredPasswordPosixTest = test::StoredPasswordFixture;

// The hash is nobody else's business: the file that holds it is its owner's alone, whether the
// password store creates it or finds it made by someone else with a wider mode.
TEST_F(StoredPasswordPosixTest, TheSettingsFileIsTheOwnersAlone) {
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

// The settings folder cannot be searched (mode 0) by the user the tool runs as: the file in it
// holds a password the tool cannot see, so every password is refused with the reason, and none
// is set over it. A searchable folder without the file still means the default.
TEST_F(StoredPasswordPosixTest, AnUnsearchableSettingsFolderRefusesEveryPassword) {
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
