#pragma once

#include <string>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// The printer emulator: whatever the unit prints in receive mode 100 is collected line by line
// into a capture file, one file per print job, and shown in rtfDrucker when the job is over.

// A printer line longer than this (no real printer line comes near it) is written to the capture
// file in pieces of this many bytes, each a line of its own, so that a stream without CR keeps
// every byte on disk instead of in memory.
inline constexpr size_t kPrinterLineBytes = size_t(64) << 10;

// One received character (in inputString) while the emulator collects: a CR ends printerLine
// (WriteCaptureLine); any other character is added to it, after printerLine has been written as
// a piece when it already holds kPrinterLineBytes. Every character restarts the 2000 ms that end
// the print job: a job lasts while the unit sends, a line or a part of one.
void PrinterCharReceived(Tool& t);
// Received bytes while the emulator collects, all at once: the same as PrinterCharReceived for
// each of them in turn (inputString ends holding the last), without the work per byte and per
// line that a print job of megabytes would pay: the 2000 ms that end the job restart once, after
// the last byte, since they all arrived together. ReceiveChunk hands it the rest of a chunk once
// receive mode 100 holds, as nothing the emulator does leaves that mode. bytes must not be empty.
void PrinterBytesReceived(Tool& t, std::string_view bytes);
// A carriage return ended printerLine: write it to the capture file, creating the file for the
// first line of a print job, and restart the 2000 ms that end the job.
void WriteCaptureLine(Tool& t);
// A print job longer than this is shown by its end (the whole job stays in its capture file), so
// that a printout of hundreds of megabytes cannot fill the memory.
inline constexpr size_t kShownCaptureBytes = size_t(10) << 20;

// The print job in hand ends, whatever ends it (its pause, the end of a capture, the lost port,
// the end of the program, a new job started by hand): what the unit sent after its last CR is
// written as the job's last line (in a file of its own when no line opened one), except a lone
// LF right after a CR, the rest of the CR LF whose line is written already; printerLine is empty
// afterwards, so the next job never begins with this one's tail. The capture file is flushed and
// closed and shown in rtfDrucker, and the job, when it runs, reported with outcome and why
// (English) — or with kFileError and the system's reason when a line did not reach the disk.
// Does nothing but stop TimeOut when no job is open and nothing was received.
void EndPrintJob(Tool& t, Outcome outcome, const std::string& why);
// TimeOut fired: the print job is over and done (EndPrintJob).
void CaptureIdle(Tool& t);
// The next line starts a new print job; the one in hand ends first, done (EndPrintJob).
void RestartCapture(Tool& t);
// "Emulator Ein": receive mode 100, a new print job at the next line.
void cmdPortOpen_Click(Tool& t);
// "Daten speichern": saves the shown printer text with a heading to a file the operator chooses.
void SavePrinterText(Tool& t);

// A line of the capture file did not reach the disk (write or flush failed): status and log.
// The lines written before it stay in the file.
void CaptureNotWritten(Tool& t, const Status& s);

// The capture file name of a print job started at time s.
std::string CaptureFileName(const DateTime& s);

}  // namespace vu1
