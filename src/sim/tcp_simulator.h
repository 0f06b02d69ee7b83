#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/sim_options.h"
#include "sim/unit_line.h"

namespace vu1::sim {

// Where and how the unit is served over TCP.
struct TcpServeOptions {
  std::string host;        // a name or address to bind to, e.g. "127.0.0.1", "::1", "localhost"
  std::uint16_t port = 0;  // 0: any free port (TcpSimulator::port() tells which)
  bool rfc2217 = false;    // Telnet with COM port control (wire_format.h) instead of raw bytes
};

// Reads "HOST:PORT" ("[::1]:PORT" for an IPv6 address) into host and port of *out; false with
// *error set when it is no such thing. Port 0 is allowed (any free port).
bool parseListenAddress(std::string_view text, TcpServeOptions* out, std::string* error);

// The simulated unit behind a TCP listening socket, as a serial device server puts a unit's line
// on the network. One client is served at a time: a second connection while one is served is
// accepted and closed at once (the client sees the line end), so it learns that the unit is busy
// instead of waiting in the queue. A client that drops, or a hang-up, ends that connection only:
// the next client is served by the same unit (its location texts as the last upload left them).
// Paced, the unit's bytes go out at the line rate of 9600 8N1 and the client's reach the unit so;
// the Telnet bytes of RFC 2217 (negotiation, the doubled 255) are not line bytes and are not
// paced. What the unit sends while no client is connected is lost, as on a line nobody listens
// to. A hang-up after a number of bytes (the options' hangUpAfter, or hangUpAfter()) counts the
// bytes sent to every client from then on, until it has happened.
class TcpSimulator : public UnitLine {
 public:
  // Starts a unit listening on serve.host:serve.port; nullptr with *error set when the address
  // cannot be resolved or bound.
  static std::unique_ptr<TcpSimulator> start(const SimOptions& options,
                                             const TcpServeOptions& serve, SimLogFn log,
                                             std::string* error);

  // The port it listens on (the real one when 0 was asked for).
  virtual std::uint16_t port() const = 0;
  // The address it listens on as "HOST:PORT" ("[::1]:PORT" for IPv6), numeric.
  virtual const std::string& address() const = 0;
};

}  // namespace vu1::sim
