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
#include "platform/clock.h"

namespace vu1 {

// The trace file and the hex dump of a row show the bytes in lines of at most this many.
inline constexpr size_t kTrafficLineBytes = 16;

// Stray bytes of one direction (bytes of no frame) share a row while they follow each other
// without a longer pause than this: about five character times of the line (9600 baud, 8N1: ten
// bits, 1.04 ms a character), so that a burst reads as one row, while the pause before the next
// burst starts a new one.
inline constexpr int64_t kLinePauseMs = 5;
// How long n characters take on the line, in whole milliseconds (rounded up): a received chunk is
// time-stamped when it has arrived, so its first byte went that much earlier.
constexpr int64_t LineTimeMs(size_t n) { return (int64_t(n) * 10 * 1000 + 9599) / 9600; }

// The most stray bytes a row holds.
inline constexpr size_t kStrayRowBytes = 16;
// The most bytes a row of a frame holds. Above the longest frame of the protocol (a test-book
// entry: 1103 bytes and its end); a longer run, which only a peer that never ends its frame
// sends, goes on in the next row.
inline constexpr size_t kTrafficRowBytes = 2048;

// Where a row stands.
enum class RowState : uint8_t {
  kOpen,      // a frame under way: the row grows with its next bytes
  kComplete,  // a whole frame, named
  kCut,       // a frame longer than a row's bound: it goes on in the next row
  kBroken,    // bytes that began a frame that turned out to be none
  kStray,     // bytes of no frame
};

// One row of the traffic record: a frame of the protocol (or a piece of one, or stray bytes)
// that went one way, with when its first byte went, by the tool's monotonic clock and as the
// local time of day. Its bytes are kept in the record (TrafficRecord::bytesOf).
struct TrafficRow {
  uint64_t seq = 0;    // counts every row ever recorded, from 0
  int64_t ms = 0;      // monotonic time of its first bytes
  int64_t lastMs = 0;  // monotonic time of its latest bytes
  int32_t dayMs = 0;   // local time of day of its first bytes, in milliseconds since midnight
  Direction dir = Direction::kSent;
  RowState state = RowState::kOpen;
  // kComplete: the frame. kOpen, kCut, kBroken: the kind of frame (number 0). kStray: none.
  FrameName name;
  uint32_t size = 0;  // bytes
  uint64_t at = 0;    // where its bytes begin among those that went dir
};

// A place in the record: how many bytes had gone each way.
struct TrafficMark {
  uint64_t sent = 0;
  uint64_t received = 0;
};

// The history holds the last 1 MiB of traffic; at most this many rows of it, so that a stream of
// single bytes cannot make the record many times larger than the traffic.
inline constexpr size_t kTrafficHistoryBytes = size_t(1) << 20;
inline constexpr size_t kTrafficHistoryRows = kTrafficHistoryBytes / 16;

// The record of every byte sent to and received from the unit, for the traffic monitor and the
// trace file. Its history has one row per frame of the protocol (FrameNamer), however the bytes
// arrived: a frame split over many reads is one row, a frame still under way is one open row that
// grows, and bytes of no frame are grouped by direction and pause, kStrayRowBytes at most. It is
// bounded: no row holds more than its bound (the rest goes on in the next row), and when the
// history would hold more than its limits, the oldest rows are dropped and counted. Fed by
// MonitoredPort (bytes sent) and ReceiveChunk (bytes received), on the event thread; read by the
// monitor window between inputs.
class TrafficRecord {
 public:
  // Receives the bytes of every write and received chunk as they are recorded, in pieces of up
  // to kTrafficLineBytes, with the monotonic time (the trace file, which writes them at once and
  // so never waits for a frame to end).
  using Sink = std::function<void(Direction dir, std::string_view bytes, int64_t ms)>;

  // Stamps the bytes with clock's time, which must outlive the record. limitBytes is raised to
  // two rows' worth (a row of each direction may be open), rowBytes to kStrayRowBytes.
  explicit TrafficRecord(const Clock& clock, size_t limitBytes = kTrafficHistoryBytes,
                         size_t limitRows = kTrafficHistoryRows,
                         size_t rowBytes = kTrafficRowBytes);

