#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_store.h"
#include "platform/log.h"
#include "report/result_set.h"

namespace vu1 {

// A file of results in the data folder that reads back whole.
struct HistoryItem {
  std::string path;  // "C:\NAME"
  ResultSource source = ResultSource::kTestBook;
  DateTime date;         // entry: date and time of the test; result file: when it was written
  std::string typeText;  // entry only
  std::bitset<kLastListedAddress + 1> faults;  // the addresses with a fault (IsFault), by index
};

// Files larger than this are no file of the tool's (an entry file holds about 50 KB).
inline constexpr uint64_t kMaxResultFileBytes = 1024 * 1024;

// The results in the data folder, newest first: the entry files ("VU1_Buch_" + date and time +
// ".txt", ordered by the date and time of their test) and the external PC result file
// ("VU1_Result.txt", dated by its last write). Each is read back strictly; a file of such a
// name that does not read back is left out with a line in the log; one larger than
// kMaxResultFileBytes is not read at all, and its name goes to *tooLarge when given, so that the
// window can say why it is missing.
std::vector<HistoryItem> ListHistory(FileStore& files, Log& log,
                                     std::vector<std::string>* tooLarge = nullptr);

// The results of item, read again; nothing (and a line in the log) when the file is gone or no
// longer reads back.
std::optional<TestResults> LoadHistoryItem(FileStore& files, Log& log, const HistoryItem& item);

// "03.12.2012 14:05" (date and time, two-digit fields).
std::string DateTimeText(const DateTime& d);
// "03.12.2012": the date alone.
std::string DateText(const DateTime& d);

}  // namespace vu1
