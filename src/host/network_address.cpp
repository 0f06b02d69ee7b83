#include "host/network_address.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "host/qt_compat.h"

namespace vu1::host {

namespace {

constexpr QLatin1StringView kRawScheme("tcp://");
constexpr QLatin1StringView kRfc2217Scheme("rfc2217://");

// A host name of letters, digits and hyphens in dot-separated labels (RFC 1123), at most 253
// characters; names of digits alone must be an IPv4 address.
bool IsHostName(const QString& host) {
  // Each label is 1 to 63 characters, starts and ends with a letter or digit, and may have a
  // single trailing dot.
  static const QRegularExpression name(
      QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,"
                     "61}[A-Za-z0-9])?)*"
                     "\\.?$"));
  static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
  if (host.size() > 253 || !name.match(host).hasMatch()) return false;
  if (!numeric.match(host).hasMatch()) return true;
  QHostAddress ip;
  return ip.setAddress(host) && ip.protocol() == QAbstractSocket::IPv4Protocol;
}

}  // namespace

bool IsNetworkDevice(const QString& device) {
  return device.startsWith(kRawScheme, Qt::CaseInsensitive) ||
         device.startsWith(kRfc2217Scheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> ParseNetworkAddress(const QString& device, QString* error,
                                                  PortProblem* problem) {
  // The error and problem pointers may each be null and are then skipped.
  const auto fail = [&](PortProblem kind, const QString& why) -> std::optional<NetworkAddress> {
    if (error) *error = why;
    if (problem) *problem = kind;
    return std::nullopt;
  };
  NetworkAddress address;
  QString rest;
  if (device.startsWith(kRawScheme, Qt::CaseInsensitive)) {
    rest = device.mid(kRawScheme.size());
  } else if (device.startsWith(kRfc2217Scheme, Qt::CaseInsensitive)) {
    // The protocol defaults to kRaw, so only the rfc2217 branch has to set it.
    address.protocol = NetworkAddress::Protocol::kRfc2217;
    rest = device.mid(kRfc2217Scheme.size());
  } else {
    return fail(PortProblem::kScheme,
                QStringLiteral("expected tcp://HOST:PORT or rfc2217://HOST:PORT"));
  }
  // The port follows the last colon outside the brackets of an IPv6 address.
  const qsizetype colon = rest.lastIndexOf(u':');
  const qsizetype bracket = rest.lastIndexOf(u']');
  // For "[fd00::20]", the last colon is at 6 and the bracket at 9, so a bracketed address with no
  // port fails here.
  if (colon < 0 || colon < bracket) {
    return fail(PortProblem::kNoTcpPort,
                QStringLiteral("no TCP port: expected HOST:PORT, e.g. tcp://192.168.1.20:4001 (an "
                               "IPv6 address in brackets: tcp://[fd00::20]:4001)"));
  }
  const QString host = rest.left(colon);
  const QString portText = rest.mid(colon + 1);
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
  // Allowing at most five digits keeps toUInt from overflowing; "99999" still fails the range
  // check below, and "" or "+1" become 0.
  const uint port = digits.match(portText).hasMatch() ? portText.toUInt() : 0;
  if (port < 1 || port > 65535) {
    return fail(
        PortProblem::kTcpPort,
        QStringLiteral("the TCP port \"%1\" is not a number from 1 to 65535").arg(portText));
  }
  address.port = quint16(port);
  if (host.startsWith(u'[') && host.endsWith(u']')) {
    address.host = host.mid(1, host.size() - 2);
    QHostAddress ip;
    if (!ip.setAddress(address.host) || ip.protocol() != QAbstractSocket::IPv6Protocol) {
      return fail(PortProblem::kIpv6Address, QStringLiteral("\"%1\" is no IPv6 address").arg(host));
    }
  } else {
    address.host = host;
    if (!IsHostName(host)) {
      return fail(PortProblem::kHostName,
                  QStringLiteral("\"%1\" is no host name or IP address (an IPv6 address goes in "
                                 "brackets: tcp://[fd00::20]:4001)")
                      .arg(host));
    }
  }
  // On success only the problem is reset; the error text is left untouched.
  if (problem) *problem = PortProblem::kNone;
  return address;
}

}  // namespace vu1::host
