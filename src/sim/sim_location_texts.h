#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_unit.h"

namespace vu1::sim {

// The unit's location texts: one text per address 1 to 999, Windows-1252, as the unit stores
// them (an upload stores the 30-character fields it receives, blanks included).
inline constexpr std::size_t kSimAddresses = 999;
// Longest record text the unit sends.
inline constexpr std::size_t kSimRecordChars = 32;

// "Keine Ortsangabe" padded to 30 characters, for every address.
std::vector<std::string> defaultLocationTexts();

// The texts of a location text file's content (a line per address from 1 on; lines ended by
// CR LF, CR or LF): the defaults, with the first 999 lines over them, each cut to 32 characters.
std::vector<std::string> locationTextsFromFile(std::string_view content);
// A location text file larger than this is refused unread: 999 lines of 32 characters are a
// small part of it.
inline constexpr std::size_t kMaxSimTextsFileBytes = std::size_t(1) << 20;
// locationTextsFromFile on the file at path, into *texts. Returns false with *error set (naming
// the path) when the file cannot be read or is larger than kMaxSimTextsFileBytes.
bool loadLocationTextFile(const std::string& path, std::vector<std::string>* texts,
                          std::string* error);

// Exchange 07: the tool asks for the texts. The unit sends, for every address, 05, the text and
// CR, then 06 and 03.
FrameState onLocationTextRequest(SimUnit& unit, std::string_view frame);
// Exchange 01: an upload. Each record is 30 characters and 02; the unit stores it under the next
// address and answers 08. After the record of address 999 the tool sends 05, which ends it. A
// record whose 31st byte is not 02 breaks the frame.
FrameState onLocationTextUpload(SimUnit& unit, std::string_view frame);

}  // namespace vu1::sim
