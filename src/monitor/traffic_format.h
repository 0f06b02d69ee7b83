#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/traffic_record.h"

namespace vu1 {

// How the traffic monitor, its saved file and the trace file show the record. Texts are
// Windows-1252, like the bytes they show; the shell converts.

// A byte as text: a control code by its name in angle brackets ("<ETX>", "<CR>", "<NUL>",
// "<DEL>"), a byte Windows-1252 leaves undefined or shows as nothing (81 8D 8F 90 9D, A0, AD) by
// its name or hex value ("<81>", "<NBSP>"), any other byte as its Windows-1252 character.
std::string ByteText(unsigned char byte);
// The bytes as text, ByteText for each.
std::string BytesText(std::string_view bytes);
// The bytes in hex, separated by blanks: "03 40 04".
std::string HexText(std::string_view bytes);

// "PC->VU1" for bytes sent, "VU1->PC" for bytes received.
const char* DirectionText(Direction dir);

// A time of day given in milliseconds since midnight: "14:05:09.250".
std::string TimeOfDayText(int32_t dayMs);
// "1 Byte", "3 Bytes".
std::string ByteCountText(size_t count);
// What a row is: the name of its frame ("Licht Ein"), of the kind of frame under way, cut or
// broken ("Pr\374fbuch Eintrag (unvollst\344ndig)", "Druckzeile (Teil)", "Ortstext
// (abgebrochen)"), or "unbekannt" for stray bytes.
std::string RowMeaning(const TrafficRow& row);

// The bytes in lines of kTrafficLineBytes, each ended by a line feed: the offset in four hex
// digits, the bytes in hex (padded to a full line's width) and as text, side by side:
// "0000  03 40 04 <41 blanks>  <ETX>@<EOT>". Nothing is left out.
std::string HexDump(std::string_view bytes);
// A row in full, as the monitor's detail pane shows it and its saved file holds it: a head line
// with the time of day, the direction, the byte count and the meaning, then the HexDump of bytes
// (the row's) indented by two blanks.
std::string FormatRow(const TrafficRow& row, std::string_view bytes);

// One line of the trace file: the time in milliseconds since originMs, the direction, the bytes
// in hex (padded to a full line's width) and as text, e.g.
// "      120 ms  PC->VU1  03 40 04 <45 blanks> <ETX>@<EOT>". bytes must not be longer than
// kTrafficLineBytes.
std::string FormatPiece(int64_t ms, int64_t originMs, Direction dir, std::string_view bytes);

// The line that stands for count bytes of older traffic that were dropped.
std::string DroppedNote(uint64_t count);

// The whole history, as the monitor saves it: the dropped note (and a line feed) when bytes were
// dropped, then FormatRow of every row.
std::string FormatHistory(const TrafficRecord& record);

}  // namespace vu1
