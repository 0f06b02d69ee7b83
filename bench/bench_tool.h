#pragma once

// What the benchmarks share: the core alone on the doubles that keep nothing (tests/support), and
// the whole tool (real serial link, shell, main window offscreen) on one device.

#include <unistd.h>

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/tool.h"
#include "events/form1_events.h"
#include "gui/main_window.h"
#include "gui/qt_operator.h"
#include "host/port_map.h"
#include "host/running_tool.h"
#include "support/null_fakes.h"

namespace vu1::bench {

// The core alone, loaded, with COM1 open on a port that takes every write, an operator who
// cancels every question, and its files in a temporary folder of its own (named after what is
// measured), which goes when it does.
struct CoreOnFiles {
  explicit CoreOnFiles(const std::string& name)
      : dir(std::filesystem::temp_directory_path() /
            ("vu1-bench-" + name + "-" + std::to_string(::getpid()))),
        files((std::filesystem::create_directories(dir), dir)) {
    Form_Load(tool);
    if (port.selectPort(1).ok()) port.open();
  }
  ~CoreOnFiles() {
    Form_Unload(tool);
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  test::CountingPort port;
  DiskFileStore files;
  SystemClock clock;
  test::NullOperator op;
  test::NullLog log;
  Tool tool{port, files, clock, op, log};
};

// The running tool, wired as the programs wire it, with COM1 on device and its files in dataDir
// (which must exist), loaded, its port search off and COM1 open, its window shown.
struct ToolOnDevice {
  ToolOnDevice(const QString& device, const std::filesystem::path& dataDir)
      : op(QString::fromStdString(dataDir.string())), running(Com1(device), dataDir, op, log) {
    window.show();
    shell.deliver([](Tool& t) {
      Form_Load(t);
      t.timers.setEnabled(TimerId::Timer6, false);
      if (t.port.selectPort(1).ok()) t.port.open();
    });
  }

  static host::PortMap Com1(const QString& device) {
    host::PortMap map;
    map.set(1, device);
    return map;
  }

  test::NullLog log;
  gui::QtOperator op;
  host::RunningTool running;
  host::QtSerialLink& link = running.link();
  Tool& tool = running.tool();
  host::Shell& shell = running.shell();
  gui::MainWindow window{shell};
};

}  // namespace vu1::bench
