#pragma once

// The whole running tool (core, shell, main window) on the real serial link, for end-to-end
// tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QString>
#include <memory>
#include <string>

#include "app/tool.h"
#include "events/form1_events.h"
#include "gui/main_window.h"
#include "host/port_map.h"
#include "host/running_tool.h"
#include "sim/pty_simulator.h"
#include "support/fakes.h"

namespace vu1::gui::test {

// The running tool, wired as the programs wire it, whose COM1 is device (the far end a test
// drives), with its data folder a temporary one, a scripted operator and a recorded log, and its
// main window. Fixtures derive from it after the base that owns the far end, so that the device
// exists first.
class ToolOnLink {
 protected:
  explicit ToolOnLink(const QString& com1Device)
      : running(Com1(com1Device), folder.dataDir(), op, log) {}

  static host::PortMap Com1(const QString& device) {
    host::PortMap map;
    map.set(1, device);
    return map;
  }

  vu1::test::TempDataDir folder;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  host::RunningTool running;
  host::QtSerialLink& link = running.link();
  Tool& tool = running.tool();
  host::Shell& shell = running.shell();
  MainWindow window{shell};
};

// The simulated unit on a pseudo-terminal, started before the tool that opens it. Unpaced unless
// the options say otherwise.
struct WithUnit {
  explicit WithUnit(sim::SimOptions options = Unpaced()) : unit(StartUnit(std::move(options))) {}

  static sim::SimOptions Unpaced() {
    sim::SimOptions options;
    options.paced = false;
    return options;
  }
  static std::unique_ptr<sim::PtySimulator> StartUnit(sim::SimOptions options) {
    std::string error;
    auto unit = sim::PtySimulator::start(options, nullptr, &error);
    EXPECT_TRUE(unit) << error;
    return unit;
  }
  QString device() const { return unit ? QString::fromStdString(unit->devicePath()) : QString(); }

  std::unique_ptr<sim::PtySimulator> unit;
};

// Waits (at most 5 s) until bytes wait to be read at device, without reading them: what the unit
// sent has reached the line before the tool opens it.
inline bool BytesWaitAt(const QString& device) {
  const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  pollfd waiting{fd, POLLIN, 0};
  const bool ready = ::poll(&waiting, 1, 5000) == 1;
  ::close(fd);
  return ready;
}

}  // namespace vu1::gui::test
