#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/direction.h"
#include "monitor/frame_namer.h"

namespace vu1 {

inline constexpr size_t kTrafficLineBytes = 16;

// Bytes of one direction share a line while they follow each other without a longer pause than
// this: about five character times of the line (9600 baud, 8N1: ten bits, 1.04 ms a character),
// so that a frame written or received as one burst reads as one line, while the pause before an
// answer, or before the operator's next command, starts a new one.
inline constexpr int64_t kLinePauseMs = 5;
// How long n characters take on the line, in whole milliseconds (rounded up): a received chunk is
// time-stamped when it has arrived, so its first byte went that much earlier.
constexpr int64_t LineTimeMs(size_t n) { return (int64_t(n) * 10 * 1000 + 9599) / 9600; }

// One line of the traffic record: up to kTrafficLineBytes bytes that went one way without a
// pause, with the tool's monotonic time in milliseconds, and how many frames of the protocol
// ended in it (their names are kept beside, TrafficRecord::namesOf, since most lines have
// none). Held inline, so that recording a line allocates nothing.
struct TrafficEntry {
  uint64_t seq = 0;    // counts every entry ever recorded, from 0
  int64_t ms = 0;      // when its first bytes went
  int64_t lastMs = 0;  // when its latest bytes went
  Direction dir = Direction::kSent;
  uint8_t size = 0;
  uint8_t nameCount = 0;  // a byte ends at most one frame
  char data[kTrafficLineBytes] = {};

  TrafficEntry() = default;
  TrafficEntry(uint64_t s, int64_t m, Direction d) : seq(s), ms(m), lastMs(m), dir(d) {}
  // Windows-1252, as on the wire.
  std::string_view bytes() const { return {data, size}; }
  bool full() const { return size == kTrafficLineBytes; }
};
// A place in the record: the newest line and how many bytes it held.
struct TrafficMark {
  uint64_t seq = 0;
  size_t size = 0;
};

// The history holds the last 1 MiB of traffic; at most this many lines of it, so that a stream of
// single bytes cannot make the record many times larger than the traffic.
inline constexpr size_t kTrafficHistoryBytes = size_t(1) << 20;
inline constexpr size_t kTrafficHistoryLines = kTrafficHistoryBytes / kTrafficLineBytes;

// The record of every byte sent to and received from the unit, for the traffic monitor and the
// trace file. Its history groups the bytes into lines (one direction, no pause longer than
// kLinePauseMs, at most kTrafficLineBytes) and names the frames of the protocol in them
// (FrameNamer). It is bounded: when it would hold more than its limits, the oldest lines are
// dropped and counted. Fed by MonitoredPort (bytes sent) and ReceiveChunk (bytes received),
// on the event thread; read by the monitor window between inputs.
class TrafficRecord {
 public:
  // Receives the bytes of every write and received chunk as they are recorded, in pieces of up
  // to kTrafficLineBytes (the trace file, which writes them at once and so never waits for a
  // line to end).
  using Sink = std::function<void(Direction dir, std::string_view bytes, int64_t ms)>;

  // originMs is the monotonic time that the time stamps count from. limitBytes is at least a
  // line's worth.
  explicit TrafficRecord(int64_t originMs, size_t limitBytes = kTrafficHistoryBytes,
                         size_t limitLines = kTrafficHistoryLines);

  // Records bytes that went dir at monotonic time ms: they continue the newest line when it went
  // the same way, has room and ended no more than kLinePauseMs before them; the rest begin new
  // lines. Times must not go backwards.
  void record(Direction dir, std::string_view bytes, int64_t ms);
  // Forgets the history (the dropped count too); the sequence and the reading of the protocol
  // go on.
  void clear();
  void setSink(Sink sink) { sink_ = std::move(sink); }

  int64_t originMs() const { return originMs_; }
  // Bytes in the history and bytes dropped from it since the last clear.
  size_t bytes() const { return bytes_; }
  uint64_t droppedBytes() const { return droppedBytes_; }
  const std::deque<TrafficEntry>& entries() const { return entries_; }
  // The sequence number the next entry gets.
  uint64_t nextSeq() const { return nextSeq_; }
  // The entries from sequence number from on (those still held); *missed is set to the number of
  // entries from from on that were dropped or cleared before they could be read.
  std::vector<const TrafficEntry*> since(uint64_t from, uint64_t* missed) const;
  // The entry with sequence number seq, or nullptr when it is not held (any more).
  const TrafficEntry* find(uint64_t seq) const;
  // The frames that ended in entry, a line the record holds, in order.
  std::vector<FrameName> namesOf(const TrafficEntry& entry) const;
  // Where the next byte goes; for bytesSince.
  TrafficMark mark() const;
  // The bytes that went dir after mark, as far as the history still holds them.
  std::string bytesSince(TrafficMark mark, Direction dir) const;

 private:
  void dropOldest();

  int64_t originMs_;
  size_t limitBytes_;
  size_t limitLines_;
  std::deque<TrafficEntry> entries_;
  // The names of the frames in entries_, by the sequence number of their line, in order.
  struct LineName {
    uint64_t seq;
    FrameName name;
  };
  std::deque<LineName> names_;
  size_t bytes_ = 0;
  uint64_t droppedBytes_ = 0;
  uint64_t nextSeq_ = 0;
  Sink sink_;
  FrameNamer namer_;
};

}  // namespace vu1
