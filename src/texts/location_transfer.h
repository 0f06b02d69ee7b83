#pragma once

#include "app/tool.h"

namespace vu1 {

// The location text transfer between the table and the unit.
//
// Download: the tool writes 07; the unit sends, per address from 1 on, 05, the record text and
// CR, and at the end 06. Each record becomes the next row of the table and a line (a blank and
// the record as received) of "c:\VU1_Orte.txt", which is on disk before the next chunk is read.
// Upload: the tool writes 01 and the 30-character field of address 1 with 02; each 08 of the
// unit asks for the next address; 05 follows the record of address 999.

// The download file, a line per record received.
inline constexpr const char* kDownloadFile = "c:\\VU1_Orte.txt";

// "Download (VU1 -> PC)": creates the download file, asks the unit with 07, receive mode 24.
void cmdUploadOrtstexte_Click(Tool& t);
// Receive handler of mode 5: one character of a location text record (in inputString).
void CollectLocationTextChar(Tool& t);
// Code 6: the download has ended; the file is closed.
void EndLocationDownload(Tool& t);

// "Upload (PC -> VU1)": an upload from address 1.
void cmdSendOrts_Click(Tool& t);
// Starts an upload from transferAddress: 01, then the first record.
void StartLocationTextUpload(Tool& t);
// Sends the record of transferAddress and moves on; after address 999 it writes 05 and sends
// nothing more. Called for the first record and at every 08 of the unit.
void SendNextLocationText(Tool& t);
// Code 8: the unit took over a record; the next one goes out and the count is shown.
void LocationRecordTaken(Tool& t);

}  // namespace vu1
