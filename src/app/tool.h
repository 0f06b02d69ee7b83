#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/form1.h"
#include "app/form2.h"
#include "app/form3.h"
#include "app/global_state.h"
#include "app/jobs.h"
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
  // How the jobs stand: the window's status bar, vu1ctl and the tests learn from it what a job
  // achieved.
  Jobs jobs;
};

// A job waiting for the unit ends with Outcome::kNoAnswer when no byte arrives for this long (on
// a network line a round trip longer, AnswerWaitMs).
// At 9600 baud, 8N1, the line carries 960 bytes a second: the longest answer the tool collects
// (the 1103 bytes of the receive buffer) takes 1.15 s, and the unit answers a request within the
// 500 ms of the connect time-out. A unit silent for ten seconds in the middle of an exchange is
// not sending any more.
inline constexpr int kNoAnswerMs = 10000;
static_assert(kNoAnswerMs > 4 * (kRxChars * 1000 / 960 + 500));

// Reports that a job started (outcome kRunning). A job that waits for the unit starts the
// no-answer bound, which every received chunk restarts.
void StartJob(Tool& t, JobReport report);
// Reports how a job ended; the no-answer bound stops when no job waits for the unit any more.
void EndJob(Tool& t, JobReport report);
// The count of a running job (records, bytes), and of the long location texts it met when given;
// the listeners are not told.
inline void JobProgress(Tool& t, Job job, int64_t count,
                        std::optional<int64_t> longTexts = std::nullopt) {
  t.jobs.progress(job, count, longTexts);
}
// Ends job, a save to the operator's path, as the save's status says: kCancelled when the
// operator kept the file, kFileError with the system's reason, else kDone (count as given).
void EndSave(Tool& t, Job job, const OperatorPath& path, const Status& s, int64_t count = 0);
// The no-answer bound ran out: every job that waits for the unit ends with kNoAnswer. What the
// unit sends later is handled as the receive mode of that moment says.
void NoAnswer_Timer(Tool& t);
// A received chunk: the unit is still sending, so the no-answer bound starts again.
void UnitSent(Tool& t);

// "COM " followed by n, the port text shown in the status line and lblCOM.
std::string PortText(int n);
// A time in seconds for messages: "10" for 10000 ms, "10.6" for 10600 ms (to a tenth).
std::string SecondsText(int ms);

}  // namespace vu1
