/*
 * Keeps a bounded history of the traffic both ways. record hands each chunk to the sink in
 * line-sized pieces, then feeds it to the FrameNamer byte by byte, or a print run at a time, and
 * take turns the namer's verdict into rows. add appends bytes to the direction's open row or
 * starts a new one, calling dropOldest whenever the byte or row limits would be passed. Each
 * direction's bytes live in their own ByteQueue, a power-of-two ring addressed by positions that
 * only grow, so a row keeps just its start and size. open_ points into rows_; dropOldest and clear
 * reset any pointer to a removed row.
 */
#include "monitor/traffic_record.h"

#include <algorithm>

#include "app/wire.h"

namespace vu1 {

namespace {

constexpr int64_t kDayMs = 86'400'000;

Direction Other(Direction dir) {
  return dir == Direction::kSent ? Direction::kReceived : Direction::kSent;
}

}  // namespace

void TrafficRecord::ByteQueue::push(std::string_view bytes) {
  // The ring grows only when the bytes would not fit. Capacity starts at 256 and doubles, staying
  // a power of two so positions can be masked: 300 bytes into an empty ring give 512.
  if (size_ + bytes.size() > ring_.size()) {
    size_t capacity = std::max<size_t>(ring_.size(), 256);
    while (capacity < size_ + bytes.size()) capacity *= 2;
    std::vector<char> grown(capacity);
    // The held bytes are unwrapped to the new ring's start: first the part from head_ to the old
    // ring's end, then the part that had wrapped.
    const size_t first = std::min(size_, ring_.size() - head_);
    std::copy_n(ring_.data() + head_, first, grown.data());
    std::copy_n(ring_.data(), size_ - first, grown.data() + first);
    ring_.swap(grown);
    head_ = 0;
  }
  const size_t mask = ring_.size() - 1;
  // tail is where the next byte goes, and masking works because the size is a power of two. Bytes
  // that pass the ring's end continue at its start.
  const size_t tail = (head_ + size_) & mask;
  const size_t first = std::min(bytes.size(), ring_.size() - tail);
  std::copy_n(bytes.data(), first, ring_.data() + tail);
  std::copy_n(bytes.data() + first, bytes.size() - first, ring_.data());
  size_ += bytes.size();
}

void TrafficRecord::ByteQueue::pop(size_t n) {
  // Popping more than is held pops everything. begin_ moves on, so the remaining bytes keep their
  // positions.
  n = std::min(n, size_);
  if (n > 0) head_ = (head_ + n) & (ring_.size() - 1);
  size_ -= n;
  begin_ += n;
}

void TrafficRecord::ByteQueue::clear() { pop(size_); }

std::string TrafficRecord::ByteQueue::copy(uint64_t at, size_t n) const {
  // A position already popped or not yet pushed gives an empty string, and n is cut to what is
  // held from at on.
  if (at < begin_ || at >= end()) return {};
  n = size_t(std::min<uint64_t>(n, end() - at));
  // The copy takes up to two parts when the range wraps past the ring's end.
  const size_t start = (head_ + size_t(at - begin_)) & (ring_.size() - 1);
  const size_t first = std::min(n, ring_.size() - start);
  std::string out(ring_.data() + start, first);
  out.append(ring_.data(), n - first);
  return out;
}

TrafficRecord::TrafficRecord(const Clock& clock, size_t limitBytes, size_t limitRows,
                             size_t rowBytes)
    : clock_(clock),
      originMs_(clock.monotonicMs()),
      limitBytes_(std::max(limitBytes, 2 * std::max(rowBytes, kStrayRowBytes))),
      limitRows_(std::max<size_t>(limitRows, 1)),
      rowBytes_(std::max(rowBytes, kStrayRowBytes)) {}

void TrafficRecord::record(Direction dir, std::string_view bytes) {
  // The time is read once per chunk, so every row begun in it shares that time.
  nowMs_ = clock_.monotonicMs();
  if (sink_) {
    // The sink sees the whole chunk before framing, cut into pieces of kTrafficLineBytes: 20 bytes
    // give 16 and 4.
    for (size_t at = 0; at < bytes.size(); at += kTrafficLineBytes) {
      sink_(dir, bytes.substr(at, kTrafficLineBytes), nowMs_);
    }
  }
  // take uses this size to allow for the time the chunk took on the line when judging a pause
  // between stray bytes.
  chunkSize_ = bytes.size();
  while (!bytes.empty()) {
    if (dir == Direction::kReceived) {
      // Print output line by line, not byte by byte.
      if (const FrameNamer::PrintRun run = namer_.readPrint(bytes); run.size > 0) {
        if (run.begins) end(dir, RowState::kBroken);
        add(dir, RowState::kOpen, {Frame::kPrintLine, 0}, bytes.substr(0, run.size));
        if (run.ends) complete(dir, {Frame::kPrintLine, 0});
        bytes.remove_prefix(run.size);
        continue;
      }
    }
    // Every other byte goes through the namer one at a time.
    take(dir, namer_.next(dir, bytes.front()), bytes.front());
    bytes.remove_prefix(1);
  }
}

void TrafficRecord::take(Direction dir, FrameStep step, char byte) {
  // The namer may report that this byte broke the other direction's frame or this one's; those
  // rows are closed before the byte is placed.
  if (step.brokeOther) end(Other(dir), RowState::kBroken);
  if (step.broke) end(dir, RowState::kBroken);
  const TrafficRow* row = open(dir);
  const bool stray = row && row->state == RowState::kStray;
  const std::string_view one(&byte, 1);
  switch (step.role) {
    case ByteRole::kBegins:
      end(dir, RowState::kBroken);  // a frame begins: whatever was open is over
      add(dir, RowState::kOpen, step.name, one);
      return;
    case ByteRole::kContinues:
      // A frame byte after stray bytes closes the stray row, so the frame gets a row of its own.
      // end keeps the stray state, since it changes only kOpen rows.
      if (stray) end(dir, RowState::kStray);
      add(dir, RowState::kOpen, step.name, one);
      return;
    case ByteRole::kEnds:
    case ByteRole::kBreaks:
      if (stray) end(dir, RowState::kStray);
      add(dir, RowState::kOpen, step.name, one);
      // The frame's last byte is added before completing, so the row holds the whole frame; a
      // breaking byte closes the row as broken instead.
      if (step.role == ByteRole::kEnds) {
        complete(dir, step.name);
      } else {
        end(dir, RowState::kBroken);
      }
      return;
    case ByteRole::kStray:
      // Stray bytes share a row while they follow without a pause.
      if (row && (!stray || nowMs_ - row->lastMs > kLinePauseMs + LineTimeMs(chunkSize_))) {
        end(dir, RowState::kBroken);
      }
      add(dir, RowState::kStray, {}, one);
      return;
  }
}

void TrafficRecord::add(Direction dir, RowState state, FrameName name, std::string_view bytes) {
  while (!bytes.empty()) {
    const TrafficRow* row = open(dir);
    // A full row is cut and the rest goes to a new row: 2100 frame bytes with rowBytes 2048 give a
    // cut row of 2048 and a row of 52.
    if (row && row->size >= bound(*row)) {
      end(dir, RowState::kCut);
      row = nullptr;
    }
    const size_t room =
        row ? bound(*row) - row->size : (state == RowState::kStray ? kStrayRowBytes : rowBytes_);
    const size_t n = std::min(bytes.size(), room);
    // Room for the bytes, which may drop the open row itself when it is the oldest; its frame
    // then goes on in a row of its own.
    while (this->bytes() + n > limitBytes_) dropOldest();
    TrafficRow* into = open(dir);
    if (!into) {
      while (rows_.size() >= limitRows_) dropOldest();
      TrafficRow fresh;
      fresh.seq = nextSeq_++;
      fresh.ms = nowMs_;
      fresh.dayMs = dayMs();
      fresh.dir = dir;
      fresh.state = state;
      fresh.name = name;
      fresh.at = queue(dir).end();
      rows_.push_back(fresh);
      // open_ points at the deque's back, which stays in place while later rows are pushed and
      // older ones popped.
      into = open_[side(dir)] = &rows_.back();
    }
    queue(dir).push(bytes.substr(0, n));
    into->size += uint32_t(n);
    into->lastMs = nowMs_;
    bytes.remove_prefix(n);
  }
}

void TrafficRecord::end(Direction dir, RowState state) {
  TrafficRow* row = open(dir);
  if (!row) return;
  // Only a frame's row under way takes the new state; complete, cut, broken and stray rows keep
  // theirs.
  if (row->state == RowState::kOpen) row->state = state;
  open_[side(dir)] = nullptr;
}

void TrafficRecord::complete(Direction dir, FrameName name) {
  // The name is set first, then end marks the row complete.
  if (TrafficRow* row = open(dir)) row->name = name;
  end(dir, RowState::kComplete);
}

size_t TrafficRecord::bound(const TrafficRow& row) const {
  return row.state == RowState::kStray ? kStrayRowBytes : rowBytes_;
}

int32_t TrafficRecord::dayMs() {
  // The local time is read again when it was never read, when the monotonic clock went back, or
  // when a second or more has passed. In between it is extrapolated: an anchor at 1000 ms and
  // 36,000,000 of day gives 36,000,250 at 1250 ms.
  if (!anchored_ || nowMs_ < anchorMs_ || nowMs_ - anchorMs_ >= 1000) {
    anchorMs_ = nowMs_;
    anchorDayMs_ = clock_.localMsOfDay();
    anchored_ = true;
  }
  // The modulo wraps an extrapolation past midnight back to the new day.
  return int32_t((anchorDayMs_ + (nowMs_ - anchorMs_)) % kDayMs);
}

void TrafficRecord::dropOldest() {
  const TrafficRow& row = rows_.front();
  // Rows leave each queue oldest first, so the front row's bytes are the front of its queue and
  // pop removes exactly those.
  queue(row.dir).pop(row.size);
  droppedBytes_ += row.size;
  for (TrafficRow*& open : open_) {
    if (open == &row) open = nullptr;
  }
  rows_.pop_front();
}

// nextSeq_, the queue positions, the namer and the time anchor are kept, so sequence numbers and
// marks go on counting.
void TrafficRecord::clear() {
  rows_.clear();
  sent_.clear();
  received_.clear();
  open_[0] = open_[1] = nullptr;
  droppedBytes_ = 0;
}

std::vector<const TrafficRow*> TrafficRecord::since(uint64_t from, uint64_t* missed) const {
  std::vector<const TrafficRow*> out;
  // With no rows held, first is nextSeq_, so every earlier sequence number counts as missed. With
  // rows 5 to 9 held, from 3 gives missed 2 and rows 5 to 9.
  const uint64_t first = rows_.empty() ? nextSeq_ : rows_.front().seq;
  *missed = from < first ? first - from : 0;
  const uint64_t start = std::max(from, first);
  for (size_t i = size_t(start - first); i < rows_.size(); ++i) out.push_back(&rows_[i]);
  return out;
}

const TrafficRow* TrafficRecord::find(uint64_t seq) const {
  // Held rows have consecutive sequence numbers, so the index is seq minus the front row's seq.
  if (rows_.empty() || seq < rows_.front().seq || seq >= nextSeq_) return nullptr;
  return &rows_[size_t(seq - rows_.front().seq)];
}

std::string TrafficRecord::bytesOf(const TrafficRow& row) const {
  return queue(row.dir).copy(row.at, row.size);
}

std::string TrafficRecord::bytesSince(TrafficMark mark, Direction dir) const {
  const ByteQueue& q = queue(dir);
  // A mark older than the oldest held byte starts from that byte.
  const uint64_t from = std::max(dir == Direction::kSent ? mark.sent : mark.received, q.begin());
  return q.copy(from, size_t(q.end() - from));
}

}  // namespace vu1
