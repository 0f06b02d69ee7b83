#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vu1 {

// Which way bytes went over the serial line.
enum class Direction : uint8_t { kSent, kReceived };

inline constexpr size_t kTrafficLineBytes = 16;

// One line of the traffic record: up to kTrafficLineBytes bytes that went one way in one write
// or one received chunk, with the tool's monotonic time in milliseconds. Held inline, so that
// recording a line allocates nothing.
struct TrafficEntry {
  uint64_t seq = 0;  // counts every entry ever recorded, from 0
  int64_t ms = 0;
  Direction dir = Direction::kSent;
  uint8_t size = 0;
  char data[kTrafficLineBytes] = {};

  TrafficEntry() = default;
  // bytes must not be longer than kTrafficLineBytes.
  TrafficEntry(uint64_t s, int64_t m, Direction d, std::string_view bytes)
      : seq(s), ms(m), dir(d), size(uint8_t(bytes.size())) {
    bytes.copy(data, bytes.size());
  }
  // Windows-1252, as on the wire.
  std::string_view bytes() const { return {data, size}; }
};
// The history holds the last 1 MiB of traffic; at most this many lines of it, so that a stream of
// single bytes cannot make the record many times larger than the traffic.
inline constexpr size_t kTrafficHistoryBytes = size_t(1) << 20;
inline constexpr size_t kTrafficHistoryLines = kTrafficHistoryBytes / kTrafficLineBytes;

// The record of every byte sent to and received from the unit, for the traffic monitor and the
// trace file. It keeps a bounded history: when it holds more than its limits, the oldest lines
// are dropped and counted. Fed by MonitoredPort (bytes sent) and ReceiveChunk (bytes received),
// on the event thread; read by the monitor window between inputs.
class TrafficRecord {
 public:
  // Receives every entry as it is recorded (the trace file).
  using Sink = std::function<void(const TrafficEntry&)>;

  // originMs is the monotonic time that the time stamps count from.
  explicit TrafficRecord(int64_t originMs, size_t limitBytes = kTrafficHistoryBytes,
                         size_t limitLines = kTrafficHistoryLines);

  // Records bytes that went dir at monotonic time ms, as lines of up to kTrafficLineBytes.
  void record(Direction dir, std::string_view bytes, int64_t ms);
  // Forgets the history (the dropped count too); the sequence goes on.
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

 private:
  void add(Direction dir, std::string_view bytes, int64_t ms);

  int64_t originMs_;
  size_t limitBytes_;
  size_t limitLines_;
  std::deque<TrafficEntry> entries_;
  size_t bytes_ = 0;
  uint64_t droppedBytes_ = 0;
  uint64_t nextSeq_ = 0;
  Sink sink_;
};

}  // namespace vu1
