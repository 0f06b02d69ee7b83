// vu1-sim: a simulated VU1 for training, demonstrations and tests, on a pseudo-terminal that the
// tool (or any terminal program) opens through the symbolic link given with --link, or behind a
// TCP port (--listen), as a serial device server puts a unit on the network. Windows has no
// pseudo-terminals: there it serves over TCP only.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sim/sim_console.h"
#include "sim/sim_extpc.h"
#include "sim/sim_link.h"
#include "sim/sim_location_texts.h"
#include "sim/sim_report.h"
#include "sim/sim_testbook.h"
#include "sim/tcp_simulator.h"
#include "vu1_version.h"

namespace {

using vu1::sim::kHasPseudoTerminals;
using vu1::sim::TcpSimulator;
using vu1::sim::UnitLine;

// The usage text; what only POSIX systems have (--link, the signals) is said where there are
// pseudo-terminals, and where not that --link is missing.
std::string usage() {
  // Every part that differs between systems is picked by this one flag, so a build without
  // pseudo-terminals offers only --listen and names --link just to say it is missing.
  const bool pty = kHasPseudoTerminals;
  std::string text =
      std::string(pty ? "usage: vu1-sim (--link PATH | --listen HOST:PORT [--rfc2217])\n"
                      : "usage: vu1-sim --listen HOST:PORT [--rfc2217]\n") +
      "               [--tq2] [--silent] [--unpaced] [--print FILE] [--texts FILE]\n"
      "               [--testbook FILE] [--testbook-entry N]\n"
      "               [--ext-connect TEXT] [--ext-status TEXT] [--ext-check TEXT]\n"
      "               [--ext-result ADDR=CODE]...\n"
      "\n";
  text +=
      pty ? "Simulates a VU1 emergency-lighting unit on a pseudo-terminal and makes PATH a "
            "symbolic\n"
            "link to it; open PATH as the serial device. Or serves the unit over TCP, as a serial\n"
            "device server does. Every exchange is logged to stdout.\n"
            "\n"
            "  --link PATH   the link to create (a stale link is replaced, any other file is not)\n"
          : "Simulates a VU1 emergency-lighting unit and serves it over TCP, as a serial device\n"
            "server does; connect the tool to tcp://HOST:PORT (rfc2217://HOST:PORT with\n"
            "--rfc2217). Every exchange is logged to stdout. --link (the unit on a\n"
            "pseudo-terminal) exists on Linux only.\n"
            "\n";
  text +=
      "  --listen HOST:PORT  serve the unit to one TCP client at a time on HOST:PORT ([::1]:PORT\n"
      "                for IPv6; port 0: any free port; the port is logged); a second client\n"
      "                is closed at once while one is served, the next is served when it has\n"
      "                gone. The traffic is not encrypted: listen on a loopback address, or\n"
      "                reach the port only through a VPN\n"
      "  --rfc2217     with --listen: speak Telnet with COM port control (RFC 2217) instead of\n"
      "                raw bytes; the line settings the client asks for are logged\n"
      "  --tq2         answer the connect request as a TQ-2 (01) instead of a VU1 (09)\n"
      "  --silent      answer nothing (still log what arrives)\n"
      "  --unpaced     send and take bytes as fast as possible instead of at 9600 baud\n";
  text += pty ? "  --print FILE  the report that 'print' and SIGUSR1 print, instead of the "
                "built-in sample\n"
              : "  --print FILE  the report that 'print' prints, instead of the built-in sample\n";
  text +=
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
      "  print FILE    print FILE (line ends become CR LF)\n";
  text += pty ? "  hangup        close the unit's end of the line for good (--listen: close the\n"
                "                client's connection; the next client is served)\n"
              : "  hangup        close the client's connection; the next client is served\n";
  text +=
      "  hangup-after N  hang up once N more bytes have been sent (a cable pulled in the middle\n"
      "                of a transfer)\n";
  text += pty ? "  quit          remove the link and end\n"
                "  help          list these commands\n"
                "SIGUSR1 prints the report; SIGINT or SIGTERM remove the link and end.\n"
              : "  quit          end\n"
                "  help          list these commands\n"
                "Ctrl+C or Ctrl+Break end it too.\n";
  return text;
}

constexpr const char* kCommandHelp =
    "commands: print | print FILE | hangup | hangup-after N | quit | help";

// The parsed command line. When parseArguments returns 0, exactly one of link and listen is set,
// and rfc2217 has already been copied into listen.
struct Options {
  std::string link;
  std::optional<vu1::sim::TcpServeOptions> listen;
  bool rfc2217 = false;
  // Only the name is kept. main checks once that the file loads, and printReport reads it again at
  // every print.
  std::string printFile;     // empty: the built-in sample
  // Loaded in main after all the options are read, into sim.testBook.
  std::string testBookFile;  // empty: the built-in test book
  // Given to the unit as it stands. --texts, --testbook-entry, the --ext options and the flags
  // fill it during parsing; the test book is filled later in main.
  vu1::sim::SimOptions sim;
};

// Held by logLine only, so lines from the main thread and the unit's thread never interleave
// within a line.
std::mutex stdoutMutex;

// One line to stdout with the local time in front; called from the unit's thread as well.
void logLine(std::string_view text) {
  std::lock_guard lock(stdoutMutex);  // taken first, so the time stamps come out in order
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds within the second, which to_time_t drops. For example, a time 12.345 s past a
  // whole minute stamps as ...:12.345.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm local = vu1::sim::localTime(seconds);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(millis));
  // %.* prints exactly text.size() bytes, since a string_view need not end in a NUL.
  std::fprintf(stdout, "%s %.*s\n", stamp, static_cast<int>(text.size()), text.data());
  // Flushed at every line so that a log sent to a file or pipe can be read while the program runs;
  // the tests poll it this way.
  std::fflush(stdout);
}

// Sets the result code of one address from "ADDR=CODE"; false when the value is malformed.
bool setExtResult(std::string_view value, vu1::sim::SimOptions* sim) {
  const std::size_t equals = value.find('=');
  // One to three characters before '='. For example, "1000=A" has '=' at 4 and fails here, and
  // "=A" has it at 0.
  if (equals == std::string_view::npos || equals == 0 || equals > 3) return false;
  int address = 0;
  for (char c : value.substr(0, equals)) {
    if (c < '0' || c > '9') return false;
    address = address * 10 + (c - '0');
  }
  // Exactly one character must follow '='. "5=AB" has size 4, not equals + 2 = 3, so it fails.
  // "0=A" passes the digit loop but fails the range.
  if (address < 1 || address > 999 || value.size() != equals + 2) return false;
  // The first --ext-result copies the whole default table in, so addresses not named keep their
  // default codes.
  if (sim->extResults.empty()) sim->extResults = vu1::sim::defaultExtResults();
  // Address 5 is index 4. When an address is given twice, the last code wins.
  sim->extResults[static_cast<std::size_t>(address - 1)] = value[equals + 1];
  return true;
}

// What a usage error quotes of the command line, one line whatever was typed: control
// characters by their hex value ("<0A>").
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // DEL counts as a control character too. Bytes from 0x80 up pass unchanged. For example, a
    // newline becomes "<0A>", so a value with a line break still gives a single line.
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
  // Exit status 2 reaches the shell through parseArguments and main; failures to load files use 1
  // instead.
  std::fprintf(stderr, "vu1-sim: %s (see vu1-sim --help)\n", printable(why).c_str());
  return 2;
}

