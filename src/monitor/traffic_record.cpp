#include "monitor/traffic_record.h"

#include <algorithm>

namespace vu1 {

TrafficRecord::TrafficRecord(int64_t originMs, size_t limitBytes, size_t limitLines)
    : originMs_(originMs),
      limitBytes_(std::max(limitBytes, kTrafficLineBytes)),
      limitLines_(std::max<size_t>(limitLines, 1)) {}

void TrafficRecord::record(Direction dir, std::string_view bytes, int64_t ms) {
  if (sink_) {
    for (size_t at = 0; at < bytes.size(); at += kTrafficLineBytes) {
      sink_(dir, bytes.substr(at, kTrafficLineBytes), ms);
    }
  }
  const TrafficEntry* last = entries_.empty() ? nullptr : &entries_.back();
  bool joins =
      last && last->dir == dir && ms - last->lastMs <= kLinePauseMs + LineTimeMs(bytes.size());
  // Of a chunk larger than the whole history only its end is kept; the namer reads all of it.
  const size_t skip = bytes.size() > limitBytes_ ? bytes.size() - limitBytes_ : 0;
  droppedBytes_ += skip;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const FrameName name = namer_.next(dir, bytes[i]);
    if (i >= skip) append(dir, bytes[i], name, ms, &joins);
  }
}

void TrafficRecord::append(Direction dir, char byte, FrameName name, int64_t ms, bool* joins) {
  if (!*joins || entries_.back().full()) {
    while (entries_.size() >= limitLines_) dropOldest();
    entries_.emplace_back(nextSeq_++, ms, dir);
    *joins = true;
  }
  // The newest line is never the one dropped: it holds less than a line, the limit at least one.
  while (bytes_ + 1 > limitBytes_) dropOldest();
  TrafficEntry& line = entries_.back();
  line.data[line.size++] = byte;
  line.lastMs = ms;
  if (name) line.names[line.nameCount++] = name;
  ++bytes_;
}

void TrafficRecord::dropOldest() {
  bytes_ -= entries_.front().size;
  droppedBytes_ += entries_.front().size;
  entries_.pop_front();
}

void TrafficRecord::clear() {
  entries_.clear();
  bytes_ = 0;
  droppedBytes_ = 0;
}

std::vector<const TrafficEntry*> TrafficRecord::since(uint64_t from, uint64_t* missed) const {
  std::vector<const TrafficEntry*> out;
  const uint64_t first = entries_.empty() ? nextSeq_ : entries_.front().seq;
  *missed = from < first ? first - from : 0;
  const uint64_t start = std::max(from, first);
  for (size_t i = size_t(start - first); i < entries_.size(); ++i) out.push_back(&entries_[i]);
  return out;
}

const TrafficEntry* TrafficRecord::find(uint64_t seq) const {
  if (entries_.empty() || seq < entries_.front().seq || seq >= nextSeq_) return nullptr;
  return &entries_[size_t(seq - entries_.front().seq)];
}

TrafficMark TrafficRecord::mark() const {
  if (entries_.empty()) return {nextSeq_, 0};
  return {entries_.back().seq, entries_.back().size};
}

std::string TrafficRecord::bytesSince(TrafficMark mark, Direction dir) const {
  uint64_t missed = 0;
  std::string bytes;
  for (const TrafficEntry* e : since(mark.seq, &missed)) {
    if (e->dir != dir) continue;
    bytes += e->bytes().substr(e->seq == mark.seq ? std::min<size_t>(mark.size, e->size) : 0);
  }
  return bytes;
}

}  // namespace vu1
