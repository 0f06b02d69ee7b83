/*
 * Tests the pacer's byte times and its schedule. Offsets are exact for small and very large
 * indexes, late asks still get the anchored due time, and an ask more than kSlack late restarts
 * the schedule at that moment.
 */
#include "sim/line_pacer.h"

#include <gtest/gtest.h>

namespace vu1::sim {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using TimePoint = LinePacer::Clock::time_point;

TEST(SimLinePacer, ByteTimesAreExactAtAnyDistance) {
  EXPECT_EQ(LinePacer::offset(0), nanoseconds(0));
  // 1/960 s is about 1041666.67 ns. Each offset truncates its own remainder rather than adding up
  // earlier ones, so byte 3 is exactly 3125000 ns.
  EXPECT_EQ(LinePacer::offset(1), nanoseconds(1'041'666));
  EXPECT_EQ(LinePacer::offset(3), nanoseconds(3'125'000));
  EXPECT_EQ(LinePacer::offset(960), seconds(1));
  EXPECT_EQ(LinePacer::offset(961), seconds(1) + nanoseconds(1'041'666));
  // About ten years of bytes at 960 a second; multiplying this index by a billion nanoseconds in
  // one step would overflow 64 bits.
  const std::uint64_t bytesInTenYears = 960ull * 3600 * 24 * 3653;
  EXPECT_EQ(LinePacer::offset(bytesInTenYears), seconds(3600ll * 24 * 3653));
}

TEST(SimLinePacer, LateWakeUpsDoNotDelayTheSchedule) {
  LinePacer pacer;
  const TimePoint start{seconds(100)};
  EXPECT_EQ(pacer.nextDue(start), start) << "the first byte goes at once";
  pacer.sent();
  // Each byte is asked for 300 us after its due time, as a sleepy thread would; the schedule stays
  // anchored at the start instead of adding up the lateness.
  for (std::uint64_t i = 1; i < 9600; ++i) {
    const TimePoint due = pacer.nextDue(start + LinePacer::offset(i) + microseconds(300));
    ASSERT_EQ(due, start + LinePacer::offset(i)) << "byte " << i;
    pacer.sent();
  }
  // At ten seconds the 9600th byte falls due exactly, so asking on time returns that same time.
  EXPECT_EQ(pacer.nextDue(start + seconds(10)), start + seconds(10));
  EXPECT_EQ(pacer.nextDue(start), start + seconds(10)) << "asked early: wait for the due time";
}

TEST(SimLinePacer, IdleLineStartsANewSchedule) {
  LinePacer pacer;
  const TimePoint start{seconds(5)};
  pacer.nextDue(start);
  pacer.sent();
  // Exactly kSlack late still belongs to the schedule; one microsecond more starts a new one.
  const TimePoint withinSlack = start + LinePacer::offset(1) + LinePacer::kSlack;
  EXPECT_EQ(pacer.nextDue(withinSlack), start + LinePacer::offset(1));
  const TimePoint later = withinSlack + microseconds(1);
  EXPECT_EQ(pacer.nextDue(later), later);
  pacer.sent();
  // After the restart, byte 1 falls one byte time after the new start.
  EXPECT_EQ(pacer.nextDue(later), later + LinePacer::offset(1));
}

}  // namespace
}  // namespace vu1::sim
