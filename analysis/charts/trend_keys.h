// The trend view's keyboard, mouse and cross-hair rules that do not need a window: trading
// weekdays, the tick chart's zoom steps, paging through a browse list and where the cross-hair's
// time label goes. The keys and the mouse are TrendInput's (trend_input.h).
#pragma once

#include <cstdint>

#include "analysis/charts/trend_day.h"
#include "analysis/core/packed_time.h"

namespace zenterm {

// Saturday and Sunday are the only days without trading; holidays count as trading days.
bool IsTradingWeekday(PackedTime date);
// The weekday before (after) date, time bits cleared.
PackedTime PrevTradingDay(PackedTime date);
PackedTime NextTradingDay(PackedTime date);
// Today's trading date of the instrument: the market's date, stepped back past a weekend or to
// the day before while it is not the date of the instrument's group (a week back at most).
PackedTime TradingDateOf(const TrendAttr& attr);

// Tick spacing after a zoom in (Up): 1 pixel more from 1 on, doubling below 1, nothing from 5.
float ZoomInSpacing(float spacing);
// Tick spacing after a zoom out (Down): 1 pixel less above 1, else half unless every tick is
// already visible.
float ZoomOutSpacing(float spacing, bool allVisible);

// The browse-list position after PageDown (forward) or PageUp, wrapping in a list of count.
int BrowseStep(int position, int count, bool forward);

// A pointer row close enough to a divider to drag it.
bool NearDivider(int y, int divider);

// Left edge of the time label of text width at x, pushed left so that it ends before rightEdge.
int TimeLabelLeft(int x, int textWidth, int rightEdge);

// Size of the cross-hair's value and time label bitmaps.
inline constexpr int kLabelWidth = 80;
inline constexpr int kLabelHeight = 30;

}  // namespace zenterm
