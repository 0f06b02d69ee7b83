#include "sim/pty_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sim/line_pacer.h"
#include "sim/sim_report.h"
#include "sim/sim_unit.h"
#include "sim/unique_fd.h"

namespace vu1::sim {
namespace {

using Clock = LinePacer::Clock;

// A frame still incomplete after this long without a byte is abandoned; the tool writes a frame
// without any pause, so this is far beyond what a healthy exchange needs.
constexpr auto kQuietGap = std::chrono::milliseconds(200);
// While nobody holds the line open the master reports a hang-up at once; look again after this.
constexpr auto kNobodyRetry = std::chrono::milliseconds(10);
constexpr std::size_t kReadChunk = 4096;
// A hang-up waits until the tool has read what was sent before it (a pseudo-terminal would drop
// it), looking this often, and at most kDrainLimit (a tool that does not read). The kernel hands
// written bytes on to the tool's side a little later, so none are looked for before kDrainSettle.
constexpr auto kDrainLook = std::chrono::milliseconds(1);
constexpr auto kDrainSettle = std::chrono::milliseconds(5);
constexpr auto kDrainLimit = std::chrono::seconds(2);
// Bytes already sent are cut off the front of the output queue once they pass this size and half
// the queue, so a long report is moved a few times, not once per chunk.
constexpr std::size_t kCompactAt = 64 * 1024;

// Raw mode: no echo, no CR/LF translation, no signals, every byte passed on as it is.
bool makeRaw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

bool setFdFlags(int fd, bool nonBlocking) {
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return false;
  if (!nonBlocking) return true;
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

struct PrintJob {
  std::string bytes;
  std::string what;
};

// The unit on the master side of a pseudo-terminal. The caller's threads only queue requests
// under mutex_ and wake the unit's thread through a pipe; everything else, the SimUnit included,
// belongs to that thread.
class PtyUnit final : public PtySimulator {
 public:
  PtyUnit(const SimOptions& options, SimLogFn log, UniqueFd master, UniqueFd slave,
          UniqueFd wakeRead, UniqueFd wakeWrite, std::string path)
      : options_(options),
        unit_(options, std::move(log)),
        master_(std::move(master)),
        slave_(std::move(slave)),
        wakeRead_(std::move(wakeRead)),
        wakeWrite_(std::move(wakeWrite)),
        path_(std::move(path)) {
    if (options.hangUpAfter > 0) hangUpBudget_ = options.hangUpAfter;
  }

  ~PtyUnit() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
  }

  // Starts the unit's thread; throws std::system_error when no thread can be made.
  void begin() {
    thread_ = std::thread([this] { run(); });
  }

  const std::string& devicePath() const override { return path_; }

  void print(std::string report) override { queuePrint(std::move(report), "report"); }
  void printSample() override { queuePrint(sampleReport(), "sample report"); }

  void hangUp() override { hangUpAfter(0); }

  void hangUpAfter(std::size_t bytes) override {
    {
      std::lock_guard lock(mutex_);
      hangUpAfter_ = bytes;
    }
    wake();
  }

 private:
  void queuePrint(std::string bytes, std::string what) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back({std::move(bytes), std::move(what)});
    }
    wake();
  }

