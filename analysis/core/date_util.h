// Calendar tests on packed date-times, the wrap-safe tick interval and the axis label step.
#pragma once

#include <cstdint>

#include "analysis/core/packed_time.h"

namespace zenterm {

// 0 Sunday .. 6 Saturday (Zeller's congruence).
int WeekdayOfDate(PackedTime t);
// The same time on the next calendar day. A month outside 1-12 is returned unchanged.
PackedTime NextDay(PackedTime t);
// The Saturday that ends t's Sunday-to-Saturday week (t itself on a Saturday).
PackedTime WeekEndOf(PackedTime t);

bool SameDay(PackedTime a, PackedTime b);
bool SameMonth(PackedTime a, PackedTime b);
bool SameQuarter(PackedTime a, PackedTime b);
bool SameWeek(PackedTime a, PackedTime b);

// 1, 0 or -1 as a's date is later than, the same as or earlier than b's.
int CompareDateOnly(PackedTime a, PackedTime b);
int CompareUInt(std::uint32_t a, std::uint32_t b);

// now - then >= interval in unsigned 32-bit arithmetic: right across the tick counter's wrap.
bool IsTickElapsed(std::uint32_t then, std::uint32_t now, std::uint32_t interval);

// Label step of a price axis: from y / x, scaled by powers of ten into 0.5 to 5 units;
// the unit itself when the arguments are out of range.
double CalcScaleStep(float x, float y, float unit);

}  // namespace zenterm
