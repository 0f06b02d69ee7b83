#include "host/installation_port.h"

#include <gtest/gtest.h>

#include <string>

#include "host/running_tool.h"
#include "support/fakes.h"

namespace vu1::host {
namespace {

// The system's map of this test: COM1 the USB adapter, COM2 the other port.
PortMap TwoSystemPorts() {
  return PortMap(
      [] {
        return std::vector<QString>{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
      },
      ShellSystem::kOther);
}

// An installation of the data folder that remembers port.
InstallationFolder Remembering(const std::filesystem::path& root, const std::string& name,
                               const std::string& port) {
  std::string error;
  std::optional<InstallationFolder> made = OpenInstallation(root, name, &error);
  EXPECT_TRUE(made) << error;
  if (!made) return {};
  made->info.port = port;
  EXPECT_TRUE(SaveInstallationInfo(made->folder, made->info).ok());
  return *made;
}

std::vector<std::pair<int, QString>> Entries(
    std::initializer_list<std::pair<int, const char*>> entries) {
  std::vector<std::pair<int, QString>> out;
  for (const auto& [n, device] : entries) out.emplace_back(n, QString::fromLatin1(device));
  return out;
}

TEST(InstallationPortTest, ChoosingAnInstallationPutsItsPortIntoTheMapAndTheRootTakesItOut) {
  test::TempDataDir dir;
  test::FakeOperator op;
  test::RecordingLog log;
  RunningTool running(TwoSystemPorts(), dir.dataDir(), op, log);
  const InstallationFolder nord =
      Remembering(dir.dataDir(), "Nord", "COM2=rfc2217://10.20.30.40:4001");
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
  ASSERT_TRUE(running.chooseInstallation(nord, &error)) << error;
  ASSERT_TRUE(running.chooseInstallation(std::nullopt, &error)) << error;
  EXPECT_EQ(running.link().portMap().device(2), QStringLiteral("/dev/ttyS0"));

  // A malformed port refuses the choice, and nothing changes.
  ASSERT_TRUE(running.chooseInstallation(nord, &error)) << error;
  EXPECT_FALSE(running.chooseInstallation(west, &error));
  EXPECT_EQ(error,
            "the port \"COM2=tcp://10.20.30.40\" that installation \"West\" remembers is "
            "malformed: no TCP port: expected HOST:PORT, e.g. tcp://192.168.1.20:4001 (an IPv6 "
            "address in brackets: tcp://[fd00::20]:4001)");
  ASSERT_TRUE(running.installation());
  EXPECT_EQ(running.installation()->info.name, "Nord");
  EXPECT_EQ(running.link().portMap().device(2), QStringLiteral("rfc2217://10.20.30.40:4001"));
}

}  // namespace
}  // namespace vu1::host
