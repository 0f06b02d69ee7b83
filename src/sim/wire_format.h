#pragma once

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace vu1::sim
