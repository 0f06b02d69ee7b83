#pragma once

#include "app/tool.h"

namespace vu1 {

// Decodes the entry that CollectTestBookEntry gathered in rxChars (slots 0 to entryLength - 1)
// and writes it as the entry file "C:\VU1_Buch_<year>.<month>.<day>_<hour>.<minute>.txt": five
// heading lines, then one line per address from the first to the last, all of them with
// "Standard" (Option1) on, only those whose fault text is not that of code 0 with "Fehler"
// (Option2) on. Code byte k belongs to address first + k.
//
// A file of that name that holds something else (the other view, another entry of the same
// minute) is replaced only after the overwrite question is answered OK; Cancel keeps it, writes
// nothing and says so in lblStatus1 and the log. A file that holds exactly these bytes is replaced
// without a question. The test-book job ends with how it went: done (file, listed addresses and
// faults), cancelled (kept), file error or refused.
//
// An entry that the tables cannot hold is refused whole (outcome kRefused), with a text in
// lblStatus1 and the log, and no file: more bytes than rxChars has slots, fewer than the twelve
// heading bytes, fewer code bytes than listed addresses, or a listed address beyond the last slot
// of entryResults (1002). Addresses 0 and 1000 to 1002 are listed like the others, and the date
// and time stand in the name and the heading as the bytes give them (hour 127, month 13, day 0):
// the file holds digits and points only, and the tool's reader takes it back.
//
// The file is written whole and put in place only when complete (FileStore::saveFixed): a file
// that cannot be written (a full disk, a link at the name) leaves nothing at its name, or the old
// file as it was, and ends the job with kFileError and the system's reason; the decoded entry
// stays in the state then.
void DecodeTestBookEntry(Tool& t);

}  // namespace vu1
