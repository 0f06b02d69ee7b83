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
  // Of a chunk larger than the whole history only its end is kept; the namer reads all of it.
  if (bytes.size() > limitBytes_) {
    const size_t skip = bytes.size() - limitBytes_;
    if (namer_.reads(dir)) {
      for (char c : bytes.substr(0, skip)) namer_.next(dir, c);
    }
    droppedBytes_ += skip;
    bytes.remove_prefix(skip);
  }
  bool joins = !entries_.empty() && entries_.back().dir == dir &&
               ms - entries_.back().lastMs <= kLinePauseMs + LineTimeMs(bytes.size());
  while (!bytes.empty()) {
    if (!joins || entries_.back().full()) {
      while (entries_.size() >= limitLines_) dropOldest();
      entries_.emplace_back(nextSeq_++, ms, dir);
      joins = true;
    }
    TrafficEntry& line = entries_.back();
    const size_t n = std::min(bytes.size(), kTrafficLineBytes - line.size);
    // Never drops the newest line: it holds less than a line's worth, the limit at least that.
    while (bytes_ + n > limitBytes_) dropOldest();
    if (namer_.reads(dir)) {
      for (size_t i = 0; i < n; ++i) {
        if (const FrameName name = namer_.next(dir, bytes[i])) {
          names_.push_back({line.seq, name});
          ++line.nameCount;
        }
      }
    }
    bytes.copy(line.data + line.size, n);
    line.size = uint8_t(line.size + n);
    line.lastMs = ms;
    bytes_ += n;
    bytes.remove_prefix(n);
  }
}

void TrafficRecord::dropOldest() {
  while (!names_.empty() && names_.front().seq == entries_.front().seq) names_.pop_front();
  bytes_ -= entries_.front().size;
  droppedBytes_ += entries_.front().size;
  entries_.pop_front();
}

void TrafficRecord::clear() {
  entries_.clear();
  names_.clear();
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

std::vector<FrameName> TrafficRecord::namesOf(const TrafficEntry& entry) const {
  std::vector<FrameName> out;
  auto it = std::lower_bound(names_.begin(), names_.end(), entry.seq,
                             [](const LineName& n, uint64_t seq) { return n.seq < seq; });
  for (; it != names_.end() && it->seq == entry.seq; ++it) out.push_back(it->name);
  return out;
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
