// vu1tool --set-password as a whole process, with its settings below a temporary
// XDG_CONFIG_HOME.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "host/password_store.h"

namespace vu1::gui::test {
namespace {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ToolRun RunTool(const QStringList& args, const QString& configHome, const QByteArray& input) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(VU1_TOOL_PATH), args);
  ToolRun run;
  if (!tool.waitForStarted()) return run;
  tool.write(input);
  tool.closeWriteChannel();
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
  const QString file = QDir(config.path()).filePath(QStringLiteral("VU1/vu1tool.ini"));

  const ToolRun help = RunTool({QStringLiteral("--help")}, config.path(), {});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("--set-password"))) << help.out.toStdString();
  EXPECT_TRUE(QString(help.out).remove(QRegularExpression(QStringLiteral("\\s+"))).contains(file))
      << help.out.toStdString();

  const ToolRun empty = RunTool({QStringLiteral("--set-password")}, config.path(), "\n");
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_TRUE(empty.err.contains(QStringLiteral("empty"))) << empty.err.toStdString();
  EXPECT_FALSE(QFile::exists(file));

  const ToolRun set = RunTool({QStringLiteral("--set-password")}, config.path(), "Neu 42\n");
  EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
  EXPECT_TRUE(set.err.contains(file)) << set.err.toStdString();
  ASSERT_TRUE(QFile::exists(file));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the hash is its owner's alone";
  const host::StoredPassword stored(file);
  EXPECT_TRUE(stored.matches("Neu 42"));
  EXPECT_FALSE(stored.matches("HV5"));
}

TEST(SetPasswordCommandLineTest, AFolderInTheFilesPlaceIsNotTakenForNoPassword) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  const QString file = QDir(config.path()).filePath(QStringLiteral("VU1/vu1tool.ini"));
  ASSERT_TRUE(QDir().mkpath(file));
  const ToolRun set = RunTool({QStringLiteral("--set-password")}, config.path(), "Neu 42\n");
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_TRUE(set.err.contains(file + QStringLiteral(": not a regular file")))
      << set.err.toStdString();
  EXPECT_TRUE(QFileInfo(file).isDir());
}

}  // namespace
}  // namespace vu1::gui::test
