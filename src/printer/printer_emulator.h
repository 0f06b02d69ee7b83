#pragma once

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
// a piece when it already holds kPrinterLineBytes.
void PrinterCharReceived(Tool& t);
// Received bytes while the emulator collects, all at once: the same as PrinterCharReceived for
// each of them in turn (inputString ends holding the last), without the work per byte and per
// line that a print job of megabytes would pay: the 2000 ms that end the job restart once, after
// the last line of the bytes, since they all arrived together. ReceiveChunk hands it the rest of
// a chunk once receive mode 100 holds, as nothing the emulator does leaves that mode. bytes must
// not be empty.
void PrinterBytesReceived(Tool& t, std::string_view bytes);
// A carriage return ended printerLine: write it to the capture file, creating the file for the
// first line of a print job, and restart the 2000 ms that end the job.
void WriteCaptureLine(Tool& t);
// A print job longer than this is shown by its end (the whole job stays in its capture file), so
// that a printout of hundreds of megabytes cannot fill the memory.
inline constexpr size_t kShownCaptureBytes = size_t(10) << 20;

// TimeOut fired: the print job is over; close the capture file and show it (its last
// kShownCaptureBytes, under a line that says where the whole job is, when it is longer).
void CaptureIdle(Tool& t);
// The next line starts a new print job; a capture file still open is closed first.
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
