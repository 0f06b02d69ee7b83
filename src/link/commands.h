#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/tool.h"
#include "app/wire.h"

namespace vu1 {

// The unit answers a connect request within this time or not at all (Timer3); on a network line
// the answer has a round trip longer (AnswerWaitMs).
inline constexpr int kConnectTimeoutMs = 500;

// Writes bytes to the port as one write. A write that fails (no port open, or the port failed)
// is reported in the status line and the log; nothing is retried.
void WritePort(Tool& t, std::string_view bytes);
// Writes the framed command: 3, command, 4, as three writes.
void WriteFramed(Tool& t, char command);

// A request whose answer the tool collects is about to be written: whatever the unit sent before
// it and the tool has not handled yet (the rest of the chunk in hand, what waits in the port)
// belongs to an earlier exchange and is dropped, so that it can never become part of the answer.
void DropStaleInput(Tool& t);

// The connect request of the "Connect " button and of a port chosen by hand: status text,
// framed "@", the 500 ms time-out, receive mode 98.
void SendConnectRequest(Tool& t);

void cmdConnect_Click(Tool& t);
// The connect time-out: no 9 arrived within 500 ms of the request.
void Timer3_Timer(Tool& t);
// The unit answered the connect request (device "TQ-1" or "TQ-2"): the connect job that waits,
// or that the time-out ended before, is done.
void ConnectAnswered(Tool& t, const char* device);
// Runs write, which sends a command of the main window's caption, and reports the command as sent
// or, when a byte did not go out, as a port error.
void SendServiceCommand(Tool& t, const char* caption, const std::function<void()>& write);
void cmdUnconnect_Click(Tool& t);
void Command1_Click(Tool& t);

// The shell found the open port lost (unplugged adapter, far end hung up) and has closed it.
// The status line says so; when the external PC window had opened the port, its own status line
// says so too and its commands find the port closed.
// The loss is reported first (ConnectionLost); then every job still running ends as kLineLost
// with PortLostWhy, so that a job cut short stays the latest outcome.
void PortLost(Tool& t, std::string_view reason);
// The connection on the lost port ended: a kConnect report with kLineLost, naming the device
// when a unit had answered there (what), and the port offered to be opened again (lostPort).
// Reported once per loss: the shell calls it before it ends the jobs of its own, PortLost again.
void ConnectionLost(Tool& t, std::string_view reason);
// Why a job ended when the port was lost for reason (English, as logged).
std::string PortLostWhy(const Tool& t, std::string_view reason);

}  // namespace vu1
