#include "monitor/traffic_record.h"

#include <algorithm>

namespace vu1 {

TrafficRecord::TrafficRecord(int64_t originMs, size_t limitBytes, size_t limitLines)
    : originMs_(originMs),
      limitBytes_(std::max<size_t>(limitBytes, 1)),
      limitLines_(std::max<size_t>(limitLines, 1)) {}

void TrafficRecord::record(Direction dir, std::string_view bytes, int64_t ms) {
  // A chunk larger than the whole history keeps only its end.
  if (bytes.size() > limitBytes_) {
    droppedBytes_ += bytes.size() - limitBytes_;
    bytes.remove_prefix(bytes.size() - limitBytes_);
  }
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), kTrafficLineBytes);
    add(dir, bytes.substr(0, n), ms);
    bytes.remove_prefix(n);
  }
}

void TrafficRecord::add(Direction dir, std::string_view bytes, int64_t ms) {
  while (!entries_.empty() &&
         (bytes_ + bytes.size() > limitBytes_ || entries_.size() + 1 > limitLines_)) {
    bytes_ -= entries_.front().size;
    droppedBytes_ += entries_.front().size;
    entries_.pop_front();
  }
  entries_.emplace_back(nextSeq_++, ms, dir, bytes);
  bytes_ += bytes.size();
  if (sink_) sink_(entries_.back());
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

}  // namespace vu1