  void wake() {
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_.get(), &byte, 1);
  }

  void run();
  bool takeRequests();
  void readInput(Clock::time_point now);
  void feedInput();
  void writeOutput();
  void collectOutput();
  void closeLine();
  bool inputPending() const { return fed_ < in_.size(); }
  bool lineOpen() const { return master_.get() >= 0; }
  bool outputPending() const { return sent_ < out_.size(); }
  // Output may go out now: none is held back by a hang-up that is due.
  bool mayWrite() const { return outputPending() && !(hangUpBudget_ && *hangUpBudget_ == 0); }
  // Bytes sent that the tool has not read yet.
  int unreadByTool() const {
    int n = 0;
    return ::ioctl(slave_.get(), FIONREAD, &n) == 0 ? n : 0;
  }

  const SimOptions options_;
  std::mutex mutex_;
  std::vector<PrintJob> jobs_;              // guarded by mutex_
  std::optional<std::size_t> hangUpAfter_;  // guarded by mutex_: a hang-up asked for
  bool stop_ = false;                       // guarded by mutex_

  SimUnit unit_;
  UniqueFd master_;
  UniqueFd slave_;  // keeps the pty alive while the tool has not opened it yet
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  const std::string path_;
  std::thread thread_;

  std::string out_;  // bytes the unit sends; out_[sent_...] are still to go
  std::size_t sent_ = 0;
  LinePacer pacer_;
  std::string in_;  // paced: bytes the tool wrote; in_[fed_...] have not reached the unit yet
  std::size_t fed_ = 0;
  LinePacer inPacer_;
  Clock::time_point lastInput_{};
  Clock::time_point nobodyUntil_{};  // the master is left alone until then
  // Bytes still to be sent before the unit hangs up; unset: no hang-up due. At 0 the unit sends
  // nothing more and hangs up once the tool has read everything, or at drainUntil_.
  std::optional<std::size_t> hangUpBudget_;
  Clock::time_point drainUntil_{};
};

void PtyUnit::run() {
  unit_.log("simulated unit on " + path_ + " as " + (options_.tq2 ? "TQ-2" : "VU1") +
            (options_.silent ? ", silent" : "") + (options_.paced ? ", paced" : ", unpaced"));
  while (takeRequests()) {
    Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> deadline;
    const auto until = [&](Clock::time_point t) {
      deadline = deadline ? std::min(*deadline, t) : t;
    };

    if (lineOpen() && hangUpBudget_ == std::size_t{0}) {
      if ((now >= drainUntil_ - kDrainLimit + kDrainSettle && unreadByTool() == 0) ||
          now >= drainUntil_) {
        closeLine();
      } else {
        until(now + kDrainLook);
      }
    }

    pollfd fds[2] = {{wakeRead_.get(), POLLIN, 0}, {-1, 0, 0}};
    if (lineOpen()) {
      if (now < nobodyUntil_) {
        until(nobodyUntil_);
      } else {
        fds[1] = {master_.get(), POLLIN, 0};
        if (mayWrite()) {
          const Clock::time_point due = options_.paced ? pacer_.nextDue(now) : now;
          if (due <= now) {
            fds[1].events |= POLLOUT;
          } else {
            until(due);
          }
        }
      }
      if (inputPending()) until(inPacer_.nextDue(now));
      if (unit_.frameOpen() && !inputPending()) until(lastInput_ + kQuietGap);
    }

    timespec timeout{};
    if (deadline) {
      const auto wait = std::max(Clock::duration::zero(), *deadline - now);
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
      timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    if (::ppoll(fds, 2, deadline ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) {
      unit_.log(errnoText("poll failed"));
      return;
    }

    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {
      }
    }
    now = Clock::now();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) readInput(now);
    if (inputPending()) feedInput();
    if (lineOpen() && mayWrite() && now >= nobodyUntil_) writeOutput();
    if (unit_.frameOpen() && !inputPending() && Clock::now() - lastInput_ >= kQuietGap) {
      unit_.lineQuiet();
      collectOutput();
    }
  }
}

// Returns false when the unit is to stop.
bool PtyUnit::takeRequests() {
  std::vector<PrintJob> jobs;
  std::optional<std::size_t> hangUpAfter;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    jobs.swap(jobs_);
    hangUpAfter = std::exchange(hangUpAfter_, std::nullopt);
  }
  for (const PrintJob& job : jobs) {
    if (!lineOpen()) {
      unit_.log("line hung up: " + job.what + " not printed");
      continue;
    }
    unit_.print(job.bytes, job.what);
    collectOutput();
  }
  if (hangUpAfter && lineOpen()) {
    if (*hangUpAfter == 0) {
      closeLine();
    } else {
      hangUpBudget_ = *hangUpAfter;
      unit_.log("hangs up after " + std::to_string(*hangUpAfter) + " more bytes");
    }
  }
  return true;
}

void PtyUnit::closeLine() {
  master_.reset();
  slave_.reset();
  hangUpBudget_.reset();
  const std::size_t lost = out_.size() - sent_;
  out_.clear();
  sent_ = 0;
  in_.clear();
  fed_ = 0;
  unit_.log("hung up: line closed" +
            (lost > 0 ? ", " + std::to_string(lost) + " bytes not sent" : std::string()));
}

