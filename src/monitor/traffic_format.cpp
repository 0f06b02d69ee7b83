#include "monitor/traffic_format.h"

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

std::string FormatEntry(const TrafficEntry& entry, int64_t originMs) {
  char head[48];
  std::snprintf(head, sizeof head, "%9lld ms  %s  ", static_cast<long long>(entry.ms - originMs),
                DirectionText(entry.dir));
  std::string line = head;
  std::string hex;
  std::string text;
  for (char c : entry.bytes()) {
    const auto byte = static_cast<unsigned char>(c);
    char buf[4];
    std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", byte);
    hex += buf;
    text += ByteText(byte);
  }
  hex.resize(kHexWidth, ' ');
  return line + hex + "  " + text;
}

std::string DroppedNote(uint64_t count) {
  return "--- " + std::to_string(count) + " bytes of older traffic dropped ---";
}

std::string FormatHistory(const TrafficRecord& record) {
  std::string out;
  if (record.droppedBytes() > 0) out += DroppedNote(record.droppedBytes()) + "\n";
  for (const TrafficEntry& e : record.entries()) out += FormatEntry(e, record.originMs()) + "\n";
  return out;
}

}  // namespace vu1
