#pragma once

// What the benchmarks share: a log that keeps nothing, a port that takes every write, an operator
// that cancels every question, and the whole tool (real serial link, traffic record, shell, main
// window offscreen) on one device.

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
#include "host/qt_clock.h"
#include "host/qt_serial_link.h"
#include "host/shell.h"
#include "monitor/monitored_port.h"
#include "monitor/traffic_record.h"

namespace vu1::bench {

class NullLog : public Log {
 public:
  void line(std::string_view) override {}
};

// A port, always open, that takes every write and sends nothing.
class NullPort : public SerialPort {
 public:
  Status selectPort(int) override { return Status::Ok(); }
  int selectedPort() const override { return 1; }
  Status open() override { return Status::Ok(); }
  void close() override {}
  bool isOpen() const override { return true; }
  Status write(std::string_view) override { return Status::Ok(); }
  void discardInput() override {}
};

// An operator who cancels every message box and dialog.
class NoOperator : public Operator {
 public:
  int msgBox(const std::string&, int, const std::string&, const std::string&) override {
    return kAnswerCancel;
  }
  std::optional<OperatorPath> showSave(const FileDialogSpec&) override { return {}; }
  std::optional<OperatorPath> showOpen(const FileDialogSpec&) override { return {}; }
};

// The core alone, loaded, on a port that takes every write and its files in a temporary folder
// of its own (named after what is measured), which goes when it does.
struct CoreOnFiles {
  explicit CoreOnFiles(const std::string& name)
      : dir(std::filesystem::temp_directory_path() /
            ("vu1-bench-" + name + "-" + std::to_string(::getpid()))),
        files((std::filesystem::create_directories(dir), dir)) {
    Form_Load(tool);
  }
  ~CoreOnFiles() {
    Form_Unload(tool);
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  NullPort port;
  DiskFileStore files;
  SystemClock clock;
  NoOperator op;
  NullLog log;
  Tool tool{port, files, clock, op, log};
};

// The tool with COM1 on device and its files in dataDir, loaded, its port search off and COM1
// open, its window shown. Every byte over the line goes to a traffic record, as in vu1tool and
// vu1ctl, since that is part of what each received chunk costs them.
struct ToolOnDevice {
  ToolOnDevice(const QString& device, const std::filesystem::path& dataDir)
      : link(Com1(device)), files(dataDir), op(QString::fromStdString(dataDir.string())) {
    tool.traffic = &traffic;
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

  NullLog log;
  host::QtSerialLink link;
  DiskFileStore files;
  host::QtClock clock;
  gui::QtOperator op;
  TrafficRecord traffic{clock.monotonicMs()};
  MonitoredPort port{link, traffic, clock};
  Tool tool{port, files, clock, op, log};
  host::Shell shell{tool, &link};
  gui::MainWindow window{shell};
};

}  // namespace vu1::bench
