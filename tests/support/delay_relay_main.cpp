// vu1-delay-relay: the delaying TCP relay of tests/support as a program, for scripts that put a
// network's latency between vu1ctl and a serial device server (bench/latency_table.sh). Built with
// the tests, never installed.

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "support/delay_relay.h"

namespace {

constexpr const char* kUsage =
    "usage: vu1-delay-relay LISTENPORT TARGETHOST:PORT DELAYMS\n"
    "\n"
    "Listens on 127.0.0.1:LISTENPORT (0: any free port) and relays each connection to\n"
    "TARGETHOST:PORT ([::1]:PORT for IPv6), delivering every byte DELAYMS milliseconds after\n"
    "it arrived, in both directions. Prints the port it listens on as one line on stdout, then\n"
    "runs until SIGINT or SIGTERM.\n";

bool ParseNumber(std::string_view text, long max, long* out) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max) {
    return false;
  }
  *out = value;
  return true;
}

// "HOST:PORT" or "[V6]:PORT" into host and port; false when it is no such thing.
bool ParseTarget(std::string_view text, std::string* host, long* port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  *host = std::string(h);
  return !host->empty() && ParseNumber(text.substr(colon + 1), 65535, port) && *port != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  long listenPort = 0;
  long targetPort = 0;
  long delayMs = 0;
  std::string targetHost;
  if (argc != 4 || !ParseNumber(argv[1], 65535, &listenPort) ||
      !ParseTarget(argv[2], &targetHost, &targetPort) ||
      !ParseNumber(argv[3], 24L * 3600 * 1000, &delayMs)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The signals are taken by sigwait() below, not by a handler on the relay's thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  auto relay = vu1::test::DelayRelay::start({.targetHost = targetHost,
                                             .targetPort = std::uint16_t(targetPort),
                                             .delayMs = int(delayMs),
                                             .listenPort = std::uint16_t(listenPort)},
                                            &error);
  if (!relay) {
    std::fprintf(stderr, "vu1-delay-relay: %s\n", error.c_str());
    return 1;
  }
  std::printf("%u\n", unsigned(relay->port()));
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  return 0;
}
