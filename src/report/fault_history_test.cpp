// Faults followed across the entry files of a folder: counts, first and last seen, and which
// addresses are repeatedly faulty.

#include "report/fault_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vu1::test {
namespace {

// An entry file of day (of January 2013) with faults at the given addresses.
HistoryItem Entry(int day, std::vector<int> faulty, int hour = 6) {
  HistoryItem item;
  item.date = DateTime{2013, 1, day, hour, 30, 0, 0};
  item.path = "C:\\VU1_Buch_2013.01." + std::to_string(100 + day).substr(1) + "_" +
              std::to_string(100 + hour).substr(1) + ".30.txt";
  for (int a : faulty) item.faults[size_t(a)] = true;
  return item;
}

TEST(FollowFaultsTest, CountsFirstLastAndRepeatedPerAddress) {
  // What one address shows after the tests; days 0 mean never seen.
  struct Expect {
    int address, tests, firstDay, lastDay;
    bool repeated;
  };
  const struct Case {
    const char* name;
    std::vector<HistoryItem> history;  // in the order the listing might give them
    int repeatedCount;
    std::vector<Expect> expect;
  } cases[] = {
      {"no tests", {}, 0, {{5, 0, 0, 0, false}}},
      {"one fault is not repeated", {Entry(3, {5})}, 0, {{5, 1, 3, 3, false}, {6, 0, 0, 0, false}}},
      {"twice in the newest three",
       {Entry(1, {}), Entry(2, {5, 999}), Entry(3, {}), Entry(4, {5})},
       1,
       {{5, 2, 2, 4, true}, {999, 1, 2, 2, false}}},
      {"twice but the older one beyond the newest three",
       {Entry(1, {7}), Entry(2, {}), Entry(3, {}), Entry(4, {7})},
       0,
       {{7, 2, 1, 4, false}}},
      {"any order of the listing",
       {Entry(4, {1}), Entry(1, {1, 2}), Entry(3, {1, 2}), Entry(2, {2})},
       2,
       {{1, 3, 1, 4, true}, {2, 3, 1, 3, true}}},
      {"same minute ordered by name, only the newest three count",
       {Entry(9, {8}, 6), Entry(9, {8}, 7), Entry(9, {}, 8), Entry(9, {}, 9)},
       0,
       {{8, 2, 9, 9, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaultHistory h = FollowFaults(c.history);
    EXPECT_EQ(h.tests, int(c.history.size()));
    EXPECT_EQ(h.repeated, c.repeatedCount);
    for (const Expect& e : c.expect) {
      SCOPED_TRACE(e.address);
      const AddressFaultHistory& f = h.byAddress[size_t(e.address)];
      EXPECT_EQ(f.testsWithFault, e.tests);
      EXPECT_EQ(f.repeated, e.repeated);
      if (e.tests > 0) {
        EXPECT_EQ(f.firstSeen.day, e.firstDay);
        EXPECT_EQ(f.lastSeen.day, e.lastDay);
      }
    }
  }
}

TEST(FollowFaultsTest, ResultFileOfTheExternalPcIsNoTest) {
  HistoryItem result = Entry(20, {6});
  result.source = ResultSource::kExtPc;
  result.path = "C:\\VU1_Result.txt";
  // The result file is the newest: were it a test, it would push day 1 out of the newest three.
  const FaultHistory h = FollowFaults({result, Entry(1, {5}), Entry(2, {}), Entry(3, {5})});
  EXPECT_EQ(h.tests, 3);
  EXPECT_EQ(h.byAddress[6].testsWithFault, 0);
  EXPECT_EQ(h.byAddress[5].testsWithFault, 2);
  EXPECT_EQ(h.byAddress[5].lastSeen.day, 3);
  EXPECT_TRUE(h.byAddress[5].repeated);
}

}  // namespace
}  // namespace vu1::test
