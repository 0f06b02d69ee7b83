#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sim/sim_options.h"

namespace vu1::sim {

// How the line's bytes travel over one TCP connection: raw, or wrapped in Telnet. One object a
// connection, since a protocol keeps state between chunks.
class WireFormat {
 public:
  virtual ~WireFormat() = default;
  // What the server sends as soon as a client connects (its offers); may be empty.
  virtual std::string greeting() = 0;
  // Takes bytes the client sent, in chunks of any size: appends the line bytes among them to
  // *data and whatever the server answers on the wire to *reply.
  virtual void fromClient(std::string_view wire, std::string* data, std::string* reply) = 0;
  // Appends the line bytes `data` to *wire as they go to the client.
  virtual void toClient(std::string_view data, std::string* wire) = 0;
};

// The bytes as they are, both ways.
std::unique_ptr<WireFormat> makeRawFormat();

// Telnet with COM port control (RFC 2217), as a serial device server speaks it: the server takes
// the client's offers of COM port control and 8-bit transfer, answers every line setting the
// client asks for and logs it ("client asks for baud rate 9600"), one line each; the settings
// change nothing, the unit's line stays at 9600 8N1. A data byte 255 travels doubled both ways.
std::unique_ptr<WireFormat> makeRfc2217Format(SimLogFn log);

}  // namespace vu1::sim
