#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/traffic_record.h"

namespace vu1 {

// How the traffic monitor and the trace file show the record. Texts are Windows-1252, like the
// bytes they show; the shell converts.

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

// The time of the entry in milliseconds since originMs: "120 ms".
std::string TimeText(const TrafficEntry& entry, int64_t originMs);
// The names of the frames that ended in the entry (a line record holds), separated by ", ";
// empty when none did.
std::string NamesText(const TrafficRecord& record, const TrafficEntry& entry);

// One line of the trace file: the time in milliseconds since originMs, the direction, the bytes
// in hex (padded to a full line's width) and as text, e.g.
// "      120 ms  PC->VU1  03 40 04 <45 blanks> <ETX>@<EOT>". bytes must not be longer than
// kTrafficLineBytes.
std::string FormatPiece(int64_t ms, int64_t originMs, Direction dir, std::string_view bytes);

// One line of the history: as FormatPiece, then, when frames ended in it, their names after
// the text (padded to a full line's width of plain characters) and two blanks.
std::string FormatEntry(const TrafficRecord& record, const TrafficEntry& entry);

// The line that stands for count bytes of older traffic that were dropped.
std::string DroppedNote(uint64_t count);

// The whole history: the dropped note when bytes were dropped, then one line per entry, each
// ended by a line feed.
std::string FormatHistory(const TrafficRecord& record);

}  // namespace vu1