// Takes the value of one option; 0, or 2 after reporting a usage error.
int setOption(std::string_view name, const std::string& value, Options* options) {
  if (name == "--link") {
    // Checked before the value is looked at, so any path gets the pointer to --listen.
    if (!kHasPseudoTerminals) {
      return usageError(
          "--link puts the unit on a pseudo-terminal, which Windows does not have; serve it over "
          "TCP with --listen HOST:PORT");
    }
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
    // Unlike --print and --testbook, this file is loaded at once. A failure is about the file, not
    // the syntax, so it prints without the usage hint but still exits 2.
    if (!vu1::sim::loadLocationTextFile(value, &options->sim.locationTexts, &error)) {
      std::fprintf(stderr, "vu1-sim: %s\n", printable(error).c_str());
      return 2;
    }
  } else if (name == "--testbook") {
    options->testBookFile = value;
  } else if (name == "--testbook-entry") {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars accepts a leading '-' for int, so "-1" parses and the range refuses it. The end
    // check refuses trailing text such as "3x"; "0" fails the range.
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 65535) {
      return usageError("--testbook-entry wants a number from 1 to 65535");
    }
    options->sim.testBookOffer = n;
  } else if (name == "--ext-connect" || name == "--ext-status" || name == "--ext-check") {
    // For example, --ext-status "" stops here. Any non-empty text is stored unchecked.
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
  // The options that take a value. A name outside this list is refused below, either as a flag
  // given a value or as unknown.
  static constexpr std::string_view kValued[] = {
      "--link",           "--listen",      "--print",      "--texts",     "--testbook",
      "--testbook-entry", "--ext-connect", "--ext-status", "--ext-check", "--ext-result"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // --help or --version is answered the moment it is met. Arguments before it have already been
    // checked, so "--bogus --help" is still a usage error.
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage().c_str(), stdout);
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
    // Also catches a lone "-" or "-x" other than -h.
    if (!arg.starts_with("--")) return usageError("unexpected argument '" + std::string(arg) + "'");
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      const bool known = name == "--help" || name == "--version" || name == "--tq2" ||
                         name == "--silent" || name == "--unpaced" || name == "--rfc2217";
      // "--tq2=1" reaches this point, because only the bare flag matched above.
      return usageError(known ? std::string(name) + " takes no value"
                              : "unknown option " + std::string(name));
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc) {
      // The next argument is taken even if it starts with "--", so "--print --tq2" names a file
      // called --tq2.
      value = argv[++i];
    } else {
      return usageError(std::string(name) + " needs a value");
    }
    // Parsing stops at the first bad value, so only one error is reported.
    if (const int status = setOption(name, value, options)) return status;
  }
  // The two sides are equal when neither option is given (true == true) or when both are (false ==
  // false). Either case is an error.
  if (options->link.empty() == !options->listen) {
    return usageError(options->listen       ? "--link and --listen exclude each other"
                      : kHasPseudoTerminals ? "--link PATH or --listen HOST:PORT is required"
                                            : "--listen HOST:PORT is required");
  }
  if (options->rfc2217) {
    if (!options->listen) return usageError("--rfc2217 goes with --listen");
    // Copied only after every argument has been read, so --rfc2217 may come before or after
    // --listen.
    options->listen->rfc2217 = true;
  }
  return 0;
}

