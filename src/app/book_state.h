#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vu1 {

inline constexpr int kEntryResults = 1003;  // entryResults has indices 0 to 1002

// What the test-book download keeps between downloads: the selector the unit sent and the entry
// decoded last.
struct TestBookState {
  int32_t entryCount = 0;  // the unit's reply to the request; sent back to select the entry
  // Fault text per address of the entry decoded last; a slot the latest entry does not reach
  // keeps what an earlier entry put there.
  std::array<std::string, kEntryResults> entryResults{};
  std::string entryTypeText;  // the type of the entry decoded last, in words
  int32_t versionHigh = 0;
  int32_t versionLow = 0;
  // Bytes of the entry that arrived before its end marker, counted beyond the slots of rxChars
  // (up to INT32_MAX) so that an overlong entry is recognised.
  int32_t entryLength = 0;
  // Entry files written completely so far, so that a view of them knows when to look again.
  uint64_t entryFilesWritten = 0;
};

}  // namespace vu1
