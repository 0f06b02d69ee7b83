#pragma once

#include <cstdint>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// The receive event for one received byte: interprets it by receiveMode. Called once per byte,
// in line order, on the event thread.
void COM1_OnComm(Tool& t, char c);
// A chunk of received bytes: COM1_OnComm for each, in order, then the lines written to files
// are flushed. Once receive mode 100 holds, the rest of the chunk goes to the printer emulator
// at once (PrinterBytesReceived), to the same effect. The shell calls it on readyRead and draws
// the window once afterwards.
void ReceiveChunk(Tool& t, std::string_view bytes);

// " Download komplett " 1.7 s after the unit's code 3; right after a location text download that
// ended early " Download unvollständig, VU1_Orte.txt unverändert " instead.
void Timer2_Timer(Tool& t);

}  // namespace vu1
