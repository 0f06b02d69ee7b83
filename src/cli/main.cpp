// vu1ctl: the jobs of the VU1 Tool from the command line. Reads the command line, builds the
// tool on the serial link without a window, runs one command and ends with its exit code.

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/installation_commands.h"
#include "cli/session.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The arguments' own bytes: a file name that is no valid UTF-8 is refused, not decoded into
  // another name.
  QList<QByteArray> arguments;
  for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
  const vu1::cli::ParsedCommandLine parsed = vu1::cli::ParseCommandLine(arguments);
  if (!parsed.options) {
    std::FILE* stream = parsed.exitCode == vu1::cli::kExitDone ? stdout : stderr;
    std::fputs(parsed.text.toLocal8Bit().constData(), stream);
    // The help asked for is the run's whole result: a standard output that did not take it is a
    // failed run.
    if (stream == stdout && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
      std::fprintf(stderr, "vu1ctl: cannot write to standard output: %s\n", std::strerror(errno));
      return vu1::cli::kExitPort;
    }
    return parsed.exitCode;
  }
  // In the system's own spelling, so the files named in messages read as one path on Windows.
  const QString dataDir = QDir::toNativeSeparators(QDir(parsed.options->dataDir).absolutePath());
  if (!QDir().mkpath(dataDir)) {
    std::fprintf(stderr, "vu1ctl: cannot create the data folder %s\n", qPrintable(dataDir));
    return vu1::cli::kExitPort;
  }
  std::optional<vu1::host::InstallationFolder> installation;
  if (const int chosen =
          vu1::cli::ChooseInstallation(*parsed.options, dataDir, stderr, &installation);
      chosen != vu1::cli::kExitDone) {
    return chosen;
  }
  vu1::cli::Session session(*parsed.options, dataDir, stdout, stderr, std::move(installation));
  int code = session.start();
  if (code == vu1::cli::kExitDone) code = vu1::cli::RunCommand(session);
  const int finished = session.finish();
  return code != vu1::cli::kExitDone ? code : finished;
}
