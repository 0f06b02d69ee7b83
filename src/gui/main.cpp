// vu1tool: the VU1 service tool. Reads the command line, builds the running tool and its main
// window, loads the window and runs the event loop.

#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QTextStream>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "events/form1_events.h"
#include "gui/ext_pc_window.h"
#include "gui/german_qt.h"
#include "gui/installation_menu.h"
#include "gui/main_window.h"
#include "gui/monitor_window.h"
#include "gui/parent_console.h"
#include "gui/password_dialog.h"
#include "gui/platform_shell.h"
#include "gui/qt_operator.h"
#include "gui/simulated_unit.h"
#include "gui/trace_alarm.h"
#include "host/common_options.h"
#include "host/installations.h"
#include "host/password_store.h"
#include "host/port_map.h"
#include "host/running_tool.h"
#include "host/set_password.h"
#include "host/shell.h"
#include "installation/installation.h"
#include "platform/log.h"

namespace {

struct Options {
  vu1::host::PortMap ports;
  QString dataDir;
  QString trace;
  QString anlage;  // --anlage: the installation to work in
  bool listPorts = false;
  bool simulate = false;
  bool setPassword = false;
};

void PrintError(const QString& message) {
  std::fprintf(stderr, "vu1tool: %s\n", qPrintable(message));
}

// Ends the reading of the command line with a usage error: its one line on stderr, exit code 2.
std::optional<Options> UsageError(const QString& why, int* exitCode) {
  std::fputs(qPrintable(vu1::host::UsageLine(QStringLiteral("vu1tool"), why)), stderr);
  *exitCode = 2;
  return std::nullopt;
}

// Reads the command line ("--opt=value" is "--opt value"). Empty when the program ends at once
// with *exitCode: 0 after --help or --version has printed its text, 2 after a usage error.
std::optional<Options> ReadOptions(const QCoreApplication& app, int* exitCode) {
  QCommandLineParser parser;
  using vu1::host::ShellSystem;
  parser.setApplicationDescription(
      QStringLiteral("VU1 Tool: service tool for the VU1 central unit over RS-232.\n\n"
                     "Data folder (stands for drive C:): %1 unless --data-dir is given; by "
                     "default ~/VU1 on Linux, C:\\ on Windows.\n"
                     "Settings file: %2; on Linux %3, on Windows %4.")
          .arg(QDir::toNativeSeparators(vu1::host::DefaultDataDir()),
               QDir::toNativeSeparators(vu1::host::StoredPassword::DefaultSettingsFile()),
               vu1::host::SettingsLocation(ShellSystem::kOther),
               vu1::host::SettingsLocation(ShellSystem::kWindows)));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help."));
  parser.addOption(help);
  const vu1::host::CommonOptions common;
  common.addTo(parser);
  const QCommandLineOption list(
      QStringLiteral("list-ports"),
      QStringLiteral("Prints the port map, one \"COMn DEVICE\" line each, and exits."));
  const QCommandLineOption simulate(
      QStringLiteral("simulate"),
      QStringLiteral("Starts a simulated VU1 on a pseudo-terminal and maps COM1 to it, so the "
                     "start-up search finds it."));
  const QCommandLineOption setPassword(
      QStringLiteral("set-password"),
      QStringLiteral("Sets the password of the external PC window (Shift+F12) and exits: reads it "
                     "twice without echo from the terminal (one line from standard input when "
                     "that is no terminal) and keeps only a salted hash of it in the settings "
                     "file %1.")
          .arg(QDir::toNativeSeparators(vu1::host::StoredPassword::DefaultSettingsFile())));
  const QCommandLineOption anlage(
      QStringLiteral("anlage"),
      QStringLiteral("Works in the installation NAME, a folder inside the data folder (created "
                     "when new; standard error says so), instead of the one chosen last."),
      QStringLiteral("NAME"));
  parser.addOptions({list, simulate, setPassword, anlage});
  if (!parser.parse(app.arguments())) return UsageError(vu1::host::ParseError(parser), exitCode);
  *exitCode = 0;
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return std::nullopt;
  }
  if (common.versionAsked(parser)) {
    std::fputs(qPrintable(vu1::host::VersionLine(QStringLiteral("vu1tool"))), stdout);
    return std::nullopt;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return UsageError(
        QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()),
        exitCode);
  }

  QString error;
  std::optional<vu1::host::PortMap> ports = common.ports(parser, &error);
  if (!ports) return UsageError(error, exitCode);
  const QString name = parser.value(anlage);
  if (parser.isSet(anlage)) {
    if (const vu1::Status valid = vu1::CheckInstallationName(name.toStdString()); !valid.ok()) {
      return UsageError(QStringLiteral("--anlage: %1").arg(QString::fromStdString(valid.message())),
                        exitCode);
    }
  }
  return Options{std::move(*ports),  common.dataDir(parser), common.trace(parser),     name,
                 parser.isSet(list), parser.isSet(simulate), parser.isSet(setPassword)};
}

}  // namespace

