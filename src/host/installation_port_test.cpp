/*
 * Tests for installation ports through RunningTool and the functions that check and place them.
 * Choosing or saving an installation is checked against the resulting port map, against what is
 * stored in its info file, and against what happens when a remembered value is malformed.
 */
#include "host/installation_port.h"

#include <gtest/gtest.h>

#include <string>

#include "host/running_tool.h"
#include "support/fakes.h"

namespace vu1::host {
namespace {

// The system's map of this test: COM1 the USB adapter, COM2 the other port.
PortMap TwoSystemPorts() {
  // The lister gives the serial port first, yet the tests expect COM1 to be the USB adapter.
  return PortMap(
      [] {
        return std::vector<QString>{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
      },
      ShellSystem::kOther);
}

// An installation of the data folder that remembers port.
InstallationFolder Remembering(const std::filesystem::path& root, const std::string& name,
                               const std::string& port) {
  // OpenInstallation creates the installation in root; on failure the test records it, and the
  // helper returns an empty folder.
  std::string error;
  std::optional<InstallationFolder> made = OpenInstallation(root, name, &error);
  EXPECT_TRUE(made) << error;
  if (!made) return {};
  made->info.port = port;
  EXPECT_TRUE(SaveInstallationInfo(made->folder, made->info).ok());
  return *made;
}

// Turns Latin-1 literals into the pair list that PortMap::entries() is compared with.
std::vector<std::pair<int, QString>> Entries(
    std::initializer_list<std::pair<int, const char*>> entries) {
  std::vector<std::pair<int, QString>> out;
  for (const auto& [n, device] : entries) out.emplace_back(n, QString::fromLatin1(device));
  return out;
}

// Choosing Nord puts its rfc2217 line on COM2 in place of /dev/ttyS0 and leaves COM1 alone.
TEST(InstallationPortTest, ChoosingAnInstallationPutsItsPortIntoTheMapAndTheRootTakesItOut) {
  test::TempDataDir dir;
  test::FakeOperator op;
  test::RecordingLog log;
  RunningTool running(TwoSystemPorts(), dir.dataDir(), op, log);
  const InstallationFolder nord =
      Remembering(dir.dataDir(), "Nord", "COM2=rfc2217://10.20.30.40:4001");
  // The literal is split after the hex escapes so that the following "d" is not read as one more
  // hex digit of the escape.
  const InstallationFolder sued = Remembering(dir.dataDir(),
                                              "S\xC3\xBC"
                                              "d",
                                              "");
  const InstallationFolder west = Remembering(dir.dataDir(), "West", "COM2=tcp://10.20.30.40");
  std::string error;

  ASSERT_TRUE(running.chooseInstallation(nord, &error)) << error;
  EXPECT_EQ(running.link().portMap().entries(),
            Entries({{1, "/dev/ttyUSB0"}, {2, "rfc2217://10.20.30.40:4001"}}));
  EXPECT_EQ(running.link().deviceName(2), "rfc2217://10.20.30.40:4001");

  // An installation without a port, and the root, have the map the tool started with.
  ASSERT_TRUE(running.chooseInstallation(sued, &error)) << error;
  EXPECT_EQ(running.link().portMap().device(2), QStringLiteral("/dev/ttyS0"));
  // Nord is chosen again, so that returning to the root has a replaced COM2 to undo.
  ASSERT_TRUE(running.chooseInstallation(nord, &error)) << error;
  ASSERT_TRUE(running.chooseInstallation(std::nullopt, &error)) << error;
  EXPECT_EQ(running.link().portMap().device(2), QStringLiteral("/dev/ttyS0"));

  // A malformed port refuses the choice, and nothing changes.
  ASSERT_TRUE(running.chooseInstallation(nord, &error)) << error;
  // The value lacks ":PORT", so the choice fails with ParsePortValue's reason in the error.
  EXPECT_FALSE(running.chooseInstallation(west, &error));
  EXPECT_EQ(error,
            "the port \"COM2=tcp://10.20.30.40\" that installation \"West\" remembers is "
            "malformed: no TCP port: expected HOST:PORT, e.g. tcp://192.168.1.20:4001 (an IPv6 "
            "address in brackets: tcp://[fd00::20]:4001)");
  // After the refusal Nord is still the chosen installation, and its map stands.
  ASSERT_TRUE(running.installation());
  EXPECT_EQ(running.installation()->info.name, "Nord");
  EXPECT_EQ(running.link().portMap().device(2), QStringLiteral("rfc2217://10.20.30.40:4001"));
}

// What the window's dialog stores for a typed network port: only a network line that --port
// would take, on the number chosen.
TEST(InstallationPortTest, ANetworkPortIsCheckedAsThePortOptionChecksIt) {
  using P = PortProblem;
  // Each case gives COM n and a device. It expects either the exact stored value or a refusal,
  // together with the problem reported.
  const struct {
    int n;
    const char* device;
    const char* stored;  // nullptr: refused
    P problem;
  } cases[] = {
      {5, "tcp://10.20.30.40:4001", "COM5=tcp://10.20.30.40:4001", P::kNone},
      {255, "RFC2217://[fd00::20]:7001", "COM255=RFC2217://[fd00::20]:7001", P::kNone},
      {5, "tcp://10.20.30.40", nullptr, P::kNoTcpPort},
      {5, "tcp://10.20.30.40:70000", nullptr, P::kTcpPort},
      {5, "tcp://vu1 nord:4001", nullptr, P::kHostName},
      {5, "tcp://[10.1.1.1]:4001", nullptr, P::kIpv6Address},
      {5, "/dev/ttyUSB0", nullptr, P::kScheme},  // --port takes it, but it is no network line
      {5, "10.20.30.40:4001", nullptr, P::kScheme},
      {0, "tcp://10.20.30.40:4001", nullptr, P::kForm},
      {256, "tcp://10.20.30.40:4001", nullptr, P::kForm},
      {5, "tcp://h:1\nx", nullptr, P::kForm},
  };
  // SCOPED_TRACE names the number and device of a failing case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + c.device);
    // Preset to something other than kNone, so the check proves the function writes kNone for a
    // value that passes.
    P problem = P::kForm;
    const std::optional<std::string> stored =
        InstallationNetworkPort(c.n, QString::fromUtf8(c.device), &problem);
    EXPECT_EQ(problem, c.problem);
    if (c.stored) {
      EXPECT_EQ(stored, std::optional<std::string>(c.stored));
    } else {
      EXPECT_FALSE(stored);
    }
  }
}

// Empty map: 1. COM1 and COM2 taken: 3. On Windows with COM1, COM2 and COM4: 3, the gap. With COM3
// added: 4.
TEST(InstallationPortTest, ANewNetworkPortGoesOnTheFirstNumberWithoutAPort) {
  const auto listing = [](std::vector<QString> ports, ShellSystem system) {
    return PortMap([ports] { return ports; }, system);
  };
  EXPECT_EQ(FreePortNumber(listing({}, ShellSystem::kOther)), 1);
  EXPECT_EQ(FreePortNumber(TwoSystemPorts()), 3);
  // On Windows COMn is COMn: the gaps between the system's ports are free.
  EXPECT_EQ(FreePortNumber(
                listing({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM4")},
                        ShellSystem::kWindows)),
            3);
  PortMap replaced = TwoSystemPorts();
  replaced.replace(3, QStringLiteral("tcp://10.20.30.40:4001"));
  EXPECT_EQ(FreePortNumber(replaced), 4);
  QString error;
  // A map given with --port holds only COM2, so COM1 is free.
  EXPECT_EQ(FreePortNumber(*PortMap::fromOptions({QStringLiteral("COM2=/dev/pts/1")}, &error)), 1);
}

// Saving the chosen installation with another port changes the map as choosing it with that
// port would; a malformed one changes nothing.
TEST(InstallationPortTest, SavingTheChosenInstallationsPortChangesTheMapAsChoosingItWould) {
  test::TempDataDir dir;
  test::FakeOperator op;
  test::RecordingLog log;
  // The same two system ports as in the first test, so the maps below start from COM1 /dev/ttyUSB0
  // and COM2 /dev/ttyS0.
  RunningTool running(TwoSystemPorts(), dir.dataDir(), op, log);
  const InstallationFolder nord = Remembering(dir.dataDir(), "Nord", "");
  std::string error;
  ASSERT_TRUE(running.chooseInstallation(nord, &error)) << error;
  // Reads the installation's info back from disk, so the test sees what was saved rather than what
  // is held in memory.
  const auto fileOf = [&nord] {
    const std::optional<InstallationFolder> read =
        FindInstallation(nord.folder.parent_path(), "Nord");
    return read ? read->info.port : std::string("(not found)");
  };

  InstallationInfo info = running.installation()->info;
  info.port = "COM3=tcp://10.20.30.40:4001";
  ASSERT_TRUE(running.saveInstallationInfo(info).ok());
  EXPECT_EQ(fileOf(), "COM3=tcp://10.20.30.40:4001");
  EXPECT_EQ(running.link().portMap().entries(),
            Entries({{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}, {3, "tcp://10.20.30.40:4001"}}));

  info.port = "COM2=rfc2217://vu1.example:7001";
  ASSERT_TRUE(running.saveInstallationInfo(info).ok());
  // COM3 from the previous save is gone and COM2 is back at the system's device: each save applies
  // its port to the starting map, not to the last one.
  EXPECT_EQ(running.link().portMap().entries(),
            Entries({{1, "/dev/ttyUSB0"}, {2, "rfc2217://vu1.example:7001"}}));

  info.port = "COM2=tcp://10.20.30.40";
  const Status refused = running.saveInstallationInfo(info);
  // A malformed port is refused as kInvalid, and the file, the chosen installation and the link
  // keep the last good value.
  EXPECT_EQ(refused.kind(), Status::Kind::kInvalid);
  EXPECT_NE(refused.message().find("no TCP port"), std::string::npos) << refused.message();
  EXPECT_EQ(fileOf(), "COM2=rfc2217://vu1.example:7001");
  EXPECT_EQ(running.installation()->info.port, "COM2=rfc2217://vu1.example:7001");
  EXPECT_EQ(running.link().deviceName(2), "rfc2217://vu1.example:7001");

  // No port: the map the tool was started with, as for an installation that never had one.
  info.port.clear();
  ASSERT_TRUE(running.saveInstallationInfo(info).ok());
  EXPECT_EQ(fileOf(), "");
  EXPECT_EQ(running.link().portMap().entries(), Entries({{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}}));
}

}  // namespace
}  // namespace vu1::host
