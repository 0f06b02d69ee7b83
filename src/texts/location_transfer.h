#pragma once

#include "app/tool.h"

namespace vu1 {

// The location text transfer between the table and the unit.
//
// Download: the tool writes 07; the unit sends, per address from 1 on, 05, the record text and
// CR, and at the end 06. Each record becomes the next row of the table and a line (a blank and
// the record as received) of a fresh file, which is on disk before the next chunk is read. Only
// when the unit's end code follows all 999 records does the fresh file take the place of
// "c:\VU1_Orte.txt"; a download that ends early (line lost, no answer, cancelled, or the end
// code too soon) leaves "c:\VU1_Orte.txt" as it was, and the fresh file stays under its name,
// which says it is incomplete. The tool never loads such a file by itself.
// A record longer than 30 characters (the unit sends up to 32) is kept whole and counted as a
// long text (JobReport::longTexts).
// Upload: the tool writes 01 and the 30-character field of address 1 with 02; each 08 of the
// unit asks for the next address; 05 follows the record of address 999. A long text is sent as
// its first 30 characters; the job counts them.

// The download file: the texts of the last complete download.
inline constexpr const char* kDownloadFile = "c:\\VU1_Orte.txt";
// The name of the fresh file of a download requested at started: "c:\VU1_Orte_unvollstaendig_"
// followed by the date and time as the capture files have them (YYYY.MM.DD_hh.mm.ss) and ".txt";
// n above 1 (a name already taken) adds "_n" before ".txt".
std::string IncompleteDownloadName(const DateTime& started, int n = 1);

// "Download (VU1 -> PC)": asks the unit with 07, receive mode 24. A download still under way
// is abandoned first (AbandonLocationDownload). The fresh file is created with the first record.
void cmdUploadOrtstexte_Click(Tool& t);
// Receive handler of mode 5: one character of a location text record (in inputString).
void CollectLocationTextChar(Tool& t);
// Code 6: the download has ended. After all 999 records its fresh file replaces the download
// file; after fewer, or when the download's job had already ended, the download file stays as it
// was and the status line says that the table is incomplete.
void EndLocationDownload(Tool& t);
// Ends the download under way without replacing the download file: its fresh file is closed and
// kept; a download job still running ends with Outcome::kCancelled and why. Harmless without a
// download. Called when the program ends and when a new download starts.
void AbandonLocationDownload(Tool& t, const std::string& why);
// Closes the fresh file of a download whose job has ended (line lost, no answer), so that it is
// complete on disk and the data folder may change; the download file stays as it was. The shell
// calls it after every input.
void SettleLocationDownload(Tool& t);

// "Upload (PC -> VU1)": asks first (UploadQuestion with the count of texts that differ from the
// last download and the addresses of long texts; OK and Cancel, Cancel preselected); OK uploads
// from address 1, Cancel sends nothing and reports no job.
void cmdSendOrts_Click(Tool& t);
// An upload from address 1 without a question: transferAddress = 1, StartLocationTextUpload.
// vu1ctl's "texts upload", whose command line is the operator's explicit order, calls it.
void UploadLocationTexts(Tool& t);
// Starts an upload from transferAddress: 01, then the first record.
void StartLocationTextUpload(Tool& t);
// Sends the record of transferAddress and moves on; after address 999 it writes 05 and sends
// nothing more. Called for the first record and at every 08 of the unit.
void SendNextLocationText(Tool& t);
// Code 8: the unit took over a record; the next one goes out and the count is shown.
void LocationRecordTaken(Tool& t);

}  // namespace vu1
