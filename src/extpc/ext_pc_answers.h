#pragma once

#include <optional>
#include <string_view>

#include "app/tool.h"

namespace vu1 {

// The answer handlers of the external PC commands. The receive dispatcher calls them for every
// received character (in inputString) while their mode lasts; all but the result collection
// leave the mode as it is, so every further character is handled again the same way.

// Mode 23: "u" shows "VU1 is connected", anything else "VU1 is not connected" and the piece.
void ConnectAnswer(Tool& t);
// Mode 21: the number 0 shows "VU1 is ready", another number "VU1 is busy ". A piece that is no
// number shows "VU1 is busy " and the piece: taking it for 0 would report a unit that answered
// something unexpected as ready.
void StatusAnswer(Tool& t);
// Mode 20: the number 0 shows "Start Check ok"; another number, or a piece that is no number,
// "Start Check error " and the piece.
void StartCheckAnswer(Tool& t);
// Mode 22: stores the piece in rxChars[rxIndex]; the 999th (element 998) completes the result:
// rxIndex back to 0, mode 99, WriteResultFile. An rxIndex outside 0 to 998 starts afresh at 0,
// so no piece is ever stored outside rxChars.
void CollectResultCode(Tool& t);

// The value of a piece that is a decimal number (digits only, at most nine); empty otherwise.
std::optional<int> DecimalNumber(std::string_view piece);

}  // namespace vu1