void PtyUnit::readInput(Clock::time_point now) {
  char buffer[kReadChunk];
  const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
  if (n > 0) {
    lastInput_ = now;
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (options_.paced) {
      in_.append(bytes);
      return;
    }
    unit_.receive(bytes);
    collectOutput();
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // EIO (or end of file): no slave side is open at the moment. Not an error, the tool may open
    // the device later; wait a little instead of spinning on the hang-up.
    nobodyUntil_ = now + kNobodyRetry;
  }
}

// Paced: the bytes the tool wrote reach the unit one by one at their due time, as they would
// arrive over the line; a pseudo-terminal delivers them at once.
void PtyUnit::feedInput() {
  while (inputPending()) {
    const Clock::time_point now = Clock::now();
    if (inPacer_.nextDue(now) > now) break;
    unit_.receive(std::string_view(in_).substr(fed_, 1));
    ++fed_;
    inPacer_.sent();
    lastInput_ = now;
  }
  if (!inputPending()) {
    in_.clear();
    fed_ = 0;
  }
  collectOutput();
}

// Unpaced: as much as the pseudo-terminal takes. Paced: each byte at its due time. A byte that
// cannot be written now stays at the front of the queue, so nothing is lost or reordered.
void PtyUnit::writeOutput() {
  while (mayWrite()) {
    std::size_t count = out_.size() - sent_;
    if (options_.paced) {
      const Clock::time_point now = Clock::now();
      if (pacer_.nextDue(now) > now) break;
      count = 1;
    }
    if (hangUpBudget_) count = std::min(count, *hangUpBudget_);
    const ssize_t n = ::write(master_.get(), out_.data() + sent_, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) nobodyUntil_ = Clock::now() + kNobodyRetry;
      break;
    }
    sent_ += static_cast<std::size_t>(n);
    if (options_.paced) pacer_.sent();
    if (hangUpBudget_) {
      *hangUpBudget_ -= static_cast<std::size_t>(n);
      if (*hangUpBudget_ == 0) drainUntil_ = Clock::now() + kDrainLimit;
    }
  }
  if (!outputPending()) {
    out_.clear();
    sent_ = 0;
  } else if (sent_ >= kCompactAt && sent_ >= out_.size() / 2) {
    out_.erase(0, sent_);
    sent_ = 0;
  }
}

void PtyUnit::collectOutput() { out_ += unit_.takeOutput(); }

}  // namespace

std::unique_ptr<PtySimulator> PtySimulator::start(const SimOptions& options, SimLogFn log,
                                                  std::string* error) {
  const auto fail = [&](std::string message) -> std::unique_ptr<PtySimulator> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  int masterFd = -1;
  int slaveFd = -1;
  if (::openpty(&masterFd, &slaveFd, nullptr, nullptr, nullptr) != 0) {
    return fail(errnoText("cannot make a pseudo-terminal"));
  }
  UniqueFd master(masterFd);
  UniqueFd slave(slaveFd);
  char name[256];
  if (const int rc = ::ttyname_r(slaveFd, name, sizeof name); rc != 0) {
    errno = rc;
    return fail(errnoText("cannot name the pseudo-terminal"));
  }
  if (!makeRaw(masterFd) || !makeRaw(slaveFd)) return fail(errnoText("cannot set raw mode"));
  if (!setFdFlags(masterFd, true) || !setFdFlags(slaveFd, false)) {
    return fail(errnoText("cannot set descriptor flags"));
  }
  int wakeFds[2];
  if (::pipe2(wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) return fail(errnoText("cannot make a pipe"));
  UniqueFd wakeRead(wakeFds[0]);
  UniqueFd wakeWrite(wakeFds[1]);

  auto unit =
      std::make_unique<PtyUnit>(options, std::move(log), std::move(master), std::move(slave),
                                std::move(wakeRead), std::move(wakeWrite), std::string(name));
  try {
    unit->begin();
  } catch (const std::system_error& e) {
    return fail(std::string("cannot start the unit's thread: ") + e.what());
  }
  return unit;
}

}  // namespace vu1::sim
