/*
 * Routes each received byte by the tool's receive mode. Modes in kModeRoutes pass the byte, held
 * in inputString, to their own handler, and search mode only watches for the probe answer. Every
 * other mode goes through GeneralHandling, which acts on the unit's control codes; any other byte
 * is collected into a line in location download mode, or else starts printer mode. ReceiveChunk
 * records the chunk for traffic, feeds its bytes one by one, gives the rest to the printer once
 * printer mode holds, stops when a handler sets dropRestOfChunk, and flushes files once at the
 * end.
 */
#include "events/dispatcher.h"

#include <string>

#include "app/wire.h"
#include "extpc/ext_pc_answers.h"
#include "link/commands.h"
#include "monitor/traffic_record.h"
#include "printer/printer_emulator.h"
#include "testbook/book_download.h"
#include "texts/location_transfer.h"

namespace vu1 {

namespace {

// A handler that takes the character in inputString while its receive mode lasts.
using ModeHandler = void (*)(Tool&);

struct ModeRoute {
  int32_t mode;
  ModeHandler handler;  // never nullptr
};

// Every mode whose characters all go to one handler.
constexpr ModeRoute kModeRoutes[] = {
    {mode::kLocationRecord, CollectLocationTextChar},
    {mode::kTestBookHeader, CollectTestBookHeader},
    {mode::kTestBookEntry, CollectTestBookEntry},
    {mode::kExtStartCheck, StartCheckAnswer},
    {mode::kExtStatus, StatusAnswer},
    {mode::kExtResult, CollectResultCode},
    {mode::kExtConnect, ConnectAnswer},
    {mode::kPrinter, PrinterCharReceived},
};

// A linear search over the table; nullptr for any mode not listed, which sends the byte on to the
// search or general handling.
const ModeRoute* RouteFor(int32_t receiveMode) {
  for (const ModeRoute& r : kModeRoutes) {
    if (r.mode == receiveMode) return &r;
  }
  return nullptr;
}

// Mode 24: characters that are no control code are gathered into lines. No file is ever opened
// for them, so a complete line goes to the log.
void CollectLine(Tool& t, char c) {
  GlobalState& g = t.g;
  g.lineBuffer += c;
  ++g.lineCharCount;
  // A CR ends the line and stays in the logged text, because it was appended to the buffer first.
  if (c == '\r') {
    t.log.line("line received while waiting for location texts: " + g.lineBuffer);
    t.form1.lblStatus = " line ";
    g.lineCharCount = 0;
    g.lineBuffer.clear();
  }
  // The count includes the CR and is reset after each logged line, so 41 bytes without a CR clear
  // the buffer with nothing logged.
  if (g.lineCharCount > 40) {
    g.lineCharCount = 0;
    g.lineBuffer.clear();
  }
}

// The general modes 24, 98 and 99.
void GeneralHandling(Tool& t, char c) {
  GlobalState& g = t.g;
  switch (c) {
    case kUnitIgnoredToo:
    case kUnitIgnored:
      return;
    case kUnitTq2:
      t.form1.lblStatus = " TQ-2 erkannt ";
      ConnectAnswered(t, "TQ-2");
      g.lineCharCount = 0;
      g.lineBuffer.clear();
      return;
    case kUnitBlankStatus:
      t.form1.lblStatus = "  ";
      return;
    case kUnitEndReached:
      // In connect mode code 3 changes nothing: no status text and no Timer2.
      if (g.receiveMode != mode::kConnect) {
        t.form1.lblStatus = " Ende erreicht ";
        t.timers.setInterval(TimerId::Timer2, 1700);
        t.timers.setEnabled(TimerId::Timer2, true);
      }
      return;
    case kUnitRecordFollows:
      g.receiveMode = mode::kLocationRecord;
      return;
    case kUnitTextsEnd:
      EndLocationDownload(t);
      return;
    case kUnitProbeAnswer:
      g.portAnswered = true;
      t.form1.lblStatus = " COM Port found ";
      return;
    case kUnitRecordTaken:
      LocationRecordTaken(t);
      return;
    case kUnitConnected:
      t.form1.lblStatus = " TQ-1 is connect ";
      t.timers.setEnabled(TimerId::Timer3, false);
      ConnectAnswered(t, "TQ-1");
      return;
    default:
      break;
  }
  // Here the byte is no known code; outside location download it starts a print job, and the same
  // byte, still in inputString, becomes the printer's first character.
  if (g.receiveMode == mode::kLocationDownload) {
    CollectLine(t, c);
    return;
  }
  g.receiveMode = mode::kPrinter;
  RestartCapture(t);
  PrinterCharReceived(t);
}

}  // namespace

void COM1_OnComm(Tool& t, char c) {
  GlobalState& g = t.g;
  // Every handler reads the byte from inputString, so it is stored before any routing.
  g.inputString.assign(1, c);
  if (const ModeRoute* route = RouteFor(g.receiveMode)) {
    route->handler(t);
    return;
  }
  // Even the probe answer only sets the flag here, without the " COM Port found " status that
  // general handling shows.
  if (g.receiveMode == mode::kSearch) {
    if (c == kUnitProbeAnswer) g.portAnswered = true;
    return;
  }
  GeneralHandling(t, c);
}

void ReceiveChunk(Tool& t, std::string_view bytes) {
  // The whole chunk is recorded before any byte is interpreted, so the record holds bytes later
  // handed on or dropped.
  if (t.traffic) t.traffic->record(Direction::kReceived, bytes);
  UnitSent(t);
  // Cleared first so that a flag left over from an earlier chunk cannot cut this one short.
  t.g.dropRestOfChunk = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (t.g.receiveMode == mode::kPrinter) {
      PrinterBytesReceived(t, bytes.substr(i));  // the rest of the chunk is the printer's
      break;
    }
    COM1_OnComm(t, bytes[i]);
    if (t.g.dropRestOfChunk) {
      t.g.dropRestOfChunk = false;
      // The bytes after position i; a 10-byte chunk dropped at i = 3 reports 6.
      const size_t rest = bytes.size() - i - 1;
      if (rest > 0) {
        t.log.line("dropped " + std::to_string(rest) + " bytes received before the request");
      }
      break;
    }
  }
  // One flush per chunk; on failure the log is told, and an open capture as well.
  const Status s = t.files.flush();
  if (s.ok()) return;
  t.log.line("received data not saved: " + s.message());
  if (t.g.captureOpen) CaptureNotWritten(t, s);
}

void Timer2_Timer(Tool& t) {
  t.timers.setEnabled(TimerId::Timer2, false);
  // Right after a location text download that ended early the unit's end is no complete
  // download.
  const JobReport& download = t.jobs.latest(Job::kTextsDownload);
  // seq 0 means no download has been recorded; the incomplete text shows only when the download is
  // the latest job of all and ended neither done nor still running.
  if (download.seq != 0 && download.seq == t.jobs.lastSeq() && download.outcome != Outcome::kDone &&
      download.outcome != Outcome::kRunning) {
    t.form1.lblStatus = " Download unvollst\xE4ndig, VU1_Orte.txt unver\xE4ndert ";
    return;
  }
  t.form1.lblStatus = " Download komplett ";
}

}  // namespace vu1
