// vu1-sim: a simulated VU1 for training, demonstrations and tests, on a pseudo-terminal that the
// tool (or any terminal program) opens through the symbolic link given with --link, or behind a
// TCP port (--listen), as a serial device server puts a unit on the network.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sim/pty_simulator.h"
#include "sim/sim_extpc.h"
#include "sim/sim_location_texts.h"
#include "sim/sim_report.h"
#include "sim/sim_testbook.h"
#include "sim/tcp_simulator.h"
#include "vu1_version.h"

namespace {

using vu1::sim::PtySimulator;
using vu1::sim::TcpSimulator;
using vu1::sim::UnitLine;

constexpr const char* kUsage =
    "usage: vu1-sim (--link PATH | --listen HOST:PORT [--rfc2217])\n"
    "               [--tq2] [--silent] [--unpaced] [--print FILE] [--texts FILE]\n"
    "               [--testbook FILE] [--testbook-entry N]\n"
    "               [--ext-connect TEXT] [--ext-status TEXT] [--ext-check TEXT]\n"
    "               [--ext-result ADDR=CODE]...\n"
    "\n"
    "Simulates a VU1 emergency-lighting unit on a pseudo-terminal and makes PATH a symbolic\n"
    "link to it; open PATH as the serial device. Or serves the unit over TCP, as a serial\n"
    "device server does. Every exchange is logged to stdout.\n"
    "\n"
    "  --link PATH   the link to create (a stale link is replaced, any other file is not)\n"
    "  --listen HOST:PORT  serve the unit to one TCP client at a time on HOST:PORT ([::1]:PORT\n"
    "                for IPv6; port 0: any free port; the port is logged); a second client\n"
    "                is closed at once while one is served, the next is served when it has\n"
    "                gone. The traffic is not encrypted: listen on a loopback address, or\n"
    "                reach the port only through a VPN\n"
    "  --rfc2217     with --listen: speak Telnet with COM port control (RFC 2217) instead of\n"
    "                raw bytes; the line settings the client asks for are logged\n"
    "  --tq2         answer the connect request as a TQ-2 (01) instead of a VU1 (09)\n"
    "  --silent      answer nothing (still log what arrives)\n"
    "  --unpaced     send and take bytes as fast as possible instead of at 9600 baud\n"
    "  --print FILE  the report that 'print' and SIGUSR1 print, instead of the built-in sample\n"
    "  --texts FILE  the unit's location texts: a location text file, a line per address from 1\n"
    "                (default: \"Keine Ortsangabe\" everywhere); uploads replace them\n"
    "  --testbook FILE     the unit's test book, instead of the built-in one (the example entry\n"
    "                      of 03.12.2012 14:05 and a function test over 999 addresses): one\n"
    "                      entry a line, oldest first, '#' starts a comment, e.g.\n"
    "                        entry type=duration date=03.12.2012 time=14:05 first=1 last=3\n"
    "                              version=2.7 codes=0,1,0\n"
    "                        bytes 142,5,3,12,7,220,0,1,0,3,2,7,0,1,0\n"
    "                      (type duration or function; N*V in a list is N times V)\n"
    "  --testbook-entry N  the entry the unit offers when the tool asks (1 = oldest); by\n"
    "                      default the newest\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "  --opt=VALUE is the same as --opt VALUE.\n"
    "\n"
    "The external PC commands are answered as follows (TEXT is sent as it stands):\n"
    "  --ext-connect TEXT     answer to Connect \"CE\" (default u: connected)\n"
    "  --ext-status TEXT      answer to Get Status \"GS\" (default 0: ready; another number:\n"
    "                         busy)\n"
    "  --ext-check TEXT       answer to Start Check \"SC\" (default 0: check started; another\n"
    "                         number: the error number)\n"
    "  --ext-result ADDR=CODE the result code of address ADDR (1 to 999) in the answer to\n"
    "                         Get Result \"GR\", one character, A for no fault (repeatable).\n"
    "                         By default every address reports A except 007 B, 042 D,\n"
    "                         128 F, 500 I and 999 N.\n"
    "\n"
    "Commands on stdin, one a line:\n"
    "  print         print the report (see --print)\n"
    "  print FILE    print FILE (line ends become CR LF)\n"
    "  hangup        close the unit's end of the line for good (--listen: close the\n"
    "                client's connection; the next client is served)\n"
    "  hangup-after N  hang up once N more bytes have been sent (a cable pulled in the middle\n"
    "                of a transfer)\n"
    "  quit          remove the link and end\n"
    "  help          list these commands\n"
    "SIGUSR1 prints the report; SIGINT or SIGTERM remove the link and end.\n";

constexpr const char* kCommandHelp =
    "commands: print | print FILE | hangup | hangup-after N | quit | help";

struct Options {
  std::string link;
  std::optional<vu1::sim::TcpServeOptions> listen;
  bool rfc2217 = false;
  std::string printFile;     // empty: the built-in sample
  std::string testBookFile;  // empty: the built-in test book
  vu1::sim::SimOptions sim;
};

std::mutex stdoutMutex;

// One line to stdout with the local time in front; called from the unit's thread as well.
void logLine(std::string_view text) {
  std::lock_guard lock(stdoutMutex);  // taken first, so the time stamps come out in order
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(millis));
  std::fprintf(stdout, "%s %.*s\n", stamp, static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

// Sets the result code of one address from "ADDR=CODE"; false when the value is malformed.
bool setExtResult(std::string_view value, vu1::sim::SimOptions* sim) {
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals > 3) return false;
  int address = 0;
  for (char c : value.substr(0, equals)) {
    if (c < '0' || c > '9') return false;
    address = address * 10 + (c - '0');
  }
  if (address < 1 || address > 999 || value.size() != equals + 2) return false;
  if (sim->extResults.empty()) sim->extResults = vu1::sim::defaultExtResults();
  sim->extResults[static_cast<std::size_t>(address - 1)] = value[equals + 1];
  return true;
}

// What a usage error quotes of the command line, one line whatever was typed: control
// characters by their hex value ("<0A>").
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// A usage error: one line on stderr that says what is wrong and where the usage is; returns 2.
int usageError(const std::string& why) {
  std::fprintf(stderr, "vu1-sim: %s (see vu1-sim --help)\n", printable(why).c_str());
  return 2;
}

// Takes the value of one option; 0, or 2 after reporting a usage error.
int setOption(std::string_view name, const std::string& value, Options* options) {
  if (name == "--link") {
    if (value.empty()) return usageError("--link needs a path");
    options->link = value;
  } else if (name == "--listen") {
    vu1::sim::TcpServeOptions listen;
    std::string error;
    if (!vu1::sim::parseListenAddress(value, &listen, &error)) {
      return usageError("--listen " + error);
    }
    options->listen = listen;
  } else if (name == "--print") {
    options->printFile = value;
  } else if (name == "--texts") {
    std::string error;
    if (!vu1::sim::loadLocationTextFile(value, &options->sim.locationTexts, &error)) {
      std::fprintf(stderr, "vu1-sim: %s\n", printable(error).c_str());
      return 2;
    }
  } else if (name == "--testbook") {
    options->testBookFile = value;
  } else if (name == "--testbook-entry") {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 65535) {
      return usageError("--testbook-entry wants a number from 1 to 65535");
    }
    options->sim.testBookOffer = n;
  } else if (name == "--ext-connect" || name == "--ext-status" || name == "--ext-check") {
    if (value.empty()) return usageError(std::string(name) + " needs a text to answer");
    (name == "--ext-connect"  ? options->sim.extConnect
     : name == "--ext-status" ? options->sim.extStatus
                              : options->sim.extCheck) = value;
  } else if (name == "--ext-result") {
    if (!setExtResult(value, &options->sim)) {
      return usageError("--ext-result '" + value + "': expected ADDR=CODE, ADDR 1 to 999");
    }
  }
  return 0;
}

