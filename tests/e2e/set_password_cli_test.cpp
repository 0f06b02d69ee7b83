// vu1tool --set-password as a whole process, with its settings below a temporary
// XDG_CONFIG_HOME.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "gui/gui_test_support.h"
#include "host/password_store.h"

namespace vu1::gui::test {
namespace {

// exitCode stays -1 when the process did not start, ran past its time limit or ended abnormally,
// so a crash never passes for a clean exit code.
struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs vu1tool with the offscreen Qt platform, so no display is needed, and with XDG_CONFIG_HOME
// set to configHome, so every setting it writes stays below the test's temporary folder.
ToolRun RunTool(const QStringList& args, const QString& configHome, const QByteArray& input) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(VU1_TOOL_PATH), args);
  ToolRun run;
  if (!tool.waitForStarted()) return run;
  // The write channel is closed right after the input, so a tool that reads a line meets end of
  // input instead of waiting forever.
  tool.write(input);
  tool.closeWriteChannel();
  // After 20 s the tool is killed and reaped, and the run comes back with exitCode -1 and empty
  // output.
  if (!tool.waitForFinished(20000)) {
    tool.kill();
    tool.waitForFinished();
    return run;
  }
  run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  run.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(tool.readAllStandardError());
  return run;
}

TEST(SetPasswordCommandLineTest, StoresTheHashWhereHelpSaysAndTheToolThenTakesIt) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  // The place the tool is expected to use: VU1/vu1tool.ini below XDG_CONFIG_HOME.
  const QString file = QDir(config.path()).filePath(QStringLiteral("VU1/vu1tool.ini"));

  const ToolRun help = RunTool({QStringLiteral("--help")}, config.path(), {});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("--set-password"))) << help.out.toStdString();
  // All whitespace is stripped before the search, so the path still matches where the help text
  // wraps it over lines.
  EXPECT_TRUE(QString(help.out).remove(QRegularExpression(QStringLiteral("\\s+"))).contains(file))
      << help.out.toStdString();

  // A bare newline is an empty password: exit 1, a message naming it empty, and no file created.
  const ToolRun empty = RunTool({QStringLiteral("--set-password")}, config.path(), "\n");
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_TRUE(empty.err.contains(QStringLiteral("empty"))) << empty.err.toStdString();
  EXPECT_FALSE(QFile::exists(file));

  // The space belongs to the password: the hash must match "Neu 42" whole.
  const ToolRun set = RunTool({QStringLiteral("--set-password")}, config.path(), "Neu 42\n");
  EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
  EXPECT_TRUE(set.err.contains(file)) << set.err.toStdString();
  ASSERT_TRUE(QFile::exists(file));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  // Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the hash is its owner's alone";
  const host::StoredPassword stored(file);
  EXPECT_TRUE(stored.matches("Neu 42"));
  // Once a password is set, the default HV5 no longer counts.
  EXPECT_FALSE(stored.matches("HV5"));
}

TEST(SetPasswordCommandLineTest, AFolderInTheFilesPlaceIsNotTakenForNoPassword) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  const QString file = QDir(config.path()).filePath(QStringLiteral("VU1/vu1tool.ini"));
  // mkpath on the file's own path puts a folder where the file belongs.
  ASSERT_TRUE(QDir().mkpath(file));
  const ToolRun set = RunTool({QStringLiteral("--set-password")}, config.path(), "Neu 42\n");
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_TRUE(set.err.contains(file + QStringLiteral(": not a regular file")))
      << set.err.toStdString();
  // The folder is left as it was, not replaced by a file.
  EXPECT_TRUE(QFileInfo(file).isDir());
}

// The settings folder cannot be searched by the user the programs run as: the password in it
// cannot be seen, so vu1ctl refuses every password with the reason (exit 3, nothing sent) and
// vu1tool --set-password writes nothing over it. Root ignores modes: as root the programs run as
// nobody (setpriv, util-linux).
TEST(SetPasswordCommandLineTest, AnUnsearchableSettingsFolderRefusesWithTheReason) {
  // Stays empty unless running as root, so the programs are started directly.
  QStringList asUser;
  if (::geteuid() == 0) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) GTEST_SKIP() << "running as root, and no setpriv to drop to nobody";
    asUser = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
              QStringLiteral("--clear-groups")};
  }
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString config = base.filePath(QStringLiteral("config"));
  const QString data = base.filePath(QStringLiteral("data"));
  const QString settings = config + QStringLiteral("/VU1");
  const QString file = settings + QStringLiteral("/vu1tool.ini");
  ASSERT_TRUE(QDir().mkpath(settings) && QDir().mkpath(data));
  ASSERT_TRUE(host::StoredPassword(file).set("Geheim 7").ok());
  const auto local = [](const QString& path) { return QFile::encodeName(path); };
  // QTemporaryDir makes its folder owner-only; 0755 lets the user 65534 pass through it when the
  // test runs as root.
  ASSERT_EQ(::chmod(local(base.path()).constData(), 0755), 0);
  // Only as root are the folders and the file handed to 65534, so the dropped user owns them as a
  // normal user owns their own.
  for (const QString& own : {config, data, settings, file}) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(local(own).constData(), 65534, 65534), 0);
    }
  }
  // Mode 0 takes search permission even from the owner, so the file below cannot be opened by
  // name.
  ASSERT_EQ(::chmod(local(settings).constData(), 0), 0);

  // Like RunTool, but with the setpriv prefix when set, HOME pointing at the data folder, and a
  // time limit of twice kPatienceMs.
  const auto run = [&](const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("HOME"), data);
    p.setProcessEnvironment(env);
    const QStringList command = asUser + QStringList{program} + args;
    // The first word is setpriv when running as root, otherwise the program itself.
    p.start(command.front(), command.mid(1));
    ToolRun result;
    if (!p.waitForStarted()) return result;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(2 * kPatienceMs)) {
      p.kill();
      p.waitForFinished();
      return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(p.readAllStandardError());
    return result;
  };
  const QString reason = file + QStringLiteral(": cannot be reached: Permission denied");
  // Both the default and the actually stored password are refused the same way, because neither
  // can be compared with a file that cannot be read.
  for (const char* typed : {"HV5\n", "Geheim 7\n"}) {
    SCOPED_TRACE(typed);
    const ToolRun result = run(QStringLiteral(VU1_CTL_PATH),
                               {QStringLiteral("--data-dir"), data, QStringLiteral("--device"),
                                QStringLiteral("/dev/null"), QStringLiteral("result")},
                               typed);
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("the password cannot be checked: ") + reason +
                                    QStringLiteral("; nothing sent")))
        << result.err.toStdString();
  }
  const ToolRun set =
      run(QStringLiteral(VU1_TOOL_PATH), {QStringLiteral("--set-password")}, "Neu 8\n");
  EXPECT_EQ(set.exitCode, 1) << set.err.toStdString();
  EXPECT_TRUE(set.err.contains(reason)) << set.err.toStdString();

  // Search permission comes back before the check, so the file can be read again and the temporary
  // folder can be removed at the end of the test.
  ASSERT_EQ(::chmod(local(settings).constData(), 0700), 0);
  EXPECT_TRUE(host::StoredPassword(file).matches("Geheim 7")) << "the stored password is kept";
}

}  // namespace
}  // namespace vu1::gui::test
