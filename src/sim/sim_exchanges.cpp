#include "sim/sim_exchanges.h"

#include <array>
#include <string>
#include <string_view>

#include "sim/clock_frame.h"
#include "sim/sim_extpc.h"
#include "sim/sim_location_texts.h"
#include "sim/sim_testbook.h"

namespace vu1::sim {
namespace {

constexpr unsigned char kProbe = 0x06;
constexpr unsigned char kFrameStart = 0x03;
constexpr unsigned char kLocationTextRequest = 0x07;
constexpr unsigned char kLocationTextUpload = 0x01;

FrameState onProbe(SimUnit& unit, std::string_view frame) {
  unit.log("received " + hexBytes(frame) + ": search probe, " +
           unit.answer("\x07", "search answer"));
  return FrameState::kDone;
}

std::string onConnect(SimUnit& unit, std::string_view) {
  if (unit.options().tq2) return "connect request, " + unit.answer("\x01", "TQ-2 connected");
  return "connect request, " + unit.answer("\x09", "VU1 connected");
}

std::string onClock(SimUnit&, std::string_view frame) {
  const ClockDecode clock = decodeClockData(frame.substr(2, 7));
  if (!clock.error.empty()) return "malformed clock frame, " + clock.error;
  return "clock set to " + describeClock(clock.setting);
}

// A framed command: 03, the command byte, for the clock seven data bytes, then the closing bytes.
// Its length is fixed, so data bytes may equal any delimiter.
struct FramedCommand {
  char code;
  std::size_t length;        // the whole frame, 03 to the closing 04
  std::string_view closing;  // the bytes that end the frame
  std::string_view words;    // what it means, for the log
  std::string (*act)(SimUnit& unit, std::string_view frame);  // nullptr: logging is all it does
};

constexpr std::string_view kEnd = "\x04";
constexpr std::string_view kClockEnd = "\x25\x04";

constexpr std::array<FramedCommand, 6> kFramedCommands = {{
    {'@', 3, kEnd, "connect request", onConnect},
    {'&', 3, kEnd, "disconnect", nullptr},
    {'!', 3, kEnd, "lighting on", nullptr},
    {'\xA7', 3, kEnd, "lighting off", nullptr},
    {'$', 3, kEnd, "factory settings", nullptr},
    {'\x25', 11, kClockEnd, "clock", onClock},
}};

FrameState onFramed(SimUnit& unit, std::string_view frame) {
  if (frame.size() < 2) return FrameState::kIncomplete;
  const FramedCommand* command = nullptr;
  for (const FramedCommand& c : kFramedCommands) {
    if (c.code == frame[1]) command = &c;
  }
  if (command == nullptr) return FrameState::kBroken;

  // Rejecting a wrong closing byte as soon as it arrives lets a truncated frame give way early.
  const std::size_t closingAt = command->length - command->closing.size();
  for (std::size_t i = closingAt; i < frame.size(); ++i) {
    if (frame[i] != command->closing[i - closingAt]) return FrameState::kBroken;
  }
  if (frame.size() < command->length) return FrameState::kIncomplete;

  const std::string words =
      command->act != nullptr ? command->act(unit, frame) : std::string(command->words);
  unit.log("received " + hexBytes(frame) + ": " + words);
  return FrameState::kDone;
}

constexpr std::array<Exchange, 9> kExchanges = {{
    {kProbe, onProbe},
    {kFrameStart, onFramed},
    {0x12, onTestBookRequest},
    {0x13, onTestBookSelection},
    {kLocationTextRequest, onLocationTextRequest},
    {kLocationTextUpload, onLocationTextUpload},
    {'C', onExtPcCommand},
    {'G', onExtPcCommand},
    {'S', onExtPcCommand},
}};

}  // namespace

std::span<const Exchange> unitExchanges() { return kExchanges; }

}  // namespace vu1::sim