// Returns 0 when the program is to run, -1 when --help or --version has been answered (exit 0),
// or 2 for a usage error, already reported on stderr in one line. "--opt=value" is
// "--opt value".
int parseArguments(int argc, char** argv, Options* options) {
  static constexpr std::string_view kValued[] = {
      "--link",           "--listen",      "--print",      "--texts",     "--testbook",
      "--testbook-entry", "--ext-connect", "--ext-status", "--ext-check", "--ext-result"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (arg == "--version") {
      std::fputs("vu1-sim " VU1_VERSION "\n" VU1_LICENCE_LINES, stdout);
      return -1;
    }
    if (arg == "--tq2") {
      options->sim.tq2 = true;
      continue;
    }
    if (arg == "--silent") {
      options->sim.silent = true;
      continue;
    }
    if (arg == "--unpaced") {
      options->sim.paced = false;
      continue;
    }
    if (arg == "--rfc2217") {
      options->rfc2217 = true;
      continue;
    }
    if (!arg.starts_with("--")) return usageError("unexpected argument '" + std::string(arg) + "'");
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      const bool known = name == "--help" || name == "--version" || name == "--tq2" ||
                         name == "--silent" || name == "--unpaced" || name == "--rfc2217";
      return usageError(known ? std::string(name) + " takes no value"
                              : "unknown option " + std::string(name));
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return usageError(std::string(name) + " needs a value");
    }
    if (const int status = setOption(name, value, options)) return status;
  }
  if (options->link.empty() == !options->listen) {
    return usageError(options->listen ? "--link and --listen exclude each other"
                                      : "--link PATH or --listen HOST:PORT is required");
  }
  if (options->rfc2217) {
    if (!options->listen) return usageError("--rfc2217 goes with --listen");
    options->listen->rfc2217 = true;
  }
  return 0;
}