// An empty name prints the unit's built-in sample. Otherwise the file is read anew at each print,
// and a read error is only logged, so serving goes on.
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
  // An unsigned parse refuses a '-'. "12x" stops at 'x', and a count too large for size_t gives
  // result_out_of_range; each yields nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// Carries out one stdin command; returns false for quit.
bool runCommand(std::string_view line, UnitLine& sim, const Options& options) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  // The trimming above makes a CR LF line, or "print " with a trailing space, compare as the bare
  // command; blank lines do nothing.
  if (line.empty()) return true;
  if (line == "print") {
    printReport(sim, options.printFile);
  } else if (line.starts_with("print ")) {
    // Everything after "print " is the file name. Inner spaces survive the trim, so names with
    // spaces work.
    printReport(sim, std::string(line.substr(6)));
  } else if (line == "hangup") {
    sim.hangUp();
  } else if (line.starts_with("hangup-after ")) {
    // 13 is the length of "hangup-after ".
    const std::optional<std::size_t> bytes = byteCount(line.substr(13));
    if (bytes) {
      sim.hangUpAfter(*bytes);
    } else {
      logLine("hangup-after: '" + std::string(line.substr(13)) + "' is no number of bytes");
    }
  } else if (line == "quit") {
    // serveConsole ends its loop on false, and the caller then shuts the unit down.
    return false;
  } else if (line == "help") {
    logLine(kCommandHelp);
  } else {
    logLine("unknown command '" + std::string(line) + "'; " + kCommandHelp);
  }
  return true;
}

// Serves stdin commands and signals until quit, SIGINT or SIGTERM (Ctrl+C on Windows). At the
// end of stdin (or with stdin on /dev/null) it goes on serving signals.
void serve(UnitLine& sim, const Options& options) {
  // The command callback handles each stdin line; print is what SIGUSR1 triggers; log lets the
  // console report through the same stamped, locked output.
  vu1::sim::serveConsole(
      {.command = [&](std::string_view line) { return runCommand(line, sim, options); },
       .print = [&] { printReport(sim, options.printFile); },
       .log = logLine});
}

// Serves the unit over TCP until quit, SIGINT or SIGTERM; the exit status.
int serveTcp(const Options& options) {
  std::string error;
  // On failure sim is empty and error says why. Exit status 1 separates this from a usage error
  // (2).
  auto sim = TcpSimulator::start(options.sim, *options.listen, logLine, &error);
  if (!sim) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  // The address logged is the bound one, so with port 0 it carries the port that was picked; the
  // tests read the port from this line.
  logLine("listening on " + sim->address() +
          (options.listen->rfc2217 ? " (RFC 2217, unencrypted); " : " (raw, unencrypted); ") +
          kCommandHelp);
  serve(*sim, options);
  // The simulator is destroyed before "stopped" is logged, so that line follows its shutdown.
  sim.reset();
  logLine("stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = parseArguments(argc, argv, &options); status != 0) {
    // -1 from --help or --version becomes a successful exit.
    return status < 0 ? 0 : status;
  }
  std::string error;
  // nullptr asks only whether the report loads. A bad --print file therefore ends the program with
  // status 1 before anything is served.
  if (!options.printFile.empty() && !vu1::sim::loadReportFile(options.printFile, nullptr, &error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  if (!options.testBookFile.empty() &&
      !vu1::sim::loadTestBookFile(options.testBookFile, &options.sim.testBook, &error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }
  // Installed before either way of serving starts, so SIGINT and SIGTERM are handled from the
  // first moment.
  if (!vu1::sim::installConsoleSignals(&error)) {
    std::fprintf(stderr, "vu1-sim: %s\n", error.c_str());
    return 1;
  }

  if (options.listen) return serveTcp(options);
#ifdef _WIN32
  return 2;  // not reached: --link is refused above, where there are no pseudo-terminals
#else
  // The callback runs the same console loop as TCP, on the unit that runOnPseudoTerminal creates
  // behind the link.
  return vu1::sim::runOnPseudoTerminal(options.sim, options.link, logLine, kCommandHelp,
                                       [&](UnitLine& sim) { serve(sim, options); });
#endif
}
