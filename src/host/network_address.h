#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vu1::host {

// A serial line that a serial device server carries over TCP, as a port map names it:
// "tcp://HOST:PORT" (the bytes of the line, raw) or "rfc2217://HOST:PORT" (Telnet with COM-port
// control). HOST is a host name, an IPv4 address or an IPv6 address in brackets.
struct NetworkAddress {
  enum class Protocol { kRaw, kRfc2217 };
  Protocol protocol = Protocol::kRaw;
  QString host;  // without brackets
  quint16 port = 0;
};

// True when device names a network line (it begins with "tcp://" or "rfc2217://", in any case):
// then ParseNetworkAddress decides whether it is well formed.
bool IsNetworkDevice(const QString& device);

// Parses a network device. On failure returns nothing and sets *error to what is wrong with it,
// for the caller to put after the value it names.
std::optional<NetworkAddress> ParseNetworkAddress(const QString& device, QString* error);

}  // namespace vu1::host
