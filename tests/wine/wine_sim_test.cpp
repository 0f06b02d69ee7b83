// vu1ctl of this machine against the Windows build of the simulated unit (vu1-sim.exe --listen,
// on Winsock) run under wine: the port search, a download of the location texts and the test
// book over TCP on loopback, raw and with RFC 2217. vu1-sim.exe is taken from VU1_WINDOWS_BIN,
// wine's environment (WINEPREFIX, ...) from the caller (scripts/windows.sh --test).

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

#include "e2e/program.h"
#include "e2e/vu1ctl_run.h"

namespace vu1::gui::test {
namespace {

// wine's first start in a new prefix takes half a minute on a busy machine.
constexpr int kWineStartMs = 120'000;

class WineSimTest : public ::testing::TestWithParam<bool> {};

TEST_P(WineSimTest, Vu1ctlFindsTheUnitAndFetchesTheTextsAndTheTestBook) {
  const bool rfc2217 = GetParam();
  const QString exe = QDir(qEnvironmentVariable("VU1_WINDOWS_BIN")).filePath("vu1-sim.exe");
  ASSERT_TRUE(QFileInfo(exe).isFile()) << exe.toStdString() << " (VU1_WINDOWS_BIN)";
  const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
  ASSERT_FALSE(wine.isEmpty()) << "wine is not installed";

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList args = {exe, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--unpaced")};
  if (rfc2217) args << QStringLiteral("--rfc2217");
  Program sim(wine, args);
  const qsizetype at = sim.waitFor("listening on 127.0.0.1:", 0, kWineStartMs);
  ASSERT_GE(at, 0) << sim.output().data();
  const QString device =
      QString::fromLatin1(rfc2217 ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:") +
      QString::number(sim.output().mid(at).split(' ').front().toInt());
  const QStringList common = {QStringLiteral("--port"), QStringLiteral("COM1=") + device,
                              QStringLiteral("--data-dir"), dir.path()};

  const CtlRun find = RunCtl(common + QStringList{QStringLiteral("find")});
  EXPECT_EQ(find.exitCode, 0) << find.err.toStdString() << sim.output().data();
  EXPECT_EQ(find.out, "COM1 " + device.toUtf8() + " TQ-1\n");

  const CtlRun texts =
      RunCtl(common +
             QStringList{QStringLiteral("texts"), QStringLiteral("download"), QStringLiteral("-")});
  EXPECT_EQ(texts.exitCode, 0) << texts.err.toStdString() << sim.output().data();
  QByteArray expected;
  for (int a = 1; a <= 999; ++a)
    expected += QByteArray("Keine Ortsangabe").leftJustified(30) + "\r\n";
  EXPECT_EQ(texts.out, expected);

  // The newest entry of the unit's built-in test book: the function test of 14.01.2013.
  const CtlRun book = RunCtl(common + QStringList{QStringLiteral("testbook")});
  EXPECT_EQ(book.exitCode, 0) << book.err.toStdString() << sim.output().data();
  const QStringList files =
      QDir(dir.path()).entryList({QStringLiteral("VU1_Buch_2013.01.14_*.txt")}, QDir::Files);
  EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();

  ASSERT_TRUE(sim.send("quit\n"));
  EXPECT_GE(sim.waitFor(" stopped", at), 0) << sim.output().data();
}

INSTANTIATE_TEST_SUITE_P(RawAndRfc2217, WineSimTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rfc2217" : "Raw"; });

}  // namespace
}  // namespace vu1::gui::test
