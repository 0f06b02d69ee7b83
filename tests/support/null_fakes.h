#pragma once

// Doubles that keep nothing of what passes through them, for the benchmarks and the fuzz targets:
// their runs pass millions of lines, writes and boxes, which the recording fakes of fakes.h would
// keep until memory runs out (and a memory benchmark would measure them).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/operator.h"
#include "platform/serial_port.h"

namespace vu1::test {

// A log that forgets every line.
class NullLog : public Log {
 public:
  void line(std::string_view) override {}
};

// A serial port with one port, COM1, that forgets what is written and only counts it. Nothing
// waits in it: whoever drives the tool hands over every received byte itself.
class CountingPort : public SerialPort {
 public:
  Status selectPort(int n) override;
  int selectedPort() const override { return selected_; }
  Status open() override;
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  Status write(std::string_view bytes) override;
  void discardInput() override {}

  // Back to no port selected, closed, nothing written.
  void reset() { *this = CountingPort(); }
  uint64_t bytesWritten() const { return written_; }

 private:
  int selected_ = 0;
  bool open_ = false;
  uint64_t written_ = 0;
};

// An operator who gives every message box the same answer and cancels every file dialog,
// remembering nothing.
class NullOperator : public Operator {
 public:
  explicit NullOperator(int answer = kAnswerCancel) : answer_(answer) {}

  int msgBox(const std::string&, int, const std::string&, const std::string&) override {
    if (whileOpen) whileOpen();
    return answer_;
  }
  std::optional<OperatorPath> showSave(const FileDialogSpec&) override { return {}; }
  std::optional<OperatorPath> showOpen(const FileDialogSpec&) override { return {}; }

  // Runs inside every message box, while it stands open (input arriving meanwhile); may be empty.
  std::function<void()> whileOpen;

 private:
  int answer_;
};

}  // namespace vu1::test
