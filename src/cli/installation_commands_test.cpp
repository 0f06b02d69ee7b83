/*
 * Tests ChooseInstallation with a table of cases. Each case makes an installation "Nord" in a
 * fresh temporary root and overwrites its info file with the case's port line. It then parses the
 * case's options followed by "--anlage Nord find", and checks three things: the exit code, what
 * COM3 maps to afterwards, and how standard error begins.
 */
#include "cli/installation_commands.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/installations.h"
#include "installation/installation.h"

namespace vu1::cli {
namespace {

// What was written to a temporary stream.
std::string Written(std::FILE* stream) {
  // The stream sits at its end after being written, so it is rewound to read everything from the
  // start.
  std::rewind(stream);
  std::string text;
  // c is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(stream)) != EOF;) text += char(c);
  return text;
}

TEST(ChooseInstallationTest, TheInstallationsPortReachesThePortMapUnlessTheOperatorChoseOne) {
  struct Case {
    const char* name;
    const char* port;     // the installation's port line
    const char* options;  // the command line before "find"
    int exit;
    const char* com3;  // COM3 afterwards
    const char* says;  // on standard error
  };
  const Case cases[] = {
      {"remembered", "COM3=rfc2217://10.20.30.40:4001", "", kExitDone, "rfc2217://10.20.30.40:4001",
       ""},
      {"--port wins", "COM3=tcp://10.20.30.40:4001", "--port COM3=/dev/pts/9", kExitDone,
       "/dev/pts/9", ""},
      {"--device wins", "COM3=tcp://10.20.30.40:4001", "--device /dev/pts/9", kExitDone, "", ""},
      {"malformed", "COM3=tcp://10.20.30.40", "", kExitPort, "",
       "vu1ctl: --anlage: the port \"COM3=tcp://10.20.30.40\" that installation \"Nord\" "
       "remembers is malformed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    std::string error;
    const std::optional<host::InstallationFolder> made =
        host::OpenInstallation(root.path().toStdString(), "Nord", &error);
    ASSERT_TRUE(made) << error;
    InstallationInfo info = made->info;
    info.port = c.port;
    // The temporary ofstream is closed at the end of the statement, so the file is complete before
    // ChooseInstallation reads it.
    std::ofstream(made->folder / kInstallationInfoFileName) << EncodeInstallationInfo(info);

    // SkipEmptyParts makes an empty options string give no words at all.
    QStringList words = QString::fromLatin1(c.options).split(u' ', Qt::SkipEmptyParts);
    words << QStringLiteral("--anlage") << QStringLiteral("Nord") << QStringLiteral("find");
    ParsedCommandLine parsed = ParseCommandLine(words);
    ASSERT_TRUE(parsed.options) << parsed.text.toStdString();
    // Without --port the system's ports stay; COM3 must not be one of them by chance.
    if (!parsed.options->ports.isExplicit())
      parsed.options->ports = host::PortMap(host::PortMap::Lister());
    std::FILE* err = std::tmpfile();
    std::optional<host::InstallationFolder> chosen;
    EXPECT_EQ(ChooseInstallation(&*parsed.options, root.path(), err, &chosen), c.exit);
    // In the "--device wins" case COM3 stays empty: the installation's remembered port is not
    // applied.
    EXPECT_EQ(parsed.options->ports.device(3).toStdString(), c.com3);
    // Only a prefix is compared because the reason follows the colon; an empty says compares zero
    // characters and so accepts any text.
    EXPECT_EQ(Written(err).substr(0, std::string(c.says).size()), c.says);
    std::fclose(err);
  }
}

}  // namespace
}  // namespace vu1::cli
