#pragma once

#include <array>
#include <string>

namespace vu1 {

// Writes the 26 fault texts into slots 0 to 25 of table, in code order. Each text is 21
// characters (Windows-1252): a blank, the words, and blanks up to 21, so that the texts line up
// in the files they are written to. Slots 26 to 255 are left as they are (empty), which is what a
// code without a text yields. Filling twice gives the same table. The test-book decoder and the
// external PC result call it right before they look texts up.
void FillFaultTexts(std::array<std::string, 256>& table);

}  // namespace vu1
