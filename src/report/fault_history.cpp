/*
 * Sorts the test-book entries newest first, then walks them once per address to count faulty
 * tests, record first and last dates and count faults among the newest kRepeatedFaultWindow tests.
 * The repeated flags and their total come from those counts afterwards.
 */
#include "report/fault_history.h"

#include <algorithm>
#include <tuple>

namespace vu1 {

namespace {

// Orders by date down to the second, then by path, so entries of the same second keep a fixed
// order.
auto Key(const HistoryItem& item) {
  const DateTime& d = item.date;
  return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, item.path);
}

}  // namespace

FaultHistory FollowFaults(const std::vector<HistoryItem>& history) {
  std::vector<const HistoryItem*> tests;  // newest first
  for (const HistoryItem& item : history) {
    if (item.source == ResultSource::kTestBook) tests.push_back(&item);
  }
  std::sort(tests.begin(), tests.end(),
            [](const HistoryItem* a, const HistoryItem* b) { return Key(*a) > Key(*b); });

  FaultHistory h;
  h.tests = int(tests.size());
  std::array<int, kLastListedAddress + 1> recent{};  // faults among the newest tests
  for (size_t i = 0; i < tests.size(); ++i) {
    const HistoryItem& test = *tests[i];
    for (int a = 0; a <= kLastListedAddress; ++a) {
      if (!test.faults[size_t(a)]) continue;
      AddressFaultHistory& f = h.byAddress[size_t(a)];
      // Because the walk goes newest first, the first fault met sets lastSeen, and every fault
      // after it overwrites firstSeen, leaving the oldest date.
      if (f.testsWithFault++ == 0) f.lastSeen = test.date;
      f.firstSeen = test.date;
      // i counts tests, not faults: with a window of 3, only faults in sorted tests 0, 1 and 2
      // count toward repeated.
      if (i < size_t(kRepeatedFaultWindow)) ++recent[size_t(a)];
    }
  }
  for (int a = 0; a <= kLastListedAddress; ++a) {
    AddressFaultHistory& f = h.byAddress[size_t(a)];
    f.repeated = recent[size_t(a)] >= kRepeatedFaultMin;
    if (f.repeated) ++h.repeated;
  }
  return h;
}

}  // namespace vu1
