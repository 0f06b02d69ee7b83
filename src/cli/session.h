#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/tool.h"
#include "cli/cli_log.h"
#include "cli/cli_operator.h"
#include "cli/cli_options.h"
#include "cli/console_interrupt.h"
#include "host/running_tool.h"
#include "host/shell.h"

namespace vu1::cli {

// One run of vu1ctl: the running tool (built as every program builds it) with the command line's
// operator and log, and the waits of the commands.
// The commands drive the tool only through the shell, with the handlers the window's controls
// fire, and wait for the state that says a job is done. Needs a QCoreApplication.
class Session : public QObject {
  Q_OBJECT

 public:
  // How a wait ended.
  enum class Wait { kDone, kSilent, kLost, kInterrupted };

  // dataDir must exist: the data folder. With installation (--anlage) the tool works in its
  // folder and its logbook records every job. out and err are the program's standard streams.
  Session(CliOptions options, const QString& dataDir, std::FILE* out, std::FILE* err,
          std::optional<host::InstallationFolder> installation = std::nullopt);
  ~Session() override;

  // Starts the trace file and loads the tool (the port search is not started); kExitDone or the
  // exit code after printing why.
  int start();

  // Runs input in the tool, as a click in the window does.
  void deliver(host::Shell::Input input) { running_.shell().deliver(std::move(input)); }
  // Runs the event loop until done() holds (checked after every input the shell ran), the unit
  // has sent nothing for silenceMs (0: no limit), the port is lost or the program is
  // interrupted. onChange runs after every input first.
  Wait waitFor(const std::function<bool()>& done, int silenceMs,
               const std::function<void()>& onChange = {});
  // A wait for the unit's answer that lasts serialMs on a serial cable, on the open port (a
  // network line adds its round trip).
  int answerWaitMs(int serialMs);

  // Finds the unit (COM1 with --device, else the port search) and, when connect is set, sends
  // the connect request and waits for its answer. The port search sends that request by itself:
  // without connect, its answer is still awaited (or the connect time-out), so that it cannot
  // run into the command's own exchange. kExitDone with *port and *model ("TQ-1", "TQ-2"; empty
  // without connect) set, or the exit code after printing why.
  int findUnit(bool connect, int* port, std::string* model);

  // Prints a reason ("vu1ctl: " + text) to the error stream; returns code.
  int fail(int code, const std::string& text);
  // The exit code and message of a wait that did not end in kDone; what names the awaited answer.
  int waitFailed(Wait how, const std::string& what);
  // The exit code of a job's outcome (kExitDone for kDone), after printing why it failed with
  // the system's reason; what names the job ("the location text download").
  int jobFailed(const JobReport& report, const std::string& what);
  // Writes text to stream (out() or err()) and flushes it; false when it was not all taken.
  // Every command writes its standard output through here: a failure there is remembered with
  // the system's reason, and finish() ends the run with kExitPort for it.
  bool write(std::FILE* stream, std::string_view text);
  // Why standard output could not be written; empty while it could.
  const std::string& outError() const { return outError_; }
  // The command has told why standard output failed (with its own exit code): finish() does not
  // tell it again.
  void outErrorSaid() { outErrorSaid_ = true; }
  // Ends the run after everything written has been sent: a job a signal cut short ends as
  // cancelled with the signal's name, the window's unload ends whatever else still runs (so the
  // logbook has every job) and closes every file and the port. kExitDone, or kExitPort when the
  // trace file, the logbook or standard output could not be written.
  int finish();

  Tool& tool() { return running_.tool(); }
  const CliOptions& options() const { return options_; }
  CliOperator& op() { return op_; }
  CliLog& log() { return log_; }
  TrafficRecord& traffic() { return running_.traffic(); }
  FileStore& files() { return running_.files(); }
  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }
  // Where the lines go that say what a command did ("999 location texts downloaded to ..."):
  // standard output, or the error stream when standard output carries a file given as "-".
  std::FILE* report() const { return report_; }
  // Becomes readable when SIGINT or SIGTERM came (-1 when the pipe could not be made, and on
  // Windows, where BlockingRead takes its place): for a blocking read outside the event loop to
  // poll beside its input.
  int interruptFd() const;
  // "interrupted by SIGINT" (or SIGTERM): why a job the signal cut short ended.
  std::string interruptedBy() const;
  // True when the error stream is a terminal (progress bars are drawn).
  bool errIsTerminal() const;
  // The folder the tool's files are in (the data folder or the installation's).
  const std::filesystem::path& folder() const { return running_.files().dataDir(); }
  // The path on disk of a file the tool names "C:\NAME" (UTF-8).
  std::string whereIs(const std::string& toolPath) const;

 signals:
  // SIGINT or SIGTERM came (Ctrl+C or the console's end on Windows): every wait ends.
  void interrupted();

 private:
  CliOptions options_;
  std::string setupError_;  // why the installation could not be chosen; start() fails with it
  std::FILE* out_;
  std::FILE* err_;
  std::FILE* report_;
  CliOperator op_;
  CliLog log_;
  host::RunningTool running_;
  // SIGINT or SIGTERM (Ctrl+C or the console's end on Windows) came: number says which.
  void interrupt(int number);

  std::unique_ptr<QSocketNotifier> interruptNotifier_;  // POSIX: the signal pipe
#ifdef _WIN32
  std::unique_ptr<ConsoleInterrupt> console_;
#endif
  bool interrupted_ = false;
  int signal_ = 0;  // the first signal that interrupted the run
  std::string outError_;
  bool outErrorSaid_ = false;
  bool lost_ = false;
  std::string lostReason_;
};

}  // namespace vu1::cli