// Points `link` at `target`. A symbolic link already there is replaced in one step (a new link
// renamed over it); anything else is left alone and refused.
bool makeLink(const std::string& target, const std::string& link, std::string* error) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    *error = link + " exists and is not a symbolic link; not replaced";
    return false;
  }
  const std::string temporary = link + ".vu1-sim-" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), link.c_str()) != 0) {
    *error = "cannot create " + link + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Removes `link` only while it still points at our device, so a newer simulator's link survives.
void removeLink(const std::string& target, const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n > 0 && std::string_view(buffer, static_cast<std::size_t>(n)) == target) {
    ::unlink(link.c_str());
  }
}

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

bool installSignals() {
  if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = onSignal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGUSR1}) {
    if (::sigaction(number, &action, nullptr) != 0) return false;
  }
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

void printReport(UnitLine& sim, const std::string& file) {
  if (file.empty()) {
    sim.printSample();
    return;
  }
  std::string report;
  std::string error;
  if (!vu1::sim::loadReportFile(file, &report, &error)) {
    logLine("print: " + error);
    return;
  }
  sim.print(std::move(report));
}

// A count of bytes written as plain decimal digits; nothing for anything else.
std::optional<std::size_t> byteCount(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// Carries out one stdin command; returns false for quit.
bool runCommand(std::string_view line, UnitLine& sim, const Options& options) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (line.empty()) return true;
  if (line == "print") {
    printReport(sim, options.printFile);
  } else if (line.starts_with("print ")) {
    printReport(sim, std::string(line.substr(6)));
  } else if (line == "hangup") {
    sim.hangUp();
  } else if (line.starts_with("hangup-after ")) {
    const std::optional<std::size_t> bytes = byteCount(line.substr(13));
    if (bytes) {
      sim.hangUpAfter(*bytes);
    } else {
      logLine("hangup-after: '" + std::string(line.substr(13)) + "' is no number of bytes");
    }
  } else if (line == "quit") {
    return false;
  } else if (line == "help") {
    logLine(kCommandHelp);
  } else {
    logLine("unknown command '" + std::string(line) + "'; " + kCommandHelp);
  }
  return true;
}

// Serves stdin commands and signals until quit, SIGINT or SIGTERM. At the end of stdin (or with
// stdin on /dev/null) it goes on serving signals.
void serve(UnitLine& sim, const Options& options) {
  pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  std::string pending;
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      logLine(std::string("poll failed: ") + std::strerror(errno));
      return;
    }
    if (fds[0].revents & POLLIN) {
      char number = 0;
      while (::read(signalPipe[0], &number, 1) == 1) {
        if (number == SIGUSR1) {
          printReport(sim, options.printFile);
        } else {
          logLine(number == SIGINT ? "interrupted" : "terminated");
          return;
        }
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[1024];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        fds[1].fd = -1;  // end of stdin: signals only from now on
        continue;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!runCommand(line, sim, options)) return;
      }
    }
  }
}

// Serves the unit over TCP until quit, SIGINT or SIGTERM; the exit status.
int serveTcp(const Options& options) {
  std::string error;
  auto sim = TcpSimulator::start(options.sim, *options.listen, logLine, &error);
  if (!sim) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  logLine("listening on " + sim->address() +
          (options.listen->rfc2217 ? " (RFC 2217, unencrypted); " : " (raw, unencrypted); ") +
          kCommandHelp);
  serve(*sim, options);
  sim.reset();
  logLine("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = parseArguments(argc, argv, &options); status != 0) {
    return status < 0 ? 0 : status;
  }
  std::string error;
  if (!options.printFile.empty() && !vu1::sim::loadReportFile(options.printFile, nullptr, &error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  if (!options.testBookFile.empty() &&
      !vu1::sim::loadTestBookFile(options.testBookFile, &options.sim.testBook, &error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  if (!installSignals()) {
    std::fprintf(stderr, "vu1-sim: cannot install signal handlers: %s\n", std::strerror(errno));
    return 1;
  }

  if (options.listen) return serveTcp(options);
  auto sim = PtySimulator::start(options.sim, logLine, &error);
  if (!sim) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  if (!makeLink(sim->devicePath(), options.link, &error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  logLine("linked " + options.link + " -> " + sim->devicePath() + "; " + kCommandHelp);

  serve(*sim, options);

  removeLink(sim->devicePath(), options.link);
  sim.reset();
  logLine("stopped");
  return 0;
}
