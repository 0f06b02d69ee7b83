#include "extpc/ext_pc_commands.h"

#include <string>
#include <string_view>

#include "link/commands.h"
#include "link/port_search.h"

namespace vu1 {

namespace {

// True when the window's own port is open; otherwise says so in a box.
bool ExtPortReady(Tool& t) {
  if (t.g.extPortOpen) return true;
  t.op.msgBox(" COM Port is not open ! ", kMsgCritical, kAppTitle);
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

void SendCommand(Tool& t, char first, char second) {
  WriteChar(t, first);
  WriteChar(t, second);
}

}  // namespace

void btConnect_Click(Tool& t) {
  if (!ExtPortReady(t)) return;
  t.g.receiveMode = mode::kExtConnect;
  SendCommand(t, 'C', 'E');
}

void btGetStatus_Click(Tool& t) {
  if (!ExtPortReady(t)) return;
  t.g.receiveMode = mode::kExtStatus;
  SendCommand(t, 'G', 'S');
}

void btGetResult_Click(Tool& t) {
  if (!ExtPortReady(t)) return;
  // The printer emulator and the test book count in rxIndex too; a collection that began where
  // they left off would miss element 998 and run past the end of rxChars.
  t.g.rxIndex = 0;
  t.g.receiveMode = mode::kExtResult;
  DropStaleInput(t);
  SendCommand(t, 'G', 'R');
}

void btstartCheck_Click(Tool& t) {
  if (!ExtPortReady(t)) return;
  t.g.receiveMode = mode::kExtStartCheck;
  t.form3.lblStatus1 = " Start Check";
  SendCommand(t, 'S', 'C');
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
