#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/operator_path.h"

namespace vu1 {

// The jobs of the tool whose progress and end are reported.
enum class Job {
  kPortSearch,       // the automatic search for the unit's port
  kConnect,          // a connect request: "Connect ", a port chosen by hand, the port search
  kPortOpen,         // a port chosen by hand, for the main window or the external PC window
  kTextsDownload,    // location texts from the unit
  kTextsUpload,      // location texts to the unit
  kTextsLoad,        // "Ortstexte laden"
  kTextsSave,        // "Ortstexte speichern"
  kTestBook,         // a test-book entry into its entry file
  kPrintJob,         // a print job into its capture file
  kPrinterTextSave,  // "Daten speichern"
  kGetResult,        // Get Result of the external PC window
  kExtCommand,       // Connect, Get Status or Start Check of the external PC window
  kServiceCommand,   // a command of the main window sent to the unit (light, clock, ...)
};
inline constexpr int kJobCount = 13;

// How a job stands. Every job that starts ends in exactly one of the outcomes after kRunning;
// a job that the operator never let start (a dialog cancelled) reports nothing.
enum class Outcome {
  kRunning,    // started; count grows
  kDone,       // did what it was asked, completely
  kLineLost,   // the port was lost while it ran: count says how far it got
  kNoAnswer,   // the unit did not answer (or stopped answering) within its bound
  kFileError,  // a file could not be read or written: why is the system's reason
  kPortError,  // the port could not be opened, or a byte could not be written to it
  kRefused,    // the unit's answer is one the tool cannot take, or says no
  kCancelled,  // the operator declined (kept an existing file): nothing was written
};

// One report of a job. Texts are Windows-1252, as everywhere in the core.
struct JobReport {
  Job job = Job::kPortSearch;
  Outcome outcome = Outcome::kRunning;
  int64_t count = 0;  // records received or sent, result codes, listed addresses, print bytes
  int64_t total = 0;  // what count runs up to, when known (999 records); else 0
  int faults = 0;     // test-book entry and Get Result: addresses with a fault
  // Location texts longer than their 30-character field: kept whole by a load or a download
  // (the table marks them), sent cut to their first 30 characters by an upload.
  int64_t longTexts = 0;
  int port = 0;      // the port number the job used; 0 when none
  std::string what;  // connect: "TQ-1" or "TQ-2"; commands: the caption of their button;
                     // a port being connected: its "HOST:PORT"
  std::string file;  // a file of the tool, "C:\NAME"; empty when it has none
  std::optional<OperatorPath> chosen;  // the file the operator chose, for a load or save
  std::string why;   // every outcome but kRunning and kDone: why, in English (as logged)
  uint64_t seq = 0;  // the report's number, counted by Jobs from 1
};

// Told of every report as it is made: the window's status bar, vu1ctl, the tests.
class JobListener {
 public:
  virtual ~JobListener() = default;
  // Runs inside the handler that made the report: must not call back into the tool.
  virtual void jobReported(const JobReport& report) = 0;
};

// The one place where the tool's jobs report how they stand: the latest report of each job,
// numbered, and the listeners that hear of each report. Progress (a growing count) is only
// stored, not told, since it can change with every received byte; readers look at it after
// each input.
class Jobs {
 public:
  Jobs();
  // Stores report as the latest of its job, numbers it and tells every listener.
  void report(JobReport report);
  // The count of a running job, and its count of long location texts when given; nothing when
  // the job is not running.
  void progress(Job job, int64_t count, std::optional<int64_t> longTexts = std::nullopt);
  // Ends every running job for which pick(job) holds with outcome and why, keeping its count.
  template <typename Pick>
  void endRunning(Pick pick, Outcome outcome, const std::string& why) {
    for (const JobReport& r : latest_) {
      if (!running(r.job) || !pick(r.job)) continue;
      JobReport ended = r;
      ended.outcome = outcome;
      ended.why = why;
      report(std::move(ended));
    }
  }

  // The latest report of job (seq 0 when it never reported).
  const JobReport& latest(Job job) const { return latest_[static_cast<size_t>(job)]; }
  bool running(Job job) const {
    return latest(job).outcome == Outcome::kRunning && latest(job).seq;
  }
  // The number of the latest report of any job; 0 before the first.
  uint64_t lastSeq() const { return seq_; }

  // listener must outlive the tool or be removed first.
  void addListener(JobListener* listener);
  // The same, but listener hears of each report before every other listener: the logbook, whose
  // line must be on disk before anyone learns that the job ended.
  void addFirstListener(JobListener* listener);
  void removeListener(JobListener* listener);

 private:
  std::array<JobReport, kJobCount> latest_{};
  std::vector<JobListener*> listeners_;
  uint64_t seq_ = 0;
};

// Jobs that wait for the unit to send and end with kNoAnswer when it falls silent.
bool AwaitsUnit(Job job);

}  // namespace vu1
