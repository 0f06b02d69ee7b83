#include "link/port_search.h"

#include <string>

#include "link/commands.h"

namespace vu1 {

namespace {

// Selects and opens port n; the first failure.
Status SelectAndOpen(Tool& t, int n) {
  const Status s = t.port.selectPort(n);
  return s.ok() ? t.port.open() : s;
}

// Opens port n by hand after closing the one open; reports a failure as a box and in the
// status line. True when the port is open.
bool OpenByHand(Tool& t, int16_t n) {
  const std::string message = PortText(n) +
                              " kann nicht ge\xF6"
                              "ffnet werden !";
  if (t.port.isOpen()) t.port.close();
  const Status s = SelectAndOpen(t, n);
  JobReport r{.job = Job::kPortOpen, .outcome = Outcome::kDone, .port = n};
  if (s.ok()) {
    EndJob(t, std::move(r));
    return true;
  }
  r.outcome = Outcome::kPortError;
  r.why = s.message();
  EndJob(t, std::move(r));
  t.log.line(PortText(n) + " not opened: " + s.message());
  t.op.msgBox(message, kMsgCritical, kAppTitle, s.message());
  t.port.close();
  t.form1.lblStatus = message + " ";
  return false;
}

}  // namespace

void ClearPortMenuChecks(Tool& t) {
  t.form1.mnuAutomatischChecked = false;
  t.form1.mnuComChecked.fill(false);
}

void mnuAutomatisch_Click(Tool& t) {
  ClearPortMenuChecks(t);
  t.form1.mnuAutomatischChecked = true;
}

void mnuCom_Click(Tool& t, int n) {
  if (n < 1 || n > kMainPortMenuEntries) return;
  ClearPortMenuChecks(t);
  t.form1.mnuComChecked[size_t(n)] = true;
  if (n == 2) t.g.searchPort = 2;  // the COM2 entry alone also moves the search on
  OpenPortAndConnect(t, int16_t(n));
}

void OpenPortAndConnect(Tool& t, int16_t n) {
  if (OpenByHand(t, n)) {
    SavePortMemory(t, n);
    SendConnectRequest(t);
  }
  t.form1.lblCOM = PortText(n);
}

void OpenPortForExtPC(Tool& t, int16_t n) {
  t.g.extPortOpen = OpenByHand(t, n);
  if (t.g.extPortOpen) t.form1.lblCOM = PortText(n);
}

void SavePortMemory(Tool& t, int16_t n) {
  // A file number of its own: outFileNo may belong to a download running at this moment.
  const int16_t fileNo = t.files.freeFile();
  Status s = t.files.create(fileNo, "C:\\PLW.txt");
  if (s.ok()) s = t.files.writeLine(fileNo, "COM Port : " + std::to_string(n));
  if (s.ok()) s = t.files.flush();  // a full disk shows here, not silently at close
  t.files.close(fileNo);
  if (!s.ok()) t.log.line("port memory not written: " + s.message());
}

void Timer6_Timer(Tool& t) {
  t.g.searchPort = 0;
  t.form1.lblStatus = " Search COM Port ";
  StartJob(t, {.job = Job::kPortSearch});
  t.timers.setEnabled(TimerId::Timer6, false);
  t.timers.setInterval(TimerId::Timer5, 100);
  t.timers.setEnabled(TimerId::Timer5, true);
  t.g.portAnswered = false;
}

void Timer5_Timer(Tool& t) {
  GlobalState& g = t.g;
  if (g.portAnswered) {
    t.form1.lblStatus = PortText(g.searchPort) + " found " + " VU1 is connect ";
    EndJob(t, {.job = Job::kPortSearch, .outcome = Outcome::kDone, .port = g.searchPort});
    // The search's own connect request has no time-out: the answer, when it comes, ends it.
    StartJob(t, {.job = Job::kConnect, .port = g.searchPort});
    WriteFramed(t, kCmdConnect);
    g.receiveMode = mode::kConnect;
    t.timers.setEnabled(TimerId::Timer5, false);
    return;
  }
  ++g.searchPort;
  // A port that opened but stayed silent is closed before the next number is tried, so that
  // every number gets its probe.
  if (t.port.isOpen()) t.port.close();
  const Status s = SelectAndOpen(t, g.searchPort);
  t.form1.lblCOM = PortText(g.searchPort);
  if (!s.ok()) {
    t.port.close();
  } else {
    WritePort(t, std::string_view(&kSearchProbe, 1));
    g.receiveMode = mode::kSearch;
  }
  if (g.searchPort >= kSearchLastPort) {
    t.form1.lblStatus = " No COM Port found  !";
    EndJob(t, {.job = Job::kPortSearch,
               .outcome = Outcome::kNoAnswer,
               .why = "no unit answered on COM1 to COM" + std::to_string(kSearchLastPort)});
    t.op.msgBox("No COM Port found !", kMsgCritical, kAppTitle);
    t.timers.setEnabled(TimerId::Timer5, false);
    t.form1.lblCOM = "No COM";
  }
}

}  // namespace vu1
