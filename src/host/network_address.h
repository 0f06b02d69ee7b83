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

// What is wrong with a port value or its network line, so that each program can say it in its own
// words: the parsers below and ParsePortValue give English.
enum class PortProblem {
  kNone,
  kForm,         // not "COMn=DEVICE" with n from 1 to 255 (ParsePortValue)
  kScheme,       // no "tcp://" or "rfc2217://" in front
  kNoTcpPort,    // no ":PORT" after the host
  kTcpPort,      // the TCP port is no number from 1 to 65535
  kIpv6Address,  // what stands in brackets is no IPv6 address
  kHostName,     // no host name and no IPv4 address
};

// True when device names a network line (it begins with "tcp://" or "rfc2217://", in any case):
// then ParseNetworkAddress decides whether it is well formed.
bool IsNetworkDevice(const QString& device);

// Parses a network device. On failure returns nothing, sets *error to what is wrong with it, for
// the caller to put after the value it names, and *problem (when given) to its kind.
std::optional<NetworkAddress> ParseNetworkAddress(const QString& device, QString* error,
                                                  PortProblem* problem = nullptr);

}  // namespace vu1::host
