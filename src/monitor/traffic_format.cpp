/*
 * Turns recorded traffic into text for the monitor, its saved file and the trace. Single bytes
 * become names or characters, and runs of bytes become spaced hex; the two are laid side by side
 * in lines of kTrafficLineBytes. HexDump cuts bytes into such lines, and FormatRow puts a head
 * line with time, direction, count and meaning over an indented dump. FormatPiece makes one trace
 * line, and FormatHistory joins the dropped note and every row of a TrafficRecord.
 */
#include "monitor/traffic_format.h"

#include <algorithm>
#include <cstdio>

namespace vu1 {

namespace {

constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Each byte takes two hex digits and a blank, except the last, so 16 bytes a line give 16 * 3 - 1
// = 47 characters.
constexpr size_t kHexWidth = kTrafficLineBytes * 3 - 1;

// The hex of at most a line's bytes, padded to a full line's width.
std::string PaddedHex(std::string_view bytes) {
  // A shorter piece is padded with blanks so the text column lines up: 3 bytes give "03 40 04" (8
  // characters) plus 39 blanks. A longer hex is kept whole, since max never shrinks it.
  std::string hex = HexText(bytes);
  hex.resize(std::max(hex.size(), kHexWidth), ' ');
  return hex;
}

}  // namespace

std::string ByteText(unsigned char byte) {
  // Bytes 0 to 31 index the name table directly, so 0x0D gives "<CR>".
  if (byte < 32) return std::string("<") + kControlNames[byte] + ">";
  switch (byte) {
    case 0x7F:
      return "<DEL>";
    case 0xA0:
      return "<NBSP>";
    case 0xAD:
      return "<SHY>";
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    // These bytes show as two uppercase hex digits in angle brackets, so 0x81 gives "<81>"; the
    // buffer of 8 holds its five characters and the terminator.
    case 0x9D: {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", byte);
      return buf;
    }
    default:
      // Every other byte, 0x80 and 0xFF included, is returned as itself, one char.
      return std::string(1, char(byte));
  }
}

const char* DirectionText(Direction dir) { return dir == Direction::kSent ? "PC->VU1" : "VU1->PC"; }

std::string BytesText(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += ByteText(static_cast<unsigned char>(c));
  return text;
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The blank goes before every byte but the first, so n bytes give 3n - 1 characters and no
    // trailing blank.
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::string TimeOfDayText(int32_t dayMs) {
  // A negative time shows as midnight, and the hour is taken modulo 24: 86,399,999 gives
  // 23:59:59.999.
  const int32_t ms = dayMs < 0 ? 0 : dayMs;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", int(ms / 3'600'000 % 24),
                int(ms / 60'000 % 60), int(ms / 1000 % 60), int(ms % 1000));
  return buf;
}

std::string ByteCountText(size_t count) {
  return std::to_string(count) + (count == 1 ? " Byte" : " Bytes");
}

std::string RowMeaning(const TrafficRow& row) {
  switch (row.state) {
    case RowState::kComplete:
      return FrameText(row.name);
    case RowState::kOpen:
      // A row that is not complete shows only its kind of frame, since its number is 0, followed
      // by its state.
      return FrameKindText(row.name.frame) + " (unvollst\344ndig)";
    case RowState::kCut:
      return FrameKindText(row.name.frame) + " (Teil)";
    case RowState::kBroken:
      return FrameKindText(row.name.frame) + " (abgebrochen)";
    // A stray row, like any state not named here, falls out of the switch and is shown as unknown.
    case RowState::kStray:
      break;
  }
  return "unbekannt";
}

std::string HexDump(std::string_view bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += kTrafficLineBytes) {
    const std::string_view piece = bytes.substr(at, kTrafficLineBytes);
    char offset[32];
    // The offset is the position of the line's first byte, so the second line of a dump starts
    // "0010".
    std::snprintf(offset, sizeof offset, "%04X  ", unsigned(at));
    out += offset + PaddedHex(piece) + "  " + BytesText(piece) + "\n";
  }
  return out;
}

std::string FormatRow(const TrafficRow& row, std::string_view bytes) {
  std::string out = TimeOfDayText(row.dayMs) + "  " + DirectionText(row.dir) + "  " +
                    ByteCountText(bytes.size()) + "  " + RowMeaning(row) + "\n";
  const std::string dump = HexDump(bytes);
  for (size_t at = 0; at < dump.size();) {
    // HexDump ends every line with a line feed, so find always succeeds here and end points just
    // past it. Each line is copied with two blanks in front.
    const size_t end = dump.find('\n', at) + 1;
    out += "  " + dump.substr(at, end - at);
    at = end;
  }
  return out;
}

std::string FormatPiece(int64_t ms, int64_t originMs, Direction dir, std::string_view bytes) {
  char head[48];
  // The time counts from originMs and is right-aligned in nine columns: 1120 against 1000 gives
  // six blanks and "120".
  std::snprintf(head, sizeof head, "%9lld ms  %s  ", static_cast<long long>(ms - originMs),
                DirectionText(dir));
  return head + PaddedHex(bytes) + "  " + BytesText(bytes);
}

std::string DroppedNote(uint64_t count) {
  return "--- " + std::to_string(count) + " bytes of older traffic dropped ---";
}

std::string FormatHistory(const TrafficRecord& record) {
  std::string out;
  // The dropped note comes first, and only when bytes were dropped since the last clear.
  if (record.droppedBytes() > 0) out += DroppedNote(record.droppedBytes()) + "\n";
  for (const TrafficRow& row : record.rows()) out += FormatRow(row, record.bytesOf(row));
  return out;
}

}  // namespace vu1
