/*
 * These fakes stand in for the serial port, clock and operator a tool needs, and temporary
 * directories hold the files tests write. The serial port logs each select, open and close in
 * events and keeps every written byte for tests to inspect. The clock counts monotonic
 * milliseconds and derives local time from a base that setLocal sets. The operator records each
 * dialog and replies from queued answers. The temporary stores delete their directory when
 * destroyed.
 */
#include "support/fakes.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

namespace vu1::test {

Status FakeSerialPort::selectPort(int n) {
  events.push_back("select " + std::to_string(n));
  // Selecting is refused while a port is open, and that check comes before the existence check, so
  // busy wins over not found.
  if (open_) return Status::Error(Status::Kind::kBusy, "port is open");
  if (!existing.count(n)) return Status::Error(Status::Kind::kNotFound, "no such port");
  selected_ = n;
  return Status::Ok();
}

Status FakeSerialPort::open() {
  events.push_back("open " + std::to_string(selected_));
  if (open_) return Status::Error(Status::Kind::kBusy, "already open");
  if (!existing.count(selected_)) return Status::Error(Status::Kind::kNotFound, "no such port");
  if (failOpen.count(selected_)) return Status::Error(Status::Kind::kBusy, "in use");
  // A pending port answers kPending and stays unopened until finishOpen reports the outcome; only
  // an ok status opens it.
  if (pendingOpen.count(selected_)) {
    opening_ = true;
    return Status::Error(Status::Kind::kPending, "connecting");
  }
  open_ = true;
  return Status::Ok();
}

void FakeSerialPort::finishOpen(const Status& s) {
  opening_ = false;
  open_ = s.ok();
}

void FakeSerialPort::close() {
  events.push_back("close");
  open_ = false;
  opening_ = false;
}

Status FakeSerialPort::write(std::string_view bytes) {
  if (!open_) return Status::Error(Status::Kind::kNotOpen, "no COM port open, nothing sent");
  written.append(bytes);
  writes.emplace_back(bytes);
  return Status::Ok();
}

void FakeSerialPort::discardInput() {
  pending.clear();
  ++discards;
}

// Returns only the bytes written since the previous call: after writes of "abc" and then "de", two
// calls give "abc" and "de".
std::string FakeSerialPort::takeWritten() {
  std::string out = written.substr(taken_);
  taken_ = written.size();
  return out;
}

FakeClock::FakeClock() { setLocal(2026, 12, 12, 10, 0, 0); }

void FakeClock::setLocal(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month(unsigned(month)),
                                       std::chrono::day(unsigned(day))};
  localBaseSeconds_ =
      date.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 + second;
  // Anchors the wall time to the current monotonic count, so later advances of ms_ add onto this
  // local time.
  baseMs_ = ms_;
}

int32_t FakeClock::localMsOfDay() const {
  constexpr int64_t kDayMs = 86'400'000;
  // The double modulo keeps the result within one day even when the sum is negative; at the
  // constructor's 10:00:00 it gives 36,000,000.
  return int32_t(((localBaseSeconds_ * 1000 + ms_ - baseMs_) % kDayMs + kDayMs) % kDayMs);
}

DateTime FakeClock::now() const {
  using namespace std::chrono;
  // Counts whole seconds only: 1999 ms after the base still counts as one second.
  const int64_t secs = localBaseSeconds_ + (ms_ - baseMs_) / 1000;
  const sys_days days{std::chrono::days{secs / 86400}};
  const year_month_day ymd{days};
  const int64_t inDay = secs % 86400;
  DateTime t;
  t.year = int(ymd.year());
  t.month = int(unsigned(ymd.month()));
  t.day = int(unsigned(ymd.day()));
  t.hour = int(inDay / 3600);
  t.minute = int(inDay / 60 % 60);
  t.second = int(inDay % 60);
  t.weekday = WeekdayOf(t.year, t.month, t.day);
  return t;
}

int FakeOperator::msgBox(const std::string& text, int flags, const std::string& title,
                         const std::string& detail) {
  boxes.push_back({text, flags, title, detail});
  if (onBox) onBox();
  // With no queued answer every box gets kAnswerOk; queued answers are used once each, in order.
  if (answers.empty()) return kAnswerOk;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<OperatorPath> FakeOperator::showSave(const FileDialogSpec& spec) {
  saveDialogs.push_back(spec);
  return saveAnswer;
}

std::optional<OperatorPath> FakeOperator::showOpen(const FileDialogSpec& spec) {
  openDialogs.push_back(spec);
  return openAnswer;
}

namespace {

std::filesystem::path MakeTempDir() {
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vu1-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TempDataDir::TempDataDir() : dir_(MakeTempDir()) {}

TempDataDir::~TempDataDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

std::string TempDataDir::read(const std::string& name) const { return ReadBytes(dir_ / name); }

TempFileStore::TempFileStore() : DiskFileStore(MakeTempDir()) {}

TempFileStore::~TempFileStore() {
  // Files are closed before their directory is removed.
  closeAll();
  std::error_code ec;
  std::filesystem::remove_all(dataDir(), ec);
}

std::string TempFileStore::read(const std::string& name) const {
  return ReadBytes(dataDir() / name);
}

void TempFileStore::write(const std::string& name, std::string_view content) const {
  std::ofstream(dataDir() / name, std::ios::binary) << content;
}

bool TempFileStore::exists(const std::string& name) const {
  const std::filesystem::path native = nativePath(name);
  std::error_code ec;
  // An empty native path counts as absent.
  return !native.empty() && std::filesystem::is_regular_file(native, ec);
}

Status TempFileStore::writeRaw(std::ostream& out, std::string_view bytes) {
  // With failWrites set, every raw write fails as a full disk before anything reaches out.
  if (failWrites) return Status::Error(Status::Kind::kIo, "disk full (injected)");
  return DiskFileStore::writeRaw(out, bytes);
}

}  // namespace vu1::test
