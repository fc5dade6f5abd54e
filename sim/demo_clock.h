// The demo's clock. A demo started at night or at a weekend should not sit
// quiet until the markets open, so the demo's clock passes over the time in
// which no group of any market trades: at the first step out of trading time
// it moves on to the next minute in which one does. The protocol tells the
// client only the time of day; it counts its date on by itself when a clock
// record after 23:00 is followed by one before 01:00. So the clock never goes
// back, and on its way over each UTC midnight it stops at 23:59 and at 00:00,
// one step each, for the client's date to follow.
#pragma once

#include <vector>

#include "sim/market_model.h"

namespace sim {

// Some group of some market is in one of its sessions on a trading day at UTC time utc.
bool InTradingTime(const ModelData& d, const CivilTime& utc);

// The clock times to step through from utc to the next minute in trading time:
// 23:59 and 00:00 across each UTC midnight, then that minute. Empty when utc
// is in trading time or none comes within eight days.
std::vector<CivilTime> StepsToTradingTime(const ModelData& d, const CivilTime& utc);

// The clock records (minutes after midnight) a login gets when the server's
// clock is at utc and the client took its date from its machine's clock at
// client_utc: 23:58, 23:59 and 00:00 for each midnight the demo clock has passed
// beyond the machine's date, then the time itself, so that a client started,
// or connected anew, after the demo clock ran ahead counts its way to the
// server's date.
std::vector<int> LoginClockMinutes(const CivilTime& utc, const CivilTime& client_utc);

}  // namespace sim
