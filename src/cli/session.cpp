#include "cli/session.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "cli/terminal_text.h"
#include "events/form1_events.h"
#include "host/installations.h"
#include "host/qt_text.h"
#include "host/set_password.h"
#include "link/commands.h"
#include "link/port_search.h"
#include "platform/win1252.h"

namespace vu1::cli {

namespace {

// SIGINT and SIGTERM write a byte here; the event loop reads it, so the run ends cleanly.
int interruptPipe[2] = {-1, -1};

#ifndef _WIN32
extern "C" void OnInterrupt(int number) {
  // The signal's number says which one came (SIGINT and SIGTERM are below 128).
  const char byte = char(number);
  [[maybe_unused]] const ssize_t n = ::write(interruptPipe[1], &byte, 1);
}
#endif

host::PortMap PortsOf(const CliOptions& o) {
  if (o.device.isEmpty()) return o.ports;
  host::PortMap map = o.ports;
  map.set(1, o.device);
  return map;
}

}  // namespace

Session::Session(CliOptions options, const QString& dataDir, std::FILE* out, std::FILE* err,
                 std::optional<host::InstallationFolder> installation)
    : options_(std::move(options)),
      out_(out),
      err_(err),
      report_(options_.fileToStandardOutput ? err : out),
      op_(err),
      log_(err, options_.verbose),
      running_(PortsOf(options_), std::filesystem::path(dataDir.toStdU16String()), op_, log_) {
  if (installation) {
    // Nothing runs and nothing is open yet: only a folder that went away meanwhile fails.
    if (std::string error; !running_.chooseInstallation(std::move(installation), &error)) {
      setupError_ = error;
    }
  }
  connect(&running_.link(), &host::QtSerialLink::lost, this, [this](const QString& reason) {
    lost_ = true;
    lostReason_ = reason.toStdString();
  });
#ifdef _WIN32
  // Windows has no signal pipe: the console's control handler hands Ctrl+C and the console's end
  // to this thread.
  (void)interruptPipe;
  console_ = std::make_unique<ConsoleInterrupt>(this, [this](int number) { interrupt(number); });
#else
  if (interruptPipe[0] < 0 && ::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  interruptNotifier_ = std::make_unique<QSocketNotifier>(interruptPipe[0], QSocketNotifier::Read);
  connect(interruptNotifier_.get(), &QSocketNotifier::activated, this, [this] {
    char buf[16];
    for (ssize_t n; (n = ::read(interruptPipe[0], buf, sizeof buf)) > 0;) interrupt(buf[0]);
  });
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#endif
}

void Session::interrupt(int number) {
  if (!interrupted_) signal_ = number;
  interrupted_ = true;
  emit interrupted();
}

Session::~Session() {
#ifndef _WIN32
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
#endif
}

int Session::start() {
  if (!setupError_.empty()) return fail(kExitPort, "--anlage: " + setupError_);
  if (!options_.trace.isEmpty()) {
    QString error;
    if (!running_.startTrace(options_.trace, &error)) return fail(kExitPort, error.toStdString());
  }
  deliver([](Tool& t) {
    Form_Load(t);
    // The search runs only when a command needs it, at once rather than a second later.
    t.timers.setEnabled(TimerId::Timer6, false);
  });
  return kExitDone;
}

int Session::interruptFd() const { return interruptNotifier_ ? interruptPipe[0] : -1; }

bool Session::errIsTerminal() const { return ::isatty(::fileno(err_)) == 1; }

std::string Session::whereIs(const std::string& toolPath) const {
  // From the real path, not the tool's Windows-1252 text of it: the data folder's own name may
  // hold any character.
  const std::filesystem::path native = running_.files().nativePath(toolPath);
  if (native.empty()) return Win1252ToUtf8(toolPath);
  return OperatorPath(native).utf8();
}

int Session::answerWaitMs(int serialMs) { return AnswerWaitMs(running_.tool().port, serialMs); }

Session::Wait Session::waitFor(const std::function<bool()>& done, int silenceMs,
                               const std::function<void()>& onChange) {
  if (onChange) onChange();
  if (lost_) return Wait::kLost;
  if (interrupted_) return Wait::kInterrupted;
  if (done()) return Wait::kDone;
  QEventLoop loop;
  Wait result = Wait::kDone;
  QTimer silence;
  silence.setSingleShot(true);
  const auto restart = [&] {
    if (silenceMs > 0) silence.start(silenceMs);
  };
  connect(&running_.shell(), &host::Shell::changed, &loop, [&] {
    if (onChange) onChange();
    if (lost_) {
      result = Wait::kLost;
      loop.quit();
    } else if (done()) {
      loop.quit();
    }
  });
  connect(&running_.link(), &host::QtSerialLink::received, &loop, restart);
  // The shell hears of a lost port before this session does; the loss ends the wait here.
  connect(&running_.link(), &host::QtSerialLink::lost, &loop, [&] {
    result = Wait::kLost;
    loop.quit();
  });
  connect(&silence, &QTimer::timeout, &loop, [&] {
    result = Wait::kSilent;
    loop.quit();
  });
  connect(this, &Session::interrupted, &loop, [&] {
    result = Wait::kInterrupted;
    loop.quit();
  });
  restart();
  loop.exec();
  return result;
}

int Session::fail(int code, const std::string& text) {
  std::fprintf(err_, "vu1ctl: %s\n", ForStream(err_, text).c_str());
  std::fflush(err_);
  return code;
}

std::string Session::interruptedBy() const {
  switch (signal_) {
    case SIGINT:
      return "interrupted by SIGINT";
    case SIGTERM:
      return "interrupted by SIGTERM";
    default:
      return "interrupted";
  }
}

bool Session::write(std::FILE* stream, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
                       std::fflush(stream) == 0 && !std::ferror(stream);
  if (!written && stream == out_ && outError_.empty()) {
    outError_ = errno ? std::strerror(errno) : "write error";
  }
  return written;
}

int Session::waitFailed(Wait how, const std::string& what) {
  switch (how) {
    case Wait::kSilent: {
      const std::string seconds =
          QString::number(answerWaitMs(options_.timeoutMs) / 1000.0).toStdString();
      // The job that waited ends here with what it got, so that the logbook has its end.
      deliver([why = "nothing received for " + seconds + " s"](Tool& t) {
        EndRunningJobs(t, Outcome::kNoAnswer, why);
      });
      return fail(kExitUnit,
                  "the unit did not answer " + what + " within " + seconds + " s; port closed");
    }
    case Wait::kLost:
      return fail(kExitPort, "the line was lost: " + lostReason_);
    case Wait::kInterrupted:
      // finish() closes the port before the program ends with this code.
      return fail(host::kExitInterrupted, "interrupted while waiting for " + what);
    case Wait::kDone:
      break;
  }
  return kExitDone;
}

int Session::jobFailed(const JobReport& r, const std::string& what) {
  const std::string why = Win1252ToUtf8(r.why);
  switch (r.outcome) {
    case Outcome::kDone:
      return kExitDone;
    case Outcome::kRunning:
      return fail(kExitUnit, what + " did not end");
    case Outcome::kLineLost:
      return fail(kExitPort, "the line was lost during " + what + ": " + why);
    case Outcome::kNoAnswer:
      return fail(kExitUnit, "the unit did not answer " + what + ": " + why);
    case Outcome::kRefused:
      return fail(kExitUnit, what + " refused: " + why);
    case Outcome::kFileError:
    case Outcome::kPortError:
    case Outcome::kCancelled:
      break;
  }
  return fail(kExitPort, what + " failed: " + why);
}

int Session::findUnit(bool connectUnit, int* port, std::string* model) {
  Tool& t = running_.tool();
  if (!options_.device.isEmpty()) {
    *port = 1;
    if (!connectUnit) return kExitDone;
    deliver([](Tool& tool) { mnuCom_Click(tool, 1); });
    const JobReport& opened = t.jobs.latest(Job::kPortOpen);
    if (opened.outcome != Outcome::kDone) {
      return fail(kExitPort, "cannot open " + options_.device.toStdString() + ": " +
                                 Win1252ToUtf8(opened.why));
    }
  } else {
    deliver(Timer6_Timer);
    // The search ends by itself after at most 30 steps of 100 ms.
    const Wait w = waitFor([&] { return !t.jobs.running(Job::kPortSearch); }, 0);
    if (w != Wait::kDone) return waitFailed(w, "the port search");
    const JobReport& search = t.jobs.latest(Job::kPortSearch);
    if (search.outcome != Outcome::kDone) {
      return fail(kExitUnit, "no unit answered the port search (COM1 to COM" +
                                 std::to_string(kSearchLastPort) + ")");
    }
    *port = search.port;
  }
  // The search has sent the connect request as well. Its answer must have arrived (or the unit
  // must have stayed silent past the connect time-out) before the command's own request goes
  // out: an answer still on the line would otherwise become the first byte of the next
  // collection. The answer is recognised only while the receive mode is the connect mode; a unit
  // that sends other data instead (it prints) has not answered, however long it goes on.
  const auto settled = [&] {
    return !t.jobs.running(Job::kConnect) || t.g.receiveMode != mode::kConnect;
  };
  if (!connectUnit) {
    const Wait w = waitFor(settled, answerWaitMs(kConnectTimeoutMs));
    return w == Wait::kDone || w == Wait::kSilent ? kExitDone : waitFailed(w, "the port search");
  }
  const Wait w = waitFor(settled, answerWaitMs(options_.timeoutMs));
  if (w != Wait::kDone) return waitFailed(w, "the connect request");
  const JobReport& connected = t.jobs.latest(Job::kConnect);
  switch (connected.outcome) {
    case Outcome::kDone:
      *model = connected.what;
      return kExitDone;
    case Outcome::kRunning:
      return fail(kExitUnit, "the unit did not answer the connect request; it sent other data");
    default:
      return jobFailed(connected, "the connect request");
  }
}

int Session::finish() {
  running_.link().drain(2000);
  // A job that a signal cut short ends as cancelled, with the signal, before the window's unload
  // ends whatever else still runs.
  if (interrupted_) {
    deliver([why = interruptedBy()](Tool& t) { EndRunningJobs(t, Outcome::kCancelled, why); });
  }
  deliver(Form_Unload);
  const QString traceError = running_.traceError();
  if (!traceError.isEmpty()) return fail(kExitPort, traceError.toStdString());
  // A job done whose line is missing from the installation's logbook is not done as asked.
  const std::string logbookError = running_.logbookError();
  if (!logbookError.empty()) return fail(kExitPort, Win1252ToUtf8(logbookError));
  // Every command's standard output went through write(); what a command printed without it
  // still shows in the stream's error flag, and its reason in the last flush.
  errno = 0;
  if ((std::fflush(out_) != 0 || std::ferror(out_)) && outError_.empty()) {
    outError_ = errno ? std::strerror(errno) : "write error";
  }
  if (!outError_.empty() && !outErrorSaid_) {
    return fail(kExitPort, "cannot write to standard output: " + outError_);
  }
  return kExitDone;
}

}  // namespace vu1::cli
