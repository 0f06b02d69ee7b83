#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace vu1 {

// The one serial port of the tool (9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control). Received bytes do not come through this interface: the shell hands every received
// chunk to ReceiveChunk (link/dispatcher.h) on the event thread, in line order.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Chooses port number n (COM n) for the next open(). Fails with kNotFound when no port n
  // exists and with kBusy while a port is open.
  virtual Status selectPort(int n) = 0;
  // The port number chosen last, 0 before the first selectPort.
  virtual int selectedPort() const = 0;
  // Opens the selected port. Fails with kNotFound (missing), kBusy (in use by another program)
  // or kNoPermission (access denied); the message says which device and why. A port that cannot
  // be opened at once (a network line while its connection is being made, where the program
  // does not wait for it) answers kPending: it is not open yet, and the outcome reaches the core
  // later as the input PortOpenEnded (link/port_search.h) unless close() abandons it first.
  virtual Status open() = 0;
  // Closes the port, or abandons its opening; harmless when it is not open.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Sends bytes unchanged, in order, nothing added. Fails with kNotOpen when no port is open.
  virtual Status write(std::string_view bytes) = 0;
  // Drops every received byte that waits in the port and has not been handed to the tool yet.
  // Called just before a request whose answer the tool collects: what the unit sent before the
  // request belongs to an earlier exchange. Harmless when no port is open.
  virtual void discardInput() = 0;
  // The device behind port number n, for display; empty when there is none.
  virtual std::string deviceName(int /*n*/) const { return {}; }
  // How much longer a wait for the unit's answer must be on the open port than on a serial
  // cable: 0 on a serial port; on a network line its round trip as measured (RoundTrip).
  virtual int answerAllowanceMs() const { return 0; }
};

// The wait for an answer of the unit that lasts serialMs on a serial cable, on this port: on a
// serial port exactly serialMs, on a network line longer by the line's round trip.
inline int AnswerWaitMs(const SerialPort& port, int serialMs) {
  return serialMs + port.answerAllowanceMs();
}

}  // namespace vu1
