#pragma once

#include <string>
#include <string_view>

#include "monitor/traffic_record.h"
#include "platform/serial_port.h"

namespace vu1 {

// The serial port with every byte written recorded in a traffic record: a decorator that hands
// every call on to the real port. The record must outlive it.
class MonitoredPort : public SerialPort {
 public:
  MonitoredPort(SerialPort& port, TrafficRecord& record) : port_(port), record_(record) {}

  Status selectPort(int n) override { return port_.selectPort(n); }
  int selectedPort() const override { return port_.selectedPort(); }
  Status open() override { return port_.open(); }
  void close() override { port_.close(); }
  bool isOpen() const override { return port_.isOpen(); }
  // Records the bytes only when the port took them.
  Status write(std::string_view bytes) override {
    Status s = port_.write(bytes);
    if (s.ok()) record_.record(Direction::kSent, bytes);
    return s;
  }
  void discardInput() override { port_.discardInput(); }
  std::string deviceName(int n) const override { return port_.deviceName(n); }
  int answerAllowanceMs() const override { return port_.answerAllowanceMs(); }

 private:
  SerialPort& port_;
  TrafficRecord& record_;
};

}  // namespace vu1
