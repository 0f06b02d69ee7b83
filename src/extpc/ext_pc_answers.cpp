/*
 * Turns each received character of an external PC answer into the window's status text and,
 * through Answered, into the end of the running command job. StatusAnswer and StartCheckAnswer
 * parse the piece with DecimalNumber and log a piece that is no number in hex. ConnectAnswer
 * compares the piece with the single character kExtConnected. CollectResultCode stores pieces in
 * rxChars, reports job progress, and hands over to WriteResultFile once the last element has
 * arrived.
 */
#include "extpc/ext_pc_answers.h"

#include <string>

#include "app/wire.h"
#include "extpc/result_file.h"

namespace vu1 {

namespace {

// Writes every byte as two uppercase hex digits, high nibble first, so 0xFF logs as "FF" and '?'
// as "3F"; unprintable bytes stay readable in the log.
void LogNoNumber(Tool& t, const char* command) {
  std::string hex;
  for (unsigned char c : t.g.inputString) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0x0F];
  }
  t.log.line(std::string("answer to ") + command + " is no number: " + hex);
}

// The answer to the running command: done, or refused with why (the answer's own words).
void Answered(Tool& t, bool yes, const std::string& why) {
  // Without a running kExtCommand job there is no report to end; the caller has already set the
  // label.
  if (!t.jobs.running(Job::kExtCommand)) return;
  JobReport r = t.jobs.latest(Job::kExtCommand);
  r.outcome = yes ? Outcome::kDone : Outcome::kRefused;
  if (!yes) r.why = why;
  EndJob(t, std::move(r));
}

}  // namespace

std::optional<int> DecimalNumber(std::string_view piece) {
  // Nine digits at most keep the value inside int: 999999999 is below 2147483647, so value * 10 +
  // digit cannot overflow.
  if (piece.empty() || piece.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

void ConnectAnswer(Tool& t) {
  const std::string& piece = t.g.inputString;
  const bool connected = piece == std::string_view(&kExtConnected, 1);
  t.form3.lblStatus1 = connected ? "VU1 is connected" : "VU1 is not connected" + piece;
  Answered(t, connected, "the unit answered that it is not connected");
}

void StatusAnswer(Tool& t) {
  const std::string& piece = t.g.inputString;
  const std::optional<int> number = DecimalNumber(piece);
  if (!number) LogNoNumber(t, "Get Status");
  // An empty optional never equals 0, so a piece that is no number falls to the busy branch and
  // never reads as ready.
  if (number == 0) {
    t.form3.lblStatus1 = "VU1 is ready";
  } else {
    t.form3.lblStatus1 = number ? "VU1 is busy " : "VU1 is busy " + piece;
  }
  // Ready or busy, the unit answered.
  Answered(t, true, {});
}

void StartCheckAnswer(Tool& t) {
  const std::string& piece = t.g.inputString;
  const std::optional<int> number = DecimalNumber(piece);
  if (!number) LogNoNumber(t, "Start Check");
  t.form3.lblStatus1 = number == 0 ? "Start Check ok" : "Start Check error " + piece;
  Answered(t, number == 0, "the unit answered that the check could not start");
}

void CollectResultCode(Tool& t) {
  GlobalState& g = t.g;
  // The range check keeps the write below inside rxChars, whatever another part left in rxIndex.
  if (g.rxIndex < 0 || g.rxIndex > kLastResultElement) {
    t.log.line("result collection started afresh: rxIndex was " + std::to_string(g.rxIndex));
    g.rxIndex = 0;
  }
  g.rxChars[size_t(g.rxIndex)] = g.inputString;
  // Progress counts elements stored so far: element 0 reports 1, element 998 reports 999.
  JobProgress(t, Job::kGetResult, g.rxIndex + 1);
  if (g.rxIndex == kLastResultElement) {
    g.rxIndex = 0;
    g.receiveMode = mode::kIdle;
    WriteResultFile(t);
    return;
  }
  ++g.rxIndex;
}

}  // namespace vu1