int main(int argc, char** argv) {
  vu1::gui::UseParentConsole();
  vu1::StderrLog log;
  std::optional<Options> options;
  std::unique_ptr<vu1::gui::SimulatedUnit> simulator;
  {
    // The command line is read without a display, so --help and --list-ports work anywhere.
    QCoreApplication core(argc, argv);
    int exitCode = 0;
    options = ReadOptions(core, &exitCode);
    if (!options) return exitCode;
    if (options->setPassword) {
      vu1::host::StoredPassword password;
      return vu1::host::SetPasswordCommand(STDIN_FILENO, stderr, password);
    }
    if (options->simulate) {
      std::string error;
      int failed = 1;
      simulator = vu1::gui::SimulatedUnit::start(log, &error, &failed);
      if (!simulator) {
        PrintError(QString::fromStdString(error));
        return failed;
      }
      options->ports.set(1, simulator->device());
    }
    if (options->listPorts) {
      QTextStream out(stdout);
      for (const auto& [n, device] : options->ports.entries()) {
        out << "COM" << n << ' ' << device << '\n';
      }
      return 0;
    }
  }

  QApplication app(argc, argv);
  // The desktop entry of the installed tool, so the desktop matches the window to its entry and
  // icon; the icon itself comes from the icon theme once the tool is installed.
  QGuiApplication::setDesktopFileName(QStringLiteral("de.vu1.vu1tool"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vu1tool")));
  // Loaded only now: the command line above keeps Qt's English words.
  vu1::gui::GermanQtTranslator german;
  if (!vu1::gui::InstallGermanQtTexts(german)) {
    log.line("Qt's German translation qtbase_de is missing in " +
             vu1::gui::GermanQtTranslator::DefaultFolder().toStdString() +
             " (Debian: qt6-translations-l10n): dialogs show Qt's English words");
  }
  const QString dataDir = QDir(options->dataDir).absolutePath();
  if (!QDir().mkpath(dataDir)) {
    PrintError(QStringLiteral("cannot create the data folder %1").arg(dataDir));
    return 1;
  }

  std::optional<vu1::host::InstallationFolder> installation;
  if (!options->anlage.isEmpty()) {
    std::string error;
    installation = vu1::host::OpenInstallation(std::filesystem::path(dataDir.toStdU16String()),
                                               options->anlage.toStdString(), &error);
    if (!installation) {
      PrintError(QStringLiteral("--anlage: %1").arg(QString::fromStdString(error)));
      return 1;
    }
    if (installation->created) {
      PrintError(
          QStringLiteral("new installation \"%1\" in %2")
              .arg(options->anlage, QString::fromStdU16String(installation->folder.u16string())));
    }
  }

  vu1::gui::QtOperator op(dataDir);
  vu1::host::RunningTool running(std::move(options->ports),
                                 std::filesystem::path(dataDir.toStdU16String()), op, log);
  // A trace file that cannot be created does not stop the tool: the operator is told on stderr
  // and, once the window is up, in the window, and the tool runs without a trace.
  bool traceNotCreated = false;
  if (!options->trace.isEmpty()) {
    QString error;
    traceNotCreated = !running.startTrace(options->trace, &error);
    if (traceNotCreated) PrintError(error);
  }
  const vu1::host::StoredPassword password;
  running.tool().passwordCheck = &password;
  vu1::host::Shell& shell = running.shell();
  vu1::gui::MainWindow window(shell);
  op.setParentWidget(&window);
  op.setBeforeModal([&window] { window.draw(); });
  // Closing the main window ends the program, whatever other window is still open.
  QObject::connect(&window, &vu1::gui::MainWindow::unloaded, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);

  vu1::gui::MonitorWindow monitor(running.traffic());
  QObject::connect(window.widgets().mnuMonitor, &QAction::triggered, &monitor,
                   &vu1::gui::MonitorWindow::showAndRaise);
  vu1::gui::PasswordDialog form2(shell, &window);
  vu1::gui::ExtPcWindow form3(shell);
  window.places().manage(monitor, window);
  window.places().manage(form3, window);
  window.places().keepOnScreen(form2);
  vu1::gui::InstallationMenu installations(window, running,
                                           vu1::host::StoredPassword::DefaultSettingsFile());
  // The file dialogs start in the folder the tool works in.
  QObject::connect(
      &installations, &vu1::gui::InstallationMenu::installationChanged, &window, [&op, &running] {
        op.setDataDir(QString::fromStdU16String(running.files().dataDir().u16string()));
      });
  if (simulator) simulator->addMenu(window);
  // Queued: the failure is found inside the input that wrote the bytes; the box comes after it.
  QObject::connect(
      &running, &vu1::host::RunningTool::traceFailed, &window,
      [&window, path = options->trace](const QString& error) {
        PrintError(error);
        vu1::gui::ShowTraceFailure(&window, path, vu1::gui::TraceFailure::kNotWritten);
      },
      Qt::QueuedConnection);

  shell.deliver(vu1::Form_Load);
  installations.start(std::move(installation));
  window.show();
  if (traceNotCreated) {
    vu1::gui::ShowTraceFailure(&window, options->trace, vu1::gui::TraceFailure::kNotCreated);
  }
  const int exitCode = app.exec();
  window.places().rememberOpen();
  return exitCode;
}
