#include "extpc/ext_pc_commands.h"

#include <string>
#include <string_view>

#include "app/wire.h"
#include "extpc/result_file.h"
#include "link/commands.h"
#include "link/port_search.h"

namespace vu1 {

namespace {

// True when the window's own port is open; otherwise says so in a box, and the command (job,
// caption what) ends with a port error.
bool ExtPortReady(Tool& t, Job job, const char* what) {
  if (t.g.extPortOpen) return true;
  t.op.msgBox(" COM Port is not open ! ", kMsgCritical, kAppTitle);
  EndJob(t, {.job = job,
             .outcome = Outcome::kPortError,
             .what = what,
             .why = "the port of the external PC window is not open"});
  return false;
}

void WriteChar(Tool& t, char c) {
  const Status s = t.port.write(std::string_view(&c, 1));
  if (s.ok()) return;
  ++t.g.writeFailures;
  t.g.writeError = s.message();
  t.form3.lblStatus1 = s.kind() == Status::Kind::kNotOpen ? " No COM port open, nothing sent "
                                                          : " COM port write failed ";
  t.log.line("external PC command not sent: " + s.message());
}

// Writes the command's characters, one write each; the job (started before) ends with a port error
// when one of them did not go out.
void SendCommand(Tool& t, Job job, std::string_view command) {
  const uint64_t failures = t.g.writeFailures;
  for (char c : command) WriteChar(t, c);
  if (t.g.writeFailures == failures || !t.jobs.running(job)) return;
  JobReport r = t.jobs.latest(job);
  r.outcome = Outcome::kPortError;
  r.why = t.g.writeError;
  EndJob(t, std::move(r));
}

// Starts the command of the button captioned what, which the unit answers.
void StartCommand(Tool& t, const char* what) {
  StartJob(t, {.job = Job::kExtCommand, .port = t.port.selectedPort(), .what = what});
}

}  // namespace

void btConnect_Click(Tool& t) {
  if (!ExtPortReady(t, Job::kExtCommand, "Connect")) return;
  t.g.receiveMode = mode::kExtConnect;
  StartCommand(t, "Connect");
  SendCommand(t, Job::kExtCommand, kExtConnect);
}

void btGetStatus_Click(Tool& t) {
  if (!ExtPortReady(t, Job::kExtCommand, "Get Status")) return;
  t.g.receiveMode = mode::kExtStatus;
  StartCommand(t, "Get Status");
  SendCommand(t, Job::kExtCommand, kExtGetStatus);
}

void btGetResult_Click(Tool& t) {
  if (!ExtPortReady(t, Job::kGetResult, "Get Result")) return;
  // The printer emulator and the test book count in rxIndex too; a collection that began where
  // they left off would miss element 998 and run past the end of rxChars.
  t.g.rxIndex = 0;
  t.g.receiveMode = mode::kExtResult;
  StartJob(t, {.job = Job::kGetResult,
               .total = kResultCount,
               .port = t.port.selectedPort(),
               .what = "Get Result",
               .file = kResultFile});
  DropStaleInput(t);
  SendCommand(t, Job::kGetResult, kExtGetResult);
}

void btstartCheck_Click(Tool& t) {
  if (!ExtPortReady(t, Job::kExtCommand, "Start Check")) return;
  t.g.receiveMode = mode::kExtStartCheck;
  t.form3.lblStatus1 = " Start Check";
  StartCommand(t, "Start Check");
  SendCommand(t, Job::kExtCommand, kExtStartCheck);
}

void Form3_mnuCom_Click(Tool& t, int n) {
  if (n < 1 || n > kExtPortMenuEntries) return;
  ClearPortMenuChecks(t);
  t.form3.mnuComChecked.fill(false);
  t.form3.mnuComChecked[size_t(n)] = true;
  OpenPortForExtPC(t, int16_t(n));
}

void Form3_Unload(Tool& t) {
  Form3& f = t.form3;
  f.window.hide();
  f.lblStatus1 = "- -";
  f.setRtfVU1({});  // a new revision, so the shell empties the box it drew before
  f.mnuComChecked.fill(false);
}

}  // namespace vu1
