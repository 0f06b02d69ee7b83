/*
 * Checks the port map from a single COMn=DEVICE value up to lookups. Every value is run through
 * both ParsePortOption and ParsePortValue, which must agree, and the test also checks the kind of
 * problem each reports. NaturalLess and OrderSerialPorts are tested as the numbering of listed
 * devices. PortMap is tested as an explicit map, over a lister that changes between lookups,
 * numbered as on Windows, and with an installation's port put in through UseInstallationPort.
 * Every lister is a lambda, so no serial device is needed.
 */
#include "host/port_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/installation_port.h"

namespace vu1::gui {
namespace {

TEST(PortOptionTest, ParsesWellFormedValuesAndRejectsTheRest) {
  struct Case {
    const char* value;
    // Accepted cases give the number and device that must come out.
    int number;  // 0: must be rejected
    const char* device;
  };
  const Case cases[] = {
      {"COM1=/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
      {"com12=/dev/pts/7", 12, "/dev/pts/7"},
      {"Com255=/dev/x=y", 255, "/dev/x=y"},  // only the first '=' separates
      {"COM3=", 0, ""},
      {"COM0=/dev/ttyS0", 0, ""},
      {"COM256=/dev/ttyS0", 0, ""},
      {"COM=/dev/ttyS0", 0, ""},
      {"CM3=/dev/ttyS0", 0, ""},
      {"3=/dev/ttyS0", 0, ""},
      {"COM3/dev/ttyS0", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QString error;
    const std::optional<host::PortOption> option =
        host::ParsePortOption(QString::fromUtf8(c.value), &error);
    host::PortProblem problem = host::PortProblem::kScheme;  // whatever the parser must overwrite
    EXPECT_EQ(host::ParsePortValue(QString::fromUtf8(c.value), nullptr, &problem).has_value(),
              c.number != 0);
    // ParseValue must write kForm on failure and kNone on success, replacing the kScheme put there
    // beforehand.
    EXPECT_EQ(problem, c.number == 0 ? host::PortProblem::kForm : host::PortProblem::kNone);
    if (c.number == 0) {
      EXPECT_FALSE(option);
      // The message names both the expected form and the value that was given.
      EXPECT_TRUE(error.contains(QStringLiteral("COMn=DEVICE"))) << error.toStdString();
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.value))) << error.toStdString();
    } else {
      ASSERT_TRUE(option);
      EXPECT_EQ(option->number, c.number);
      EXPECT_EQ(option->device.toStdString(), c.device);
    }
  }
}

TEST(PortOptionTest, NetworkLinesMustNameAHostAndATcpPort) {
  using P = host::PortProblem;
  struct Case {
    const char* value;
    // The problem stays kNone for an accepted line, and each refused line names its own kind.
    const char* why;  // nullptr: accepted
    P problem;
  };
  const Case cases[] = {
      {"COM5=tcp://192.168.1.20:4001", nullptr, P::kNone},
      {"COM5=RFC2217://vu1-server.example.com:7001", nullptr, P::kNone},
      {"COM5=tcp://[fd00::20]:1", nullptr, P::kNone},
      {"COM5=rfc2217://[::1]:65535", nullptr, P::kNone},
      {"COM5=tcp://host", "no TCP port: expected HOST:PORT", P::kNoTcpPort},
      {"COM5=tcp://[fd00::20]", "no TCP port: expected HOST:PORT", P::kNoTcpPort},
      {"COM5=tcp://host:0", "the TCP port \"0\" is not a number from 1 to 65535", P::kTcpPort},
      {"COM5=tcp://host:65536", "is not a number from 1 to 65535", P::kTcpPort},
      {"COM5=tcp://host:40x", "is not a number from 1 to 65535", P::kTcpPort},
      {"COM5=tcp://host:", "is not a number from 1 to 65535", P::kTcpPort},
      {"COM5=tcp://host:4001/", "is not a number from 1 to 65535", P::kTcpPort},
      {"COM5=tcp://:4001", "\"\" is no host name or IP address", P::kHostName},
      {"COM5=tcp://fd00::20:4001", "\"fd00::20\" is no host name or IP address", P::kHostName},
      {"COM5=tcp://a b:4001", "is no host name or IP address", P::kHostName},
      {"COM5=tcp://user@host:4001", "is no host name or IP address", P::kHostName},
      {"COM5=tcp://300.1.1.1:4001", "is no host name or IP address", P::kHostName},
      {"COM5=tcp://-host:4001", "is no host name or IP address", P::kHostName},
      {"COM5=tcp://[192.168.1.20]:4001", "\"[192.168.1.20]\" is no IPv6 address", P::kIpv6Address},
      {"COM5=tcp://[zz::1]:4001", "is no IPv6 address", P::kIpv6Address},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QString error;
    const std::optional<host::PortOption> option =
        host::ParsePortOption(QString::fromUtf8(c.value), &error);
    // Every value here has the COMn= form, so the parser must replace kForm with a network kind or
    // with kNone.
    P problem = P::kForm;
    EXPECT_EQ(host::ParsePortValue(QString::fromUtf8(c.value), nullptr, &problem).has_value(),
              !c.why);
    EXPECT_EQ(problem, c.problem);
    if (!c.why) {
      ASSERT_TRUE(option) << error.toStdString();
      // substr(5) drops "COM5=", so the device must be the line exactly as written, scheme
      // spelling included ("RFC2217" stays upper case).
      EXPECT_EQ(option->device.toStdString(), std::string(c.value).substr(5));
    } else {
      EXPECT_FALSE(option);
      // The prefix comes from ParsePortOption and quotes the whole value, so the reason follows on
      // the same line.
      EXPECT_TRUE(error.startsWith(QStringLiteral("--port \"%1\": ").arg(c.value)))
          << error.toStdString();
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
      EXPECT_FALSE(error.contains(u'\n'));
    }
  }
  // A device that is no network line is not parsed as one.
  P problem = P::kNone;
  // A path without a scheme reaches ParseNetworkAddress only when called directly; ParsePortValue
  // sends it nowhere, since it is no network device.
  EXPECT_FALSE(host::ParseNetworkAddress(QStringLiteral("/dev/ttyUSB0"), nullptr, &problem));
  EXPECT_EQ(problem, P::kScheme);
}

TEST(PortMapTest, GivenPortsAreExactlyTheNumbersThatExist) {
  QString error;
  // The values are given out of order; the result must still come out by number, because ports_ is
  // an ordered map.
  const std::optional<host::PortMap> map = host::PortMap::fromOptions(
      {QStringLiteral("COM3=/dev/pts/4"), QStringLiteral("COM1=/dev/ttyUSB1")}, &error);
  ASSERT_TRUE(map) << error.toStdString();
  EXPECT_TRUE(map->isExplicit());
  EXPECT_EQ(map->device(1), QStringLiteral("/dev/ttyUSB1"));
  EXPECT_EQ(map->device(3), QStringLiteral("/dev/pts/4"));
  // An explicit map knows only the given numbers, so 0, the gap at 2 and anything above are all
  // empty.
  for (int n : {0, 2, 4, 30}) EXPECT_TRUE(map->device(n).isEmpty()) << n;
  const std::vector<std::pair<int, QString>> expected = {{1, QStringLiteral("/dev/ttyUSB1")},
                                                         {3, QStringLiteral("/dev/pts/4")}};
  EXPECT_EQ(map->entries(), expected);
}

TEST(PortMapTest, RejectsANumberGivenTwiceAndAMalformedValue) {
  QString error;
  // The two spellings give the same number, so the second one is a duplicate.
  EXPECT_FALSE(host::PortMap::fromOptions(
      {QStringLiteral("COM2=/dev/a"), QStringLiteral("com2=/dev/b")}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("COM2 is given twice"))) << error.toStdString();
  EXPECT_FALSE(
      host::PortMap::fromOptions({QStringLiteral("COM2=/dev/a"), QStringLiteral("x")}, &error));
  // "x" fails the form, and the message quotes it, not the first value.
  EXPECT_TRUE(error.contains(QStringLiteral("\"x\""))) << error.toStdString();
}

TEST(PortOrderTest, UsbAdaptersFirstThenTheOthersEachInNaturalOrder) {
  const std::vector<QString> ordered = host::OrderSerialPorts({
      QStringLiteral("/dev/ttyS10"),
      QStringLiteral("/dev/ttyUSB10"),
      QStringLiteral("/dev/ttyS2"),
      QStringLiteral("/dev/ttyACM0"),
      QStringLiteral("/dev/ttyUSB2"),
      QStringLiteral("/dev/ttyAMA0"),
      QStringLiteral("/dev/ttyS0"),
      QStringLiteral("/dev/ttyUSB0"),
  });
  // Within each group the names compare character by character until digits: ttyACM0 precedes
  // ttyUSB0, since 'A' comes before 'U', and ttyAMA0 precedes ttyS0.
  const std::vector<QString> expected = {
      QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyUSB0"),
      QStringLiteral("/dev/ttyUSB2"), QStringLiteral("/dev/ttyUSB10"),
      QStringLiteral("/dev/ttyAMA0"), QStringLiteral("/dev/ttyS0"),
      QStringLiteral("/dev/ttyS2"),   QStringLiteral("/dev/ttyS10"),
  };
  EXPECT_EQ(ordered, expected);
}

TEST(PortOrderTest, NaturalOrderComparesDigitRunsByValue) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"ttyS2", "ttyS10", true},
      {"ttyS10", "ttyS2", false},
      {"ttyS9", "ttyS9", false},
      {"ttyS", "ttyS0", true},
      {"ttyS99999999999999999999", "ttyS100000000000000000000", true},  // beyond any int
      {"ttyACM0", "ttyS0", true},
      {"ttyUSB1a", "ttyUSB1b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::NaturalLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less)
        << c.a << " < " << c.b;
  }
}

