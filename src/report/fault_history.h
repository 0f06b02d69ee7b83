#pragma once

#include <array>
#include <vector>

#include "platform/clock.h"
#include "report/history.h"
#include "report/result_set.h"

namespace vu1 {

// An address counts as repeatedly faulty ("wiederholt fehlerhaft") when it had a fault in at
// least kRepeatedFaultMin of the folder's kRepeatedFaultWindow newest tests. One fault alone is
// often a lamp changed at that very visit; two of the last three say the repair did not hold or
// the fault comes back, while a fault cured long ago no longer flags the address. Three monthly
// function tests span a quarter of a year.
inline constexpr int kRepeatedFaultWindow = 3;
inline constexpr int kRepeatedFaultMin = 2;

// One address across the tests of the folder.
struct AddressFaultHistory {
  int testsWithFault = 0;  // entry files in which the address had a fault (IsFault)
  DateTime firstSeen;      // date of the oldest and the newest of them; meaningless at 0
  DateTime lastSeen;
  bool repeated = false;  // faulty in kRepeatedFaultMin of the kRepeatedFaultWindow newest tests
};

// The faults of every address followed across the entry files of one folder.
struct FaultHistory {
  int tests = 0;                                                        // entry files followed
  int repeated = 0;                                                     // addresses repeated
  std::array<AddressFaultHistory, kLastListedAddress + 1> byAddress{};  // index = address
};

// Follows the faults through the entry files among history (as ListHistory gives it, in any
// order; the result file of the external PC window is no test of the installation and is passed
// over). Tests of the same date and time count in the order of their names, as the list shows
// them.
FaultHistory FollowFaults(const std::vector<HistoryItem>& history);

}  // namespace vu1
