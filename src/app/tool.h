#pragma once

#include <string>
#include <string_view>

#include "app/form1.h"
#include "app/form2.h"
#include "app/form3.h"
#include "app/global_state.h"
#include "platform/clock.h"
#include "platform/file_store.h"
#include "platform/log.h"
#include "platform/operator.h"
#include "platform/password_check.h"
#include "platform/serial_port.h"
#include "platform/timers.h"

namespace vu1 {

class TrafficRecord;

inline constexpr const char* kAppTitle = "VU1 Tool";

// Everything one running tool has: the global state, the state of the windows' controls and
// the platform services. The program has one; every test builds its own. The services must
// outlive the tool.
struct Tool {
  Tool(SerialPort& port, FileStore& files, Clock& clock, Operator& op, Log& log)
      : timers(clock), port(port), files(files), clock(clock), op(op), log(log) {}

  GlobalState g;
  Form1 form1;
  Timers timers;

  SerialPort& port;
  FileStore& files;
  Clock& clock;
  Operator& op;
  Log& log;

  Form2 form2;  // the password dialog
  Form3 form3;  // the external PC window
  // The access password of the external PC window, set by the program (and by tests) before
  // the first input; while none is set every password is refused.
  const PasswordCheck* passwordCheck = nullptr;
  // The traffic monitor's record, when one runs: ReceiveChunk records every received chunk in it
  // (the bytes sent are recorded by the MonitoredPort the program puts in front of its port).
  TrafficRecord* traffic = nullptr;
};

// "COM " followed by n, the port text shown in the status line and lblCOM.
std::string PortText(int n);

}  // namespace vu1
