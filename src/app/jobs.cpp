#include "app/jobs.h"

#include <algorithm>

namespace vu1 {

Jobs::Jobs() {
  for (int i = 0; i < kJobCount; ++i) latest_[size_t(i)].job = static_cast<Job>(i);
}

void Jobs::report(JobReport report) {
  report.seq = ++seq_;
  JobReport& slot = latest_[static_cast<size_t>(report.job)];
  slot = std::move(report);
  // A copy: a listener may add or remove listeners.
  const std::vector<JobListener*> listeners = listeners_;
  for (JobListener* l : listeners) l->jobReported(slot);
}

void Jobs::progress(Job job, int64_t count, std::optional<int64_t> longTexts) {
  JobReport& slot = latest_[static_cast<size_t>(job)];
  if (slot.outcome != Outcome::kRunning || slot.seq == 0) return;
  slot.count = count;
  if (longTexts) slot.longTexts = *longTexts;
}

void Jobs::addListener(JobListener* listener) { listeners_.push_back(listener); }

void Jobs::addFirstListener(JobListener* listener) {
  listeners_.insert(listeners_.begin(), listener);
}

void Jobs::removeListener(JobListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool AwaitsUnit(Job job) {
  switch (job) {
    case Job::kTextsDownload:
    case Job::kTextsUpload:
    case Job::kTestBook:
    case Job::kGetResult:
    case Job::kExtCommand:
      return true;
    default:
      // The port search and the connect request have bounds of their own; a print job ends by
      // its pause; the rest do not wait for the unit.
      return false;
  }
}

}  // namespace vu1
