#pragma once

// The whole tool (core, shell, main window) on the real serial link, for end-to-end tests.

#include <QString>

#include "app/tool.h"
#include "gui/main_window.h"
#include "gui/port_map.h"
#include "gui/qt_clock.h"
#include "gui/qt_serial_link.h"
#include "gui/shell.h"
#include "support/fakes.h"

namespace vu1::gui::test {

// A tool whose COM1 is device (the far end a test drives), with files in a temporary folder, a
// scripted operator and a recorded log. Fixtures derive from it after the base that owns the far
// end, so that the device exists first.
class ToolOnLink {
 protected:
  explicit ToolOnLink(const QString& com1Device) : link(Com1(com1Device)) {}

  static PortMap Com1(const QString& device) {
    PortMap map;
    map.set(1, device);
    return map;
  }

  QtSerialLink link;
  vu1::test::TempFileStore files;
  QtClock clock;
  vu1::test::FakeOperator op;
  vu1::test::RecordingLog log;
  Tool tool{link, files, clock, op, log};
  Shell shell{tool, &link};
  MainWindow window{shell};
};

}  // namespace vu1::gui::test
