// The bash completion of vu1ctl as bash runs it: the file is sourced and asked for the answers
// to a few command lines, and what it offers is held against vu1ctl's own command table and
// --help, so that neither can change without the other.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "cli/command_table.h"

namespace vu1::gui::test {
namespace {

using Words = std::set<QString>;

// Runs bash, sources the completion file and completes line (the cursor at its end) in
// folder; bashWord is the word bash itself takes as the one under the cursor (split at "=").
// The answers, or {"<failed>"} when bash did not run to its end.
Words Complete(const QString& line, const QString& bashWord, const QString& folder = {}) {
  QProcess bash;
  if (!folder.isEmpty()) bash.setWorkingDirectory(folder);
  const QString script = QStringLiteral(
      "source \"$1\" || exit 9\n"
      "COMP_LINE=$2; COMP_POINT=${#COMP_LINE}; COMP_WORDS=(vu1ctl \"$3\"); COMP_CWORD=1\n"
      "compopt() { :; }\n"  // outside a completion bash refuses compopt
      "_vu1ctl\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
  bash.start(QStringLiteral("bash"),
             {QStringLiteral("--norc"), QStringLiteral("-c"), script, QStringLiteral("bash"),
              QStringLiteral(VU1_COMPLETION_PATH), line, bashWord});
  if (!bash.waitForFinished(10000) || bash.exitCode() != 0) return {QStringLiteral("<failed>")};
  Words answers;
  for (const QString& w :
       QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    answers.insert(w);
  }
  return answers;
}

TEST(Vu1ctlCompletionTest, TheFileIsValidBash) {
  QProcess bash;
  bash.start(QStringLiteral("bash"), {QStringLiteral("-n"), QStringLiteral(VU1_COMPLETION_PATH)});
  ASSERT_TRUE(bash.waitForFinished(10000));
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
}

TEST(Vu1ctlCompletionTest, CommandsAndOptionsAreVu1ctlsOwn) {
  // Every command of the table, and nothing else, in the command's place.
  Words commands;
  for (const cli::Command& c : cli::Commands()) commands.insert(QLatin1String(c.name));
  EXPECT_EQ(Complete(QStringLiteral("vu1ctl "), {}), commands);

  // Every long option of --help: the shared ones anywhere, a command's own after it.
  QProcess ctl;
  ctl.start(QStringLiteral(VU1_CTL_PATH), {QStringLiteral("--help")});
  ASSERT_TRUE(ctl.waitForFinished(10000));
  Words helped;
  const QRegularExpression option(QStringLiteral("^  (?:-h, )?(--[a-z-]+)"),
                                  QRegularExpression::MultilineOption);
  for (const auto& m : option.globalMatch(QString::fromUtf8(ctl.readAllStandardOutput()))) {
    helped.insert(m.captured(1));
  }
  ASSERT_TRUE(helped.count(QStringLiteral("--json")));
  Words offered;
  for (const cli::Command& c : cli::Commands()) {
    const Words here =
        Complete(QStringLiteral("vu1ctl %1 --").arg(QLatin1String(c.name)), QStringLiteral("--"));
    offered.insert(here.begin(), here.end());
    for (const char* own : c.options) {
      EXPECT_TRUE(here.count(QStringLiteral("--") + QLatin1String(own))) << c.name << " " << own;
    }
  }
  EXPECT_EQ(offered, helped);
  // Another command's own option is not offered.
  EXPECT_FALSE(Complete(QStringLiteral("vu1ctl find --"), QStringLiteral("--"))
                   .count(QStringLiteral("--faults")));
}

TEST(Vu1ctlCompletionTest, WordsPortsAndFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"orte.txt", "ordner/x"}) {
    QDir(dir.path()).mkpath(QFileInfo(QDir(dir.path()).filePath(name)).path());
    QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    const char* line;
    const char* bashWord;
    Words answers;
  } cases[] = {
      {"vu1ctl te", "te", {"testbook", "texts"}},
      {"vu1ctl --timeout 2 texts ", "", {"download", "upload"}},
      {"vu1ctl texts upload or", "or", {"orte.txt", "ordner"}},
      {"vu1ctl light o", "o", {"on", "off"}},
      {"vu1ctl testbook --csv=or", "or", {"orte.txt", "ordner"}},
      {"vu1ctl --data-dir o", "o", {"ordner"}},
      {"vu1ctl capture --i", "--i", {"--idle"}},
      {"vu1ctl --port COM2",
       "COM2",
       {"COM2=", "COM20=", "COM21=", "COM22=", "COM23=", "COM24=", "COM25=", "COM26=", "COM27=",
        "COM28=", "COM29="}},
      // bash splits at "=": what replaces its last piece.
      {"vu1ctl --port=COM3", "COM3", {"COM3=", "COM30="}},
      {"vu1ctl --port COM1=or", "or", {"orte.txt", "ordner"}},
      {"vu1ctl clock ", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Complete(QLatin1String(c.line), QLatin1String(c.bashWord), dir.path()), c.answers);
  }
}

}  // namespace
}  // namespace vu1::gui::test
