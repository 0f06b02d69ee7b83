#include "link/port_search.h"

#include <string>
#include <utility>

#include "link/commands.h"

namespace vu1 {

namespace {

using Then = GlobalState::PortOpening::Then;

// One step of the search waits this long for the probe's answer on a serial cable.
constexpr int kSearchStepMs = 100;

// Selects and opens port n; the first failure, or kPending while a network line connects.
Status SelectAndOpen(Tool& t, int n) {
  const Status s = t.port.selectPort(n);
  return s.ok() ? t.port.open() : s;
}

// "HOST:PORT" of a network line's device ("tcp://HOST:PORT"), else the device as it stands.
std::string Destination(const std::string& device) {
  const size_t scheme = device.find("://");
  return scheme == std::string::npos ? device : device.substr(scheme + 3);
}

// Reports how opening port n by hand ended, with a box and in the status line when it failed.
// True when the port is open.
bool OpenedByHand(Tool& t, int16_t n, const Status& s) {
  JobReport r{.job = Job::kPortOpen, .outcome = Outcome::kDone, .port = n};
  if (s.ok()) {
    t.g.lostPort = 0;
    EndJob(t, std::move(r));
    return true;
  }
  const std::string message = PortText(n) +
                              " kann nicht ge\xF6"
                              "ffnet werden !";
  r.outcome = Outcome::kPortError;
  r.why = s.message();
  EndJob(t, std::move(r));
  t.log.line(PortText(n) + " not opened: " + s.message());
  t.op.msgBox(message, kMsgCritical, kAppTitle, s.message());
  t.port.close();
  t.form1.lblStatus = message + " ";
  return false;
}

// An opening still under way is abandoned: the port is closed, and a search that waited for it
// goes on with its next step.
void AbandonOpening(Tool& t) {
  const Then then = std::exchange(t.g.opening, {}).then;
  if (then == Then::kNone) return;
  t.port.close();
  if (then == Then::kSearch) {
    t.timers.setEnabled(TimerId::Timer5, true);
  } else {
    t.jobs.endRunning([](Job job) { return job == Job::kPortOpen; }, Outcome::kCancelled,
                      "another port was chosen");
  }
}

// What follows once port n, opened by hand, is open: the connect request, or the external PC
// window's port marked open.
void OpenPortThen(Tool& t, int16_t n, Then then) {
  switch (then) {
    case Then::kConnect:
      SavePortMemory(t, n);
      SendConnectRequest(t);
      return;
    case Then::kExtPc:
      t.g.extPortOpen = true;
      t.form1.lblCOM = PortText(n);
      return;
    case Then::kSearch:
    case Then::kNone:
      return;
  }
}

// Opens port n by hand after closing the one open; then, when the port is open, what then says.
// A network line being connected shows "verbinde mit HOST:PORT …" until PortOpenEnded.
void OpenByHand(Tool& t, int16_t n, Then then) {
  AbandonOpening(t);
  if (t.port.isOpen()) t.port.close();
  const Status s = SelectAndOpen(t, n);
  if (s.kind() != Status::Kind::kPending) {
    if (OpenedByHand(t, n, s)) OpenPortThen(t, n, then);
    return;
  }
  t.g.opening = {.then = then, .port = n};
  const std::string destination = Destination(t.port.deviceName(n));
  StartJob(t, {.job = Job::kPortOpen, .port = n, .what = destination});
  t.form1.lblStatus = "verbinde mit " + destination + " \x85";
  t.log.line(PortText(n) + " connecting to " + t.port.deviceName(n));
}

// The search's port is open (or could not be opened): the probe goes out, or the port is
// skipped. After the last port the search is over; otherwise the steps go on.
void SearchPortOpened(Tool& t, const Status& s) {
  GlobalState& g = t.g;
  if (!s.ok()) {
    t.port.close();
  } else {
    g.lostPort = 0;
    WritePort(t, std::string_view(&kSearchProbe, 1));
    g.probeSentMs = t.clock.monotonicMs();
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
    return;
  }
  t.timers.setEnabled(TimerId::Timer5, true);  // it waited while a network line connected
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
  OpenByHand(t, n, Then::kConnect);
  t.form1.lblCOM = PortText(n);
}

void OpenPortForExtPC(Tool& t, int16_t n) {
  t.g.extPortOpen = false;
  OpenByHand(t, n, Then::kExtPc);
}

void ReconnectLostPort(Tool& t) {
  if (t.g.lostPort != 0) OpenPortAndConnect(t, t.g.lostPort);
}

void PortOpenEnded(Tool& t, const Status& s) {
  const GlobalState::PortOpening opening = std::exchange(t.g.opening, {});
  switch (opening.then) {
    case Then::kNone:  // abandoned meanwhile
      return;
    case Then::kSearch:
      t.log.line(PortText(opening.port) + (s.ok() ? " connected" : " skipped: " + s.message()));
      SearchPortOpened(t, s);
      return;
    case Then::kConnect:
    case Then::kExtPc:
      if (OpenedByHand(t, opening.port, s)) OpenPortThen(t, opening.port, opening.then);
      return;
  }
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
  t.timers.setInterval(TimerId::Timer5, kSearchStepMs);
  t.timers.setEnabled(TimerId::Timer5, true);
  t.g.portAnswered = false;
}

void mnuNeuSuchen_Click(Tool& t) {
  // A network line still connecting belongs to the search or choice that is given up now.
  AbandonOpening(t);
  Timer6_Timer(t);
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
  // On a network line the probe's answer has a round trip more than its step: the port keeps
  // its turn for further ticks, and an answer is taken at the first tick after it came. A
  // serial port has its one step.
  if (t.port.answerAllowanceMs() > 0 &&
      t.clock.monotonicMs() - g.probeSentMs < AnswerWaitMs(t.port, kSearchStepMs)) {
    return;
  }
  ++g.searchPort;
  // A port that opened but stayed silent is closed before the next number is tried, so that
  // every number gets its probe.
  if (t.port.isOpen()) t.port.close();
  const Status s = SelectAndOpen(t, g.searchPort);
  t.form1.lblCOM = PortText(g.searchPort);
  if (s.kind() == Status::Kind::kPending) {
    // A network line being connected: the search waits for it, the window does not.
    g.opening = {.then = Then::kSearch, .port = g.searchPort};
    t.timers.setEnabled(TimerId::Timer5, false);
    return;
  }
  SearchPortOpened(t, s);
}

}  // namespace vu1
