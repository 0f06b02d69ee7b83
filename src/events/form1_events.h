#pragma once

#include <string>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// The events of the main window that drive every feature: its load and unload, its keys and its
// timers. They sit above the features, which know nothing of them.

// The main window is loaded: location table and editor set up, receive mode 100, the port search
// due one second later. Called once, before any other handler.
void Form_Load(Tool& t);
// The main window closes: a download under way is abandoned (AbandonLocationDownload: the
// download file stays as it was), every other job still running ends (EndRunningJobs: cancelled,
// "the program ended"), every file still open is closed, keeping what was written, and the port
// is released. The shell then ends the process.
void Form_Unload(Tool& t);
// Ends every job still running, so that its outcome is reported (and reaches the logbook) before
// the program goes on without it: the print job in hand as its pause would end it, done, with
// its last line written (EndPrintJob); every other job with outcome and why (English), keeping
// how far it got. vu1ctl calls it when a wait ends early (interrupted, the unit silent).
void EndRunningJobs(Tool& t, Outcome outcome, const std::string& why);
// The shell found the open port lost and has closed it: the print job in hand keeps its last
// line and ends as kLineLost, then every other job (PortLost).
void LinkLost(Tool& t, std::string_view reason);
// A key went down in the main window (before its controls see it): MainKeyDown.
void Form_KeyDown(Tool& t, int keyCode, int shift);

// Runs the handler of every timer that is due now, one at a time, earliest first. The shell
// calls it when the time it was told by Timers::nextDue has come; tests after advancing a clock.
void RunDueTimers(Tool& t);

}  // namespace vu1
