#pragma once

#include "app/tool.h"

namespace vu1 {

// The download of one test-book entry. The tool writes 18 and waits in receive mode 18 for the
// unit's reply: two bytes, high byte first, that form entryCount, and a carriage return. It then
// writes 19, 0 and the character whose code is entryCount, and collects the entry in mode 19 up
// to its end marker (a byte of 255), which hands it to DecodeTestBookEntry.

// "Download (VU1 -> PC)" in the frame "Prüfbuch ": receive mode 18, then the request 18. The
// collection starts at slot 0 of rxChars whatever an unfinished printer line left in rxIndex, and
// a failure text from an earlier download leaves lblStatus1 ("- -" again). Starts the job
// Job::kTestBook, which the entry's file (or the reason there is none) ends.
void cmdDownloadTestBook_Click(Tool& t);

// One piece of the reply (inputString) in receive mode 18. A carriage return after at least two
// bytes ends the reply; before that it is a byte of the value (13). Four pieces without the end
// abandon the download (mode 99). A value above 255 cannot be sent back as one character: the
// download is then abandoned with a text in lblStatus1 and the log instead of selecting a wrong
// entry (outcome kRefused, also when the end never came).
void CollectTestBookHeader(Tool& t);

// One piece of the entry (inputString) in receive mode 19. The end marker sets mode 99 and runs
// DecodeTestBookEntry; every other byte goes to the next slot of rxChars. Bytes beyond the last
// slot are counted, not stored, so that the decoder refuses the entry.
void CollectTestBookEntry(Tool& t);

}  // namespace vu1
