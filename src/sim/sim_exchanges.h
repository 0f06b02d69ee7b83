#pragma once

#include <span>

#include "sim/sim_unit.h"

namespace vu1::sim {

// The unit's table of exchanges, one small handler per exchange, looked up by lead byte:
//   06            search probe (also the tool's "Command1"): answered 07
//   03 '@' 04     connect request: answered 09, or 01 when playing a TQ-2
//   03 '&' 04     disconnect           03 '!' 04     lighting on
//   03 A7 04      lighting off         03 '$' 04     factory settings
//   03 25 hh mm ss DD MM YY WD 25 04   clock, recognised by its fixed length of eleven bytes
//   "CE" "GS" "GR" "SC"                the external PC commands (sim_extpc.h)
// A framed command whose closing bytes are wrong at its fixed length is broken (SimUnit
// resynchronises); a clock frame that is well closed but holds an impossible date, time or weekday
// is consumed and logged as malformed.
//   07            location text request: every text as 05 text CR, then 06 03
//   01 (30 characters 02) x 999, 05   location text upload: 08 after each record
//   12            test book request: answered hi lo 0D, the number of the entry offered
//   13 hi lo      test book selection: answered the entry and FF (sim_testbook.h)
std::span<const Exchange> unitExchanges();

}  // namespace vu1::sim
