// What the real-time push leaves behind for the life of its application context: the ring of
// quote events a receiver may still hold, the program's reference clock and the state the
// server's clock records keep. A new link starts on the state the last one left. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/core/packed_time.h"
#include "analysis/core/realtime_client.h"

namespace zenterm {

struct QuoteFeed {
  // The reference clock of the program, in UTC: the machine's at the start and at each new
  // link, then counted on by the server's clock records.
  PackedTime clock = 0;
  // A receiver may keep an event pointer until 2047 later events have been written.
  QuoteEvent ring[kQuoteEventRingSize] = {};
  int writeIndex = 0;
  // The tick count of the last clock record (0 before the first).
  std::uint32_t clockTick = 0;
  // Set after a clock record past 23:00; the next one before 01:00 starts the next day.
  bool midnight = false;
  // The latest reference clock a clock record gave (0 before the first). A new link starts
  // again from the machine's clock; until its first records come, files are stamped no earlier
  // than this.
  PackedTime serverClock = 0;
};

}  // namespace zenterm
