#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "app/tool.h"
#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "support/advance_time.h"
#include "support/fakes.h"

namespace vu1::test {

// A loaded tool on fakes: port, files in a temporary folder, clock, operator and log.
class ToolFixture : public ::testing::Test {
 protected:
  ToolFixture() : tool(port, files, clock, op, log) { Form_Load(tool); }

  // Lets ms milliseconds pass, firing every timer that falls due, in order.
  void advance(int64_t ms) { AdvanceTime(tool, clock, ms); }
  // Keeps the start-up port search from running while a test lets time pass.
  void skipPortSearch() { tool.timers.setEnabled(TimerId::Timer6, false); }
  void receive(std::string_view bytes) { ReceiveChunk(tool, bytes); }
  // An open port COM n with nothing written yet.
  void openPort(int n = 1) {
    port.existing.insert(n);
    ASSERT_TRUE(port.selectPort(n).ok());
    ASSERT_TRUE(port.open().ok());
  }
  std::string& status() { return tool.form1.lblStatus; }
  // The latest report of job.
  const JobReport& job(Job j) const { return tool.jobs.latest(j); }

  FakeSerialPort port;
  TempFileStore files;
  FakeClock clock;
  FakeOperator op;
  RecordingLog log;
  Tool tool;
};

}  // namespace vu1::test
