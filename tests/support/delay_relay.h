#pragma once

// A TCP relay that puts a network's latency between the tool and a serial device server, for
// end-to-end tests and benchmarks: everything it forwards arrives a fixed time late.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vu1::test {

// Listens on 127.0.0.1 and joins each accepted connection to a new connection to the target.
// Every byte is delivered delayMs after it arrived, in each direction, in order; a close (or a
// reset) of one side reaches the other side as a close after the bytes that came before it. The
// connection to the target is made when a client connects; a target that cannot be reached closes
// the client's connection. A direction holds at most kMaxHeldBytes: beyond that the relay stops
// reading from its sender, so TCP's flow control holds the sender back.
// Runs on a thread of its own (poll(), no Qt); the destructor stops it and closes every
// connection. POSIX only.
class DelayRelay {
 public:
  static constexpr std::size_t kMaxHeldBytes = std::size_t{4} << 20;

  struct Options {
    std::string targetHost;  // a name or a numeric address, resolved once at start
    std::uint16_t targetPort = 0;
    int delayMs = 0;               // one way; 0 forwards at once
    std::uint16_t listenPort = 0;  // 0: any free port (port() tells which)
  };

  // Starts relaying; nullptr with *error set when the target cannot be resolved, the delay is
  // negative or the port cannot be bound.
  static std::unique_ptr<DelayRelay> start(const Options& options, std::string* error);
  ~DelayRelay();
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  // The port it listens on, on 127.0.0.1.
  std::uint16_t port() const;

  class Impl;

 private:
  explicit DelayRelay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vu1::test
