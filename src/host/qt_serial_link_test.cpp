/*
 * Tests how a failed open maps to a Status kind and message, and how QtSerialLink handles unmapped
 * numbers, a missing device and writing with no port open. No hardware is needed.
 */
#include "host/qt_serial_link.h"

#include <gtest/gtest.h>

namespace vu1::gui {
namespace {

TEST(OpenFailureTest, EachQtErrorBecomesAKindWithAReadableReason) {
  struct Case {
    const char* name;
    QSerialPort::SerialPortError error;
    bool accessDenied;
    Status::Kind kind;
    const char* says;
  };
  // PermissionError appears twice because only accessDenied separates kBusy from kNoPermission.
  // The last case checks that Qt's error text is passed through for kIo.
  const Case cases[] = {
      {"missing device", QSerialPort::DeviceNotFoundError, false, Status::Kind::kNotFound,
       "no such port"},
      {"locked by another program", QSerialPort::PermissionError, false, Status::Kind::kBusy,
       "in use by another program"},
      {"access denied", QSerialPort::PermissionError, true, Status::Kind::kNoPermission,
       "'dialout' group"},
      {"already open", QSerialPort::OpenError, false, Status::Kind::kBusy, "already open"},
      {"anything else", QSerialPort::UnsupportedOperationError, false, Status::Kind::kIo,
       "Not a tty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = host::OpenFailure(4, QStringLiteral("/dev/ttyUSB1"), c.error,
                                       QStringLiteral("Not a tty"), c.accessDenied);
    EXPECT_EQ(s.kind(), c.kind);
    EXPECT_NE(s.message().find("COM 4 (/dev/ttyUSB1): "), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
  }
}

TEST(QtSerialLinkTest, NumbersOutsideTheMapAndMissingDevicesAreNotFound) {
  host::PortMap map;
  // COM 2 names a path that cannot exist, so open() fails as not found and touches no real port.
  map.set(2, QStringLiteral("/nonexistent/vu1-tty"));
  host::QtSerialLink link(std::move(map));

  // COM 1 is not in the map, so the selection fails and the selected port stays 0.
  EXPECT_EQ(link.selectPort(1).kind(), Status::Kind::kNotFound);
  EXPECT_EQ(link.selectedPort(), 0);
  EXPECT_EQ(link.deviceName(1), "");
  EXPECT_EQ(link.deviceName(2), "/nonexistent/vu1-tty");

  ASSERT_TRUE(link.selectPort(2).ok());
  EXPECT_EQ(link.selectedPort(), 2);
  const Status open = link.open();
  EXPECT_EQ(open.kind(), Status::Kind::kNotFound) << open.message();
  EXPECT_FALSE(link.isOpen());
}

TEST(QtSerialLinkTest, WritingWithNoPortOpenFailsWithoutSending) {
  // No port is selected, so network_ is false and write() reaches the cable branch, which finds
  // nothing open.
  host::QtSerialLink link(host::PortMap::fromOptions({}, nullptr).value());
  const Status s = link.write("\x03@\x04");
  EXPECT_EQ(s.kind(), Status::Kind::kNotOpen);
  link.flush();  // harmless too
  link.close();
  EXPECT_FALSE(link.isOpen());
}

}  // namespace
}  // namespace vu1::gui
