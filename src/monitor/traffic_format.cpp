#include "monitor/traffic_format.h"

#include <algorithm>
#include <cstdio>

namespace vu1 {

namespace {

constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

constexpr size_t kHexWidth = kTrafficLineBytes * 3 - 1;

}  // namespace

std::string ByteText(unsigned char byte) {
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
    case 0x9D: {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", byte);
      return buf;
    }
    default:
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
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::string TimeText(const TrafficEntry& entry, int64_t originMs) {
  return std::to_string(entry.ms - originMs) + " ms";
}

std::string NamesText(const TrafficRecord& record, const TrafficEntry& entry) {
  std::string names;
  if (entry.nameCount == 0) return names;
  for (const FrameName name : record.namesOf(entry)) {
    if (!names.empty()) names += ", ";
    names += FrameText(name);
  }
  return names;
}

std::string FormatPiece(int64_t ms, int64_t originMs, Direction dir, std::string_view bytes) {
  char head[48];
  std::snprintf(head, sizeof head, "%9lld ms  %s  ", static_cast<long long>(ms - originMs),
                DirectionText(dir));
  std::string hex = HexText(bytes);
  hex.resize(std::max(hex.size(), kHexWidth), ' ');
  return head + hex + "  " + BytesText(bytes);
}

std::string FormatEntry(const TrafficRecord& record, const TrafficEntry& entry) {
  std::string line = FormatPiece(entry.ms, record.originMs(), entry.dir, entry.bytes());
  const std::string names = NamesText(record, entry);
  if (names.empty()) return line;
  const size_t textStart = line.size() - BytesText(entry.bytes()).size();
  line.resize(std::max(line.size(), textStart + kTrafficLineBytes), ' ');
  return line + "  " + names;
}

std::string DroppedNote(uint64_t count) {
  return "--- " + std::to_string(count) + " bytes of older traffic dropped ---";
}

std::string FormatHistory(const TrafficRecord& record) {
  std::string out;
  if (record.droppedBytes() > 0) out += DroppedNote(record.droppedBytes()) + "\n";
  for (const TrafficEntry& e : record.entries()) out += FormatEntry(record, e) + "\n";
  return out;
}

}  // namespace vu1
