#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/tool.h"
#include "app/wire.h"

namespace vu1 {

inline constexpr const char* kResultFile = "C:\\VU1_Result.txt";
inline constexpr int kLastResultElement = kResultCount - 1;

// True for a piece the result file can hold as a code: anything but a control byte (below 32, or
// 127). A CR or LF would break the file's lines; the other control bytes are no code of the
// unit, and would reach the window and a terminal as they stand. An empty piece is the empty
// code, which the file writes as nothing.
bool IsResultCode(std::string_view piece);

// The fault text of a result code character: "A" is fault code 0, "B" 1, and so on. A code below
// "A" has no slot and gives the empty text, as codes beyond the filled texts do.
const std::string& ResultFaultText(const std::array<std::string, 256>& faultText,
                                   std::string_view code);

// One address line of the result file (without CR LF): "% Adresse 001 : A : " and the fault
// text of the code. address is 1 to 999; code is the piece received for it.
std::string ResultLine(int address, std::string_view code,
                       const std::array<std::string, 256>& faultText);

// Writes the result file "C:\VU1_Result.txt" anew from rxChars 0 to 998 (a heading of two lines,
// then one line per address) and shows it, read back, in rtfVU1. It takes file numbers of its
// own and leaves outFileNo and auxFileNo to the files they stand for. Called by CollectResultCode
// when the 999th code has arrived. A file that cannot be created, written or read back is named
// in lblStatus1 and logged; rtfVU1 then keeps what it showed.
//
// An answer with a code that is no IsResultCode (a CR, an LF, another control byte) is garbled:
// it is refused whole (outcome kRefused), said in lblStatus1 and the log, and nothing is written,
// so an earlier result file stays as it was and rtfVU1 keeps what it showed.
void WriteResultFile(Tool& t);

}  // namespace vu1
