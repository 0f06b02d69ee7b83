#include "link/commands.h"

#include <string>

namespace vu1 {

void WritePort(Tool& t, std::string_view bytes) {
  const Status s = t.port.write(bytes);
  if (s.ok()) return;
  ++t.g.writeFailures;
  t.g.writeError = s.message();
  t.form1.lblStatus = s.kind() == Status::Kind::kNotOpen ? " No COM port open, nothing sent "
                                                         : " COM port write failed ";
  t.log.line("write failed: " + s.message());
}

void WriteFramed(Tool& t, char command) {
  WritePort(t, std::string_view(&kFrameStart, 1));
  WritePort(t, std::string_view(&command, 1));
  WritePort(t, std::string_view(&kFrameEnd, 1));
}

void DropStaleInput(Tool& t) {
  t.g.dropRestOfChunk = true;
  t.port.discardInput();
}

void SendConnectRequest(Tool& t) {
  t.form1.lblStatus = " Try to conect VU1 ";
  StartJob(t, {.job = Job::kConnect, .port = t.port.selectedPort()});
  const uint64_t failures = t.g.writeFailures;
  WriteFramed(t, kCmdConnect);
  if (t.g.writeFailures != failures) {
    // Nothing went out, so no answer can come: the request ends here instead of as a silent
    // unit when the time-out fires. Port 0 says that no port was open.
    JobReport r = t.jobs.latest(Job::kConnect);
    r.outcome = Outcome::kPortError;
    if (!t.port.isOpen()) r.port = 0;
    r.why = t.g.writeError;
    EndJob(t, std::move(r));
  }
  t.timers.setInterval(TimerId::Timer3, AnswerWaitMs(t.port, kConnectTimeoutMs));
  t.timers.setEnabled(TimerId::Timer3, true);
  t.g.receiveMode = mode::kConnect;
}

void cmdConnect_Click(Tool& t) { SendConnectRequest(t); }

void Timer3_Timer(Tool& t) {
  t.timers.setEnabled(TimerId::Timer3, false);
  t.form1.lblStatus = "VU1 is not connect ! ";
  if (t.jobs.running(Job::kConnect)) {
    JobReport r = t.jobs.latest(Job::kConnect);
    r.outcome = Outcome::kNoAnswer;
    r.why = "no answer to the connect request within " +
            std::to_string(t.timers.interval(TimerId::Timer3)) + " ms";
    EndJob(t, std::move(r));
  }
}

void ConnectAnswered(Tool& t, const char* device) {
  // An answer after the time-out still answers the request it followed.
  const JobReport& last = t.jobs.latest(Job::kConnect);
  if (last.seq == 0 || (last.outcome != Outcome::kRunning && last.outcome != Outcome::kNoAnswer)) {
    return;
  }
  JobReport r = last;
  r.outcome = Outcome::kDone;
  r.what = device;
  EndJob(t, std::move(r));
}

void cmdUnconnect_Click(Tool& t) {
  SendServiceCommand(t, "Unconnect", [&t] { WriteFramed(t, kCmdUnconnect); });
}

void Command1_Click(Tool& t) { WritePort(t, std::string_view(&kSearchProbe, 1)); }

void SendServiceCommand(Tool& t, const char* caption, const std::function<void()>& write) {
  const uint64_t failures = t.g.writeFailures;
  write();
  JobReport r{.job = Job::kServiceCommand,
              .outcome = Outcome::kDone,
              .port = t.port.selectedPort(),
              .what = caption};
  if (t.g.writeFailures != failures) {
    r.outcome = Outcome::kPortError;
    r.why = t.g.writeError;
  }
  EndJob(t, std::move(r));
}

std::string PortLostWhy(const Tool& t, std::string_view reason) {
  return PortText(t.port.selectedPort()) + " lost: " + std::string(reason);
}

void ConnectionLost(Tool& t, std::string_view reason) {
  const int n = t.port.selectedPort();
  if (t.g.lostPort == n) return;  // told already
  t.g.lostPort = int16_t(n);
  const JobReport& last = t.jobs.latest(Job::kConnect);
  JobReport r{.job = Job::kConnect,
              .outcome = Outcome::kLineLost,
              .port = n,
              .why = PortLostWhy(t, reason)};
  if (last.seq != 0 && last.port == n && last.outcome == Outcome::kDone) r.what = last.what;
  EndJob(t, std::move(r));
}

void PortLost(Tool& t, std::string_view reason) {
  ConnectionLost(t, reason);
  // Every job that ran on the port ends here, with what it got so far.
  t.jobs.endRunning([](Job) { return true; }, Outcome::kLineLost, PortLostWhy(t, reason));
  t.timers.setEnabled(TimerId::NoAnswer, false);
  t.form1.lblStatus = " " + PortText(t.port.selectedPort()) + " lost, port closed ";
  if (t.g.extPortOpen) {
    // The external PC window works on this port too: its commands must find it closed, and its
    // own status line is the one the technician is looking at.
    t.g.extPortOpen = false;
    t.form3.lblStatus1 = t.form1.lblStatus;
  }
  t.log.line(PortText(t.port.selectedPort()) + " lost and closed: " + std::string(reason));
}

}  // namespace vu1
