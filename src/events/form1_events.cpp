#include "events/form1_events.h"

#include "events/dispatcher.h"
#include "extpc/access.h"
#include "link/commands.h"
#include "link/port_search.h"
#include "printer/printer_emulator.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1 {

namespace {

// Timer controls as the main window has them at load.
void InitTimers(Timers& timers) {
  timers.setInterval(TimerId::TimeOut, 500);
  timers.setInterval(TimerId::Timer2, 0);
  timers.setInterval(TimerId::Timer3, 100);
  timers.setInterval(TimerId::Timer5, 2000);
  timers.setInterval(TimerId::Timer6, 1000);
  timers.setEnabled(TimerId::Timer6, true);
}

void FireTimer(Tool& t, TimerId id) {
  switch (id) {
    case TimerId::TimeOut:
      CaptureIdle(t);
      return;
    case TimerId::Timer2:
      Timer2_Timer(t);
      return;
    case TimerId::Timer3:
      Timer3_Timer(t);
      return;
    case TimerId::Timer5:
      Timer5_Timer(t);
      return;
    case TimerId::Timer6:
      Timer6_Timer(t);
      return;
    case TimerId::NoAnswer:
      NoAnswer_Timer(t);
      return;
  }
}

}  // namespace

void Form_Load(Tool& t) {
  InitTimers(t.timers);
  InitLocationTable(t);
  EditorStartUp(t);
  t.g.receiveMode = mode::kPrinter;
  t.g.captureOpen = false;
}

void Form_Unload(Tool& t) {
  // A download cut short here keeps the download file; its records stay in their fresh file.
  AbandonLocationDownload(t, "the program ended");
  EndRunningJobs(t, Outcome::kCancelled, "the program ended");
  t.files.closeAll();
  t.port.close();
}

void EndRunningJobs(Tool& t, Outcome outcome, const std::string& why) {
  EndPrintJob(t, Outcome::kDone, {});
  t.jobs.endRunning([](Job) { return true; }, outcome, why);
  t.timers.setEnabled(TimerId::NoAnswer, false);
  SettleLocationDownload(t);  // a download ended so keeps its records in their fresh file
}

void LinkLost(Tool& t, std::string_view reason) {
  // The loss first: the print job's outcome, which follows, is the one the status bar keeps.
  ConnectionLost(t, reason);
  EndPrintJob(t, Outcome::kLineLost, PortLostWhy(t, reason));
  PortLost(t, reason);
}

void Form_KeyDown(Tool& t, int keyCode, int shift) { MainKeyDown(t, keyCode, shift); }

void RunDueTimers(Tool& t) {
  // Each handler may start or stop timers, so ask again after each one. A timer that fired is
  // re-armed an interval (above 0) later, so this ends.
  while (const std::optional<TimerId> id = t.timers.takeDue()) FireTimer(t, *id);
}

}  // namespace vu1
