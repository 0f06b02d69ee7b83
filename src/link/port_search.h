#pragma once

#include <cstdint>

#include "app/tool.h"

namespace vu1 {

inline constexpr int kMainPortMenuEntries = 14;  // COM1 to COM14
inline constexpr int kSearchLastPort = 30;

// Removes the check mark from "Automatisch" and COM1 to COM14 of the main window's port menu.
void ClearPortMenuChecks(Tool& t);
// "Automatisch": only the check mark moves; the search is neither started nor stopped.
void mnuAutomatisch_Click(Tool& t);
// Main window's port menu entry COM n (1 to 14): check it, open port n and connect.
void mnuCom_Click(Tool& t, int n);
// Opens port n by hand, remembers it in "C:\PLW.txt" and sends the connect request; a port
// that cannot be opened is reported in a box and the status line.
void OpenPortAndConnect(Tool& t, int16_t n);
// Opens port n for the external PC window; writes nothing and leaves the receive mode alone.
void OpenPortForExtPC(Tool& t, int16_t n);
// "Neu verbinden": opens the port that was lost last again and sends the connect request, as
// choosing it by hand does; nothing when no port was lost. Nothing else is sent again.
void ReconnectLostPort(Tool& t);
// The opening that the port answered with kPending has ended with s: the step that waited for
// it goes on (the search probes the port or skips it, a port opened by hand is connected or
// reported as not opened). Nothing when it was abandoned meanwhile.
void PortOpenEnded(Tool& t, const Status& s);
// Writes "C:\PLW.txt" anew with the line "COM Port : n"; a failure is logged and ignored.
void SavePortMemory(Tool& t, int16_t n);
// One second after start: the port search begins.
void Timer6_Timer(Tool& t);
// "Neu suchen" in the port menu: the operator asks for the port search again. It runs as the
// search at start does, from COM1 on, and gives up an opening still under way; a search that runs
// starts over. The search at start stays a single one: chosen before it, this search takes its
// place.
void mnuNeuSuchen_Click(Tool& t);
// One step of the port search.
void Timer5_Timer(Tool& t);

}  // namespace vu1
