#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/jobs.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/status.h"

namespace vu1 {

// The file name of an installation's logbook inside its folder.
inline constexpr const char* kLogbookFileName = "Betriebsbuch.log";
// The longest line a logbook holds; a longer one is damaged and skipped (a hostile file cannot
// make a reader hold more than this of it at once).
inline constexpr size_t kLogbookMaxLine = 8192;
// The longest note the technician can add (bytes of UTF-8): it stays well inside one line.
inline constexpr size_t kLogbookMaxNote = 2000;

// One line of the logbook: a job's final outcome or a note of the technician. The fields stay
// structured (not a sentence) so that every reader words them in its own language. Texts are
// UTF-8, unlike the rest of the core: the logbook is read by people and programs outside the tool.
struct LogbookEntry {
  DateTime time;           // the PC's local time when the line was written
  std::string technician;  // who did it
  std::optional<Job> job;  // nothing: a note
  Outcome outcome = Outcome::kDone;
  int64_t count = 0;
  int64_t total = 0;
  int faults = 0;
  int port = 0;
  std::string what;  // the device type of a connect, the caption of a command
  std::string file;  // the tool's file ("C:\NAME") or the one the operator chose
  std::string why;   // the reason of a failed job, in English
  std::string note;  // the note's text; empty for a job
};

// The stable word a line uses for job and outcome ("texts-download", "line-lost").
const char* JobWord(Job job);
const char* OutcomeWord(Outcome outcome);

// The line that stands for entry on disk, ending in '\n': tab-separated fields, each escaped so
// that it holds no tab, line break or control byte, and a CRC-32 of the rest, so that a torn or
// altered line is recognised. The file and the reason are kept whole; never longer than
// kLogbookMaxLine: a line that would be is cut in its texts (the note first, then the reason,
// then the file) until it fits.
std::string EncodeLogbookLine(const LogbookEntry& entry);
// The entry a line (without its '\n') stands for; nothing for a damaged line (a checksum that
// does not match, a missing field, bytes that are no UTF-8, an unknown word).
std::optional<LogbookEntry> DecodeLogbookLine(std::string_view line);

// Where a logbook lives: appends that are atomic and durable, and a read in chunks. The host
// implements it on disk; tests use a fake.
class LogbookFile {
 public:
  virtual ~LogbookFile() = default;
  // Appends line (complete, with its '\n') as one piece: whoever else appends to the same
  // logbook at the same moment, in this process or another, no line is mixed into another or
  // lost. Returns once the line is on the disk itself, or with the reason it is not.
  virtual Status append(std::string_view line) = 0;
  // Hands the logbook to chunk in pieces of bounded size, from its start, until chunk returns
  // false or the end. A logbook that does not exist yet reads as empty.
  virtual Status read(const std::function<bool(std::string_view chunk)>& chunk) = 0;
};

// Hands every intact line of file to each, in order. A damaged or overlong line is skipped with
// a line in log naming its number, and counted in *skipped when given; the lines after it are
// read. Holds one line at a time, so a logbook of any size is read in bounded memory.
Status ReadLogbook(LogbookFile& file, Log& log, const std::function<void(LogbookEntry)>& each,
                   uint64_t* skipped = nullptr);

// Ok for a text a note can be: UTF-8, 1 to kLogbookMaxNote bytes; else kInvalid saying so.
Status CheckLogbookNote(std::string_view note);

// Appends a note of the technician: kInvalid when note is empty, longer than kLogbookMaxNote,
// or no UTF-8 text.
Status AddLogbookNote(LogbookFile& file, const Clock& clock, const std::string& technician,
                      std::string_view note);

// Writes every final outcome of a job to the logbook, as it is reported. Listens to Tool::jobs
// as its first listener, so that the line is on disk before anyone else hears that the job
// ended. A line that cannot be written is reported in log; the job's outcome stays as it is.
class LogbookRecorder : public JobListener {
 public:
  // file, clock and log must outlive the recorder; technician is UTF-8.
  LogbookRecorder(LogbookFile& file, const Clock& clock, Log& log, std::string technician);
  void jobReported(const JobReport& report) override;
  // Why the first outcome that could not be written was not; empty while every one was.
  const std::string& failure() const { return failure_; }
  // How many outcomes could not be written.
  uint64_t failures() const { return failures_; }

 private:
  LogbookFile& file_;
  const Clock& clock_;
  Log& log_;
  std::string technician_;
  std::string failure_;
  uint64_t failures_ = 0;
};

}  // namespace vu1