TEST(PortMapTest, SystemMapReadsTheListAtEveryLookup) {
  std::vector<QString> present = {QStringLiteral("/dev/ttyS0")};
  int reads = 0;
  // The lister returns the current contents of present and counts its calls in reads.
  const host::PortMap map(
      [&] {
        ++reads;
        return present;
      },
      host::ShellSystem::kOther);
  EXPECT_FALSE(map.isExplicit());
  EXPECT_EQ(map.device(1), QStringLiteral("/dev/ttyS0"));
  EXPECT_TRUE(map.device(2).isEmpty());

  // An adapter plugged in after start takes COM1 and moves the built-in port on.
  present.push_back(QStringLiteral("/dev/ttyUSB0"));
  // The USB adapter sorts ahead of ttyS0, so it takes COM1 and ttyS0 moves to COM2.
  EXPECT_EQ(map.device(1), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(map.device(2), QStringLiteral("/dev/ttyS0"));
  // Each of the four device lookups calls the lister once; entries below is not counted.
  EXPECT_EQ(reads, 4);
  const std::vector<std::pair<int, QString>> expected = {{1, QStringLiteral("/dev/ttyUSB0")},
                                                         {2, QStringLiteral("/dev/ttyS0")}};
  EXPECT_EQ(map.entries(), expected);
}

// On Windows COM n is the port named "COMn", listed or not, and the list shows each port under
// its own number, whatever order the system lists them in.
TEST(PortMapTest, OnWindowsComNIsThePortNamedComN) {
  const host::PortMap map(
      [] {
        // The names arrive unordered, and "COMX" carries no number.
        return std::vector<QString>{"COM7", "COM3", "COMX"};
      },
      host::ShellSystem::kWindows);
  EXPECT_EQ(map.device(3), QStringLiteral("COM3"));
  // COM12 is not listed, but the name is built from the number.
  EXPECT_EQ(map.device(12), QStringLiteral("COM12"));
  // Numbers below 1 give nothing, even where names are built.
  EXPECT_TRUE(map.device(0).isEmpty());
  const std::vector<std::pair<int, QString>> expected = {{3, QStringLiteral("COM3")},
                                                         {7, QStringLiteral("COM7")}};
  // "COMX" parses to 0 and is left out, and sorting puts COM3 before COM7.
  EXPECT_EQ(map.entries(), expected);
}

TEST(PortMapTest, AnInstallationsPortReplacesOneNumberOfTheSystemsMap) {
  const auto system = [] {
    return host::PortMap(
        [] {
          return std::vector<QString>{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
        },
        host::ShellSystem::kOther);
  };
  const auto use = [](const std::string& port, host::PortMap* map, QString* error) {
    InstallationInfo info{"Klinik Nord", {}, {}};
    info.port = port;
    return host::UseInstallationPort(info, map, error);
  };
  QString error;
  host::PortMap map = system();
  // The test expects the map to stay system-built after this, with only COM2 parked.
  ASSERT_TRUE(use("COM2=tcp://10.1.2.3:4001", &map, &error)) << error.toStdString();
  EXPECT_FALSE(map.isExplicit());
  const std::vector<std::pair<int, QString>> replaced = {
      {1, QStringLiteral("/dev/ttyUSB0")}, {2, QStringLiteral("tcp://10.1.2.3:4001")}};
  // The sorted list puts ttyUSB0 at COM1 and ttyS0 at COM2. The network line takes COM2, so ttyS0
  // disappears from the entries.
  EXPECT_EQ(map.entries(), replaced);
  ASSERT_TRUE(use("COM5=rfc2217://vu1.example:7001", &map, &error));
  EXPECT_EQ(map.device(5), QStringLiteral("rfc2217://vu1.example:7001"));
  // The three entries are COM1 (ttyUSB0), COM2 (tcp) and COM5 (rfc2217).
  EXPECT_EQ(map.entries().size(), 3u);
  // A map set by hand afterwards keeps what the installation put in, and only that.
  map.set(3, QStringLiteral("/dev/pts/3"));
  // set moves COM2 and COM5 into the explicit map and adds COM3, which makes three entries. The
  // system's COM1 is gone, so device(1) is empty.
  EXPECT_EQ(map.entries().size(), 3u);
  EXPECT_TRUE(map.device(1).isEmpty());

  host::PortMap none = system();
  // An installation without a port is accepted and changes nothing, so COM2 is still ttyS0.
  EXPECT_TRUE(use("", &none, &error));
  EXPECT_EQ(none.device(2), QStringLiteral("/dev/ttyS0"));

  host::PortMap given =
      host::PortMap::fromOptions({QStringLiteral("COM2=/dev/pts/1")}, &error).value();
  // The call succeeds on an explicit map, but the number given by --port is expected to keep its
  // device.
  EXPECT_TRUE(use("COM2=tcp://10.1.2.3:4001", &given, &error));
  EXPECT_EQ(given.device(2), QStringLiteral("/dev/pts/1")) << "the operator's --port wins";

  host::PortMap bad = system();
  // The line has no TCP port, so the call fails. The message names the value and the installation,
  // and then gives the parser's reason.
  EXPECT_FALSE(use("COM2=tcp://10.1.2.3", &bad, &error));
  EXPECT_TRUE(
      error.startsWith(QStringLiteral("the port \"COM2=tcp://10.1.2.3\" that installation \"Klinik "
                                      "Nord\" remembers is malformed: ")))
      << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("no TCP port: expected HOST:PORT")))
      << error.toStdString();
  // A refused value leaves the map as it was.
  EXPECT_EQ(bad.device(2), QStringLiteral("/dev/ttyS0"));
}

}  // namespace
}  // namespace vu1::gui
