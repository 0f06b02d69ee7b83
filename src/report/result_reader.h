#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/result_set.h"

namespace vu1 {

// Reads back the files the tool writes, strictly: a file that differs in any line from what the
// tool would have written for the values it states is refused whole (nothing half-read), with
// the reason in *why.

// An entry file: its five heading lines, then its address lines, every line ended by CR LF. The
// range reaches no further than kLastListedAddress (it may begin at 0), and the addresses ascend
// within it and carry one of the fault texts or the empty text. The date and time are taken as
// the file states them, such as hour 127 or month 13: the tool writes what the unit sent.
// A file that lists fewer addresses than its range holds is one of the "Fehler" view: it must
// list faults only, and every address of the range it leaves out had none. The path field of
// the result is the name the file gives itself.
std::optional<TestResults> ParseEntryFile(std::string_view content, std::string* why);

// The result file of the external PC window: its two heading lines and the 999 address lines,
// whose codes are no control bytes (IsResultCode).
// written is when the file was written; it stands as the date of the results.
std::optional<TestResults> ParseResultFile(std::string_view content, const DateTime& written,
                                           std::string* why);

}  // namespace vu1
