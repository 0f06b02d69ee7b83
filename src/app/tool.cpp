/*
 * Keeps the no-answer bound in step with the jobs. StartJob and EndJob report through Jobs and
 * switch the NoAnswer timer, so it runs while any job that waits for the unit is running. UnitSent
 * restarts it for each received chunk. NoAnswer_Timer ends every such job with kNoAnswer and a
 * reason built by SecondsText.
 */
#include "app/tool.h"

namespace vu1 {

std::string PortText(int n) { return "COM " + std::to_string(n); }

std::string SecondsText(int ms) {
  // Rounds to the nearest tenth: 10600 ms gives 106 tenths and so "10.6", while 10049 ms gives 100
  // tenths and so "10".
  const int tenths = (ms + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

namespace {

bool AnyAwaitsUnit(const Jobs& jobs) {
  for (int i = 0; i < kJobCount; ++i) {
    const Job job = static_cast<Job>(i);
    if (AwaitsUnit(job) && jobs.running(job)) return true;
  }
  return false;
}

}  // namespace

void StartJob(Tool& t, JobReport report) {
  report.outcome = Outcome::kRunning;
  // Read before the move, because report is moved into Jobs on the next line.
  const bool awaits = AwaitsUnit(report.job);
  t.jobs.report(std::move(report));
  if (!awaits) return;
  t.timers.setInterval(TimerId::NoAnswer, AnswerWaitMs(t.port, kNoAnswerMs));
  t.timers.setEnabled(TimerId::NoAnswer, true);
}

void EndJob(Tool& t, JobReport report) {
  t.jobs.report(std::move(report));
  // The timer is stopped only when no other awaiting job still runs, so ending one of two awaiting
  // jobs leaves it counting.
  if (!AnyAwaitsUnit(t.jobs)) t.timers.setEnabled(TimerId::NoAnswer, false);
}

void EndSave(Tool& t, Job job, const OperatorPath& path, const Status& s, int64_t count) {
  JobReport r{.job = job, .outcome = Outcome::kDone, .chosen = path};
  if (s.kind() == Status::Kind::kCancelled) {
    r.outcome = Outcome::kCancelled;
  } else if (!s.ok()) {
    r.outcome = Outcome::kFileError;
  } else {
    r.count = count;
  }
  r.why = s.message();
  EndJob(t, std::move(r));
}

void NoAnswer_Timer(Tool& t) {
  t.timers.setEnabled(TimerId::NoAnswer, false);
  const std::string why =
      "nothing received for " + SecondsText(t.timers.interval(TimerId::NoAnswer)) + " s";
  t.jobs.endRunning(AwaitsUnit, Outcome::kNoAnswer, why);
  t.log.line("no answer from the unit: " + why);
}

void UnitSent(Tool& t) {
  // Setting the interval of a running timer starts its count again.
  if (t.timers.enabled(TimerId::NoAnswer)) {
    t.timers.setInterval(TimerId::NoAnswer, AnswerWaitMs(t.port, kNoAnswerMs));
  }
}

}  // namespace vu1
