#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/file_store.h"
#include "platform/log.h"
#include "platform/operator.h"
#include "platform/password_check.h"
#include "platform/serial_port.h"

namespace vu1::test {

// A serial port whose numbers, open failures and written bytes the test controls.
class FakeSerialPort : public SerialPort {
 public:
  std::set<int> existing;              // port numbers that exist
  std::set<int> failOpen;              // existing ports whose open() fails (in use)
  std::set<int> pendingOpen;           // existing ports whose open() answers kPending (a network
                                       // line being connected); the test ends it with finishOpen()
  int allowanceMs = 0;                 // answerAllowanceMs() while open
  std::map<int, std::string> devices;  // deviceName(n); none: empty
  std::string written;                 // every byte written, in order
  std::vector<std::string> writes;     // each write call
  std::vector<std::string> events;     // "select 3", "open 3", "close"

  Status selectPort(int n) override;
  int selectedPort() const override { return selected_; }
  Status open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  Status write(std::string_view bytes) override;
  // Empties pending and counts the call.
  void discardInput() override;
  int answerAllowanceMs() const override { return open_ ? allowanceMs : 0; }
  std::string deviceName(int n) const override {
    const auto it = devices.find(n);
    return it == devices.end() ? std::string() : it->second;
  }
  // The opening answered kPending ends: the port is open when s is ok. What the core must then
  // hear is PortOpenEnded(t, s); the test delivers it.
  void finishOpen(const Status& s);
  // An opening answered kPending and neither finished nor abandoned by close().
  bool opening() const { return opening_; }

  // Received bytes that wait in the port, not yet handed to the tool: the test hands them over
  // (or finds them dropped by discardInput()).
  std::string pending;
  int discards = 0;

  // Bytes written since the last call.
  std::string takeWritten();

 private:
  int selected_ = 0;
  bool open_ = false;
  bool opening_ = false;
  size_t taken_ = 0;
};

// A clock the test sets and advances. Local time follows the monotonic count.
class FakeClock : public Clock {
 public:
  FakeClock();
  DateTime now() const override;
  int64_t monotonicMs() const override { return ms_; }
  int32_t localMsOfDay() const override;
  // Sets the local date and time (the monotonic count goes on from where it is).
  void setLocal(int year, int month, int day, int hour, int minute, int second);
  void setMs(int64_t ms) { ms_ = ms; }

 private:
  int64_t ms_ = 1'000'000;
  int64_t localBaseSeconds_ = 0;  // local seconds since 1970 at ms_ == baseMs_
  int64_t baseMs_ = 0;
};

// An operator whose answers the test scripts and whose questions it records.
class FakeOperator : public Operator {
 public:
  struct Box {
    std::string text;
    int flags;
    std::string title;
    std::string detail;
  };
  std::vector<Box> boxes;
  std::deque<int> answers;                 // next msgBox answers; kAnswerOk when empty
  std::optional<OperatorPath> saveAnswer;  // path the save dialog returns; empty: cancel
  std::vector<FileDialogSpec> saveDialogs;
  std::optional<OperatorPath> openAnswer;  // path the open dialog returns; empty: cancel
  std::vector<FileDialogSpec> openDialogs;
  std::function<void()> onBox;  // runs inside msgBox (input during a modal box)

  int msgBox(const std::string& text, int flags, const std::string& title,
             const std::string& detail) override;
  std::optional<OperatorPath> showSave(const FileDialogSpec& spec) override;
  std::optional<OperatorPath> showOpen(const FileDialogSpec& spec) override;
};

class RecordingLog : public Log {
 public:
  std::vector<std::string> lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
};

// An access password in plain text, for tests of the handlers; records every text it was asked
// about.
class FakePasswordCheck : public PasswordCheck {
 public:
  explicit FakePasswordCheck(std::string password) : password_(std::move(password)) {}
  mutable std::vector<std::string> asked;
  // When set, every check fails with this reason, as a store that cannot be read does.
  std::string broken;
  Verdict check(std::string_view typed, std::string* why) const override {
    asked.emplace_back(typed);
    if (!broken.empty()) {
      if (why) *why = broken;
      return Verdict::kCannotCheck;
    }
    return typed == password_ ? Verdict::kRight : Verdict::kWrong;
  }

 private:
  std::string password_;
};

// A fresh temporary folder, removed at the end: the data folder of a running tool, whose own file
// store works in it.
class TempDataDir {
 public:
  TempDataDir();
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& dataDir() const { return dir_; }
  // The bytes of a file in the folder ("" when it does not exist).
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

// Files in a fresh temporary folder, removed at the end; writes can be made to fail.
class TempFileStore : public DiskFileStore {
 public:
  TempFileStore();
  ~TempFileStore() override;
  bool failWrites = false;

  // The bytes of a file in the folder ("" when it does not exist).
  std::string read(const std::string& name) const;
  // Puts a file with content in the folder, as another program would.
  void write(const std::string& name, std::string_view content) const;
  // True when the tool's file name ("C:\NAME") is a regular file in the folder.
  bool exists(const std::string& name) const;
  using DiskFileStore::exists;

 protected:
  Status writeRaw(std::ostream& out, std::string_view bytes) override;
};

}  // namespace vu1::test
