/*
 * Runs the unit's serial side as a byte-driven state machine: receive appends to input_, and drain
 * feeds each byte to feed, which picks a handler by lead byte and hands it the growing frame until
 * it reports done or broken. Broken or abandoned frames have their later bytes put back for
 * re-examination; answers and reports collect in output_ until takeOutput.
 */
#include "sim/sim_unit.h"

#include <utility>

#include "sim/sim_exchanges.h"
#include "sim/sim_location_texts.h"

namespace vu1::sim {

SimUnit::SimUnit(SimOptions options, SimLogFn log)
    : SimUnit(std::move(options), std::move(log), unitExchanges()) {}

SimUnit::SimUnit(SimOptions options, SimLogFn log, std::span<const Exchange> exchanges)
    : options_(std::move(options)), log_(std::move(log)), exchanges_(exchanges) {
  // A text list that is not exactly kSimAddresses long, an empty one included, is replaced by the
  // defaults.
  locationTexts_ = std::move(options_.locationTexts);
  if (locationTexts_.size() != kSimAddresses) locationTexts_ = defaultLocationTexts();
}

void SimUnit::receive(std::string_view bytes) {
  input_.append(bytes);
  drain();
}

void SimUnit::lineQuiet() {
  if (frame_.empty()) return;
  // dropFrame puts the frame's later bytes back into input_, and drain then examines them.
  dropFrame("incomplete frame dropped");
  drain();
}

void SimUnit::print(std::string_view report, std::string_view what) {
  log("printing " + std::string(what) + ", " + std::to_string(report.size()) + " bytes");
  output_.append(report);
}

// output_ is left empty, so a second call returns nothing.
std::string SimUnit::takeOutput() { return std::exchange(output_, std::string()); }

void SimUnit::log(std::string_view line) {
  if (log_) log_(line);
}

std::string SimUnit::answer(std::string_view bytes, std::string_view meaning) {
  if (options_.silent) return "not answered (silent)";
  output_.append(bytes);
  return "answered " + hexBytes(bytes) + " (" + std::string(meaning) + ")";
}

std::string SimUnit::answerInShort(std::string_view bytes, std::string_view summary) {
  if (options_.silent) return "not answered (silent)";
  output_.append(bytes);
  return "answered " + std::string(summary);
}

ExchangeHandler SimUnit::handlerFor(unsigned char byte) const {
  for (const Exchange& e : exchanges_) {
    if (e.lead == byte) return e.handler;
  }
  return nullptr;
}

// dropFrame() puts bytes back in front of input_[next_], so this walks by index, not iterator.
void SimUnit::drain() {
  while (next_ < input_.size()) feed(input_[next_++]);
  // The loop has consumed every byte, including any that dropFrame reinserted, so input_ is only
  // scratch within one call.
  input_.clear();
  next_ = 0;
}

void SimUnit::feed(char byte) {
  if (frame_.empty()) {
    // A handler is chosen only at a lead byte; each later byte goes to the handler already chosen.
    handler_ = handlerFor(static_cast<unsigned char>(byte));
    if (handler_ == nullptr) {
      log("unknown byte " + hexBytes(std::string_view(&byte, 1)) + " ignored");
      return;
    }
  }
  frame_.push_back(byte);
  switch (handler_(*this, frame_)) {
    case FrameState::kIncomplete:
      return;
    case FrameState::kDone:
      frame_.clear();
      handler_ = nullptr;
      return;
    case FrameState::kBroken:
      dropFrame("malformed frame dropped");
      return;
  }
}

// Every drop removes at least the lead byte, so resynchronising always comes to an end.
void SimUnit::dropFrame(std::string_view why) {
  // Scanning starts after the lead, so each drop discards at least one byte. For example, the
  // broken clock 03 25 0E 05 09 03 0A 0C 02 26 drops 03 25 0E 05 09 and re-examines from the
  // second 03.
  std::size_t restart = 1;
  while (restart < frame_.size() &&
         handlerFor(static_cast<unsigned char>(frame_[restart])) == nullptr) {
    ++restart;
  }
  log(std::string(why) + ": " + hexBytes(std::string_view(frame_).substr(0, restart)));
  // The bytes are inserted at next_, ahead of the bytes not yet examined, so the stream's order is
  // kept.
  input_.insert(next_, frame_, restart);
  frame_.clear();
  handler_ = nullptr;
}

std::string hexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!text.empty()) text.push_back(' ');
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

}  // namespace vu1::sim