  // Records bytes that went dir now.
  void record(Direction dir, std::string_view bytes);
  // Forgets the history (the dropped count too); the sequence and the reading of the protocol
  // go on: the rest of a frame under way comes in a row of its own.
  void clear();
  void setSink(Sink sink) { sink_ = std::move(sink); }

  // The monotonic time the record began at; the trace counts from it.
  int64_t originMs() const { return originMs_; }
  // Bytes in the history and bytes dropped from it since the last clear.
  size_t bytes() const { return sent_.size() + received_.size(); }
  uint64_t droppedBytes() const { return droppedBytes_; }
  const std::deque<TrafficRow>& rows() const { return rows_; }
  // The sequence number the next row gets.
  uint64_t nextSeq() const { return nextSeq_; }
  // The rows from sequence number from on (those still held); *missed is set to the number of
  // rows from from on that were dropped or cleared before they could be read.
  std::vector<const TrafficRow*> since(uint64_t from, uint64_t* missed) const;
  // The row with sequence number seq, or nullptr when it is not held (any more).
  const TrafficRow* find(uint64_t seq) const;
  // The bytes of row, one the record holds, as they went (Windows-1252).
  std::string bytesOf(const TrafficRow& row) const;
  // Where the next bytes go; for bytesSince.
  TrafficMark mark() const { return {sent_.end(), received_.end()}; }
  // The bytes that went dir after mark, as far as the history still holds them.
  std::string bytesSince(TrafficMark mark, Direction dir) const;

 private:
  // The bytes that went one way, oldest first, with their place counted from the first byte
  // ever recorded that way: a ring that grows (to a power of two) as far as the record lets it.
  class ByteQueue {
   public:
    uint64_t begin() const { return begin_; }
    uint64_t end() const { return begin_ + size_; }
    size_t size() const { return size_; }
    void push(std::string_view bytes);
    void pop(size_t n);
    void clear();
    // The bytes from at on (at least begin()), n at most.
    std::string copy(uint64_t at, size_t n) const;

   private:
    std::vector<char> ring_;  // its size a power of two, or 0
    size_t head_ = 0;         // where begin() is in ring_
    size_t size_ = 0;
    uint64_t begin_ = 0;
  };

  static constexpr int kSides = 2;
  static int side(Direction dir) { return dir == Direction::kSent ? 0 : 1; }
  ByteQueue& queue(Direction dir) { return dir == Direction::kSent ? sent_ : received_; }
  const ByteQueue& queue(Direction dir) const {
    return dir == Direction::kSent ? sent_ : received_;
  }

  void take(Direction dir, FrameStep step, char byte);
  // Adds bytes to dir's open row, first making one (of state and name) when there is none, or
  // when it is full. The bytes fit: no more than a row holds.
  void add(Direction dir, RowState state, FrameName name, std::string_view bytes);
  // dir's open row takes no more bytes; a frame's row under way becomes state.
  void end(Direction dir, RowState state);
  // dir's open row is the whole frame name.
  void complete(Direction dir, FrameName name);
  TrafficRow* open(Direction dir) { return open_[side(dir)]; }
  size_t bound(const TrafficRow& row) const;
  int32_t dayMs();
  void dropOldest();

  const Clock& clock_;
  int64_t originMs_;
  size_t limitBytes_;
  size_t limitRows_;
  size_t rowBytes_;
  std::deque<TrafficRow> rows_;
  ByteQueue sent_;
  ByteQueue received_;
  // The row of each side that takes its next bytes, or none (rows_ keeps its rows in place while
  // it grows at the back and drops at the front).
  TrafficRow* open_[kSides] = {nullptr, nullptr};
  uint64_t droppedBytes_ = 0;
  uint64_t nextSeq_ = 0;
  // The time of the bytes being recorded, and how the monotonic clock maps onto the time of day
  // (read from the clock at most once a second: a chunk costs no call of the system's clock).
  int64_t nowMs_ = 0;
  size_t chunkSize_ = 0;
  int64_t anchorMs_ = 0;
  int32_t anchorDayMs_ = 0;
  bool anchored_ = false;
  Sink sink_;
  FrameNamer namer_;
};

}  // namespace vu1
