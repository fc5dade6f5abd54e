// TRendForm's cross-hair at a point or tick; its keys and mouse are TrendInput's.
#include "analysis/charts/trend_keys.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/charts/trend_form.h"
#include "analysis/controls/panel.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/shell_fonts.h"
#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

bool IsTradingWeekday(PackedTime date) {
  // Weekdays count from 0 for Sunday to 6 for Saturday.
  const int w = WeekdayOfDate(date);
  return w != 0 && w != 6;
}

namespace {
// One calendar day in a direction, then on past Saturday and Sunday; an invalid date stays put.
PackedTime StepTradingDay(PackedTime date, void (*step)(PackedTime*)) {
  PackedTime d = PackedDateOf(date);
  // The longest run needed is three steps, Friday to Monday or back; seven is just a bound. A step
  // that leaves the date unchanged ends the loop, so an invalid date comes back as it was.
  for (int n = 0; n < 7; ++n) {
    const PackedTime before = d;
    step(&d);
    if (d == before || IsTradingWeekday(d)) break;
  }
  return d;
}
}  // namespace

PackedTime PrevTradingDay(PackedTime date) { return StepTradingDay(date, PackedTimePrevDay); }
PackedTime NextTradingDay(PackedTime date) { return StepTradingDay(date, PackedTimeNextDay); }

PackedTime TradingDateOf(const TrendAttr& attr) {
  PackedTime date = PackedDateOf(attr.marketDate);
  // A week back at most: a group date the market never reaches does not walk the calendar away.
  for (int step = 0; step < 7; ++step) {
    // A group date of 0 accepts the first weekday found, so a Sunday goes back to Friday. With a
    // market date of Monday and a group date of the Friday before, Monday is refused and three
    // steps back reach the match.
    if (IsTradingWeekday(date) && (attr.groupDate == 0 || CompareDateOnly(date, attr.groupDate) == 0)) break;
    const PackedTime before = date;
    PackedTimePrevDay(&date);
    if (date == before) break;
  }
  return PackedDateOf(date);
}

float ZoomInSpacing(float spacing) {
  if (spacing >= 5) return spacing;
  if (spacing >= 1) return spacing + 1;
  // Capped at 1 so that the whole-pixel steps start from exactly 1: 0.3 becomes 0.6, then 1 rather
  // than 1.2, then 2.
  return std::min(spacing * 2, 1.0f);
}

float ZoomOutSpacing(float spacing, bool allVisible) {
  if (spacing > 1) return spacing - 1;
  // Tested only from 1 downwards; a wider spacing still shrinks with every tick in view. The
  // unchanged value tells ZoomTick that there is nothing to redraw.
  if (allVisible) return spacing;
  return spacing / 2;
}

int BrowseStep(int position, int count, bool forward) {
  if (count <= 0) return 0;
  // The count is added before the remainder because -1 % 5 is -1 in C++. From position 0 of 5,
  // going back gives 4. An empty list gives 0, which is no valid position in it.
  return forward ? (position + 1) % count : (position - 1 + count) % count;
}

int TimeLabelLeft(int x, int textWidth, int rightEdge) {
  // Keeps 4 pixels clear of the edge. A label 30 wide at x 470 with the edge at 500 would reach
  // 504, so it moves to 466 and ends at 496.
  return x + textWidth + 4 >= rightEdge ? rightEdge - textWidth - 4 : x;
}

namespace {

// Both ends are excluded in NearDivider: a divider at 200 is gripped from row 196 to row 204.
constexpr int kDividerReach = 5;


// Leading blanks of a fixed-width number go.
std::string TrimLeft(std::string text) { return std::string(plat::TrimLeft(text, " ")); }

}  // namespace

void TRendForm::FormKeyDown(std::uint16_t key, unsigned shift) { input_->KeyDown(key, shift); }

bool NearDivider(int y, int divider) { return y > divider - kDividerReach && y < divider + kDividerReach; }

bool TRendForm::TickShown() const { return (attributes.viewFlags & kTrendTickChart) != 0; }

plat::RECT TRendForm::CrossArea() const { return TickShown() ? TickChart.PlotRect() : Trend.PlotRect(); }

// ---- Cross-hair

void TRendForm::TrendCrossHairAt(int x, int y, const ChartPoint* point, bool history) {
  // The panel is updated before the plot area is tested, so it follows the point even when the
  // pointer is above or below the plot.
  if (WatchPanel()) WatchPanel()->setVisible(CrossVisible != 0);
  if (CrossVisible) FillWatchPage(x, point, nullptr, history);
  const TickData* first = Trend.Day(0);
  const plat::RECT area = Trend.PlotRect();
  if (first && y >= area.top && y <= area.bottom && x > area.left && x <= area.right) {
    std::string value;
    char text[64];
    // Rows above the volume pane read as prices, and so does every row when that pane has no top
    // of its own.
    if (y < first->VolumeRect.top || first->VolumeRect.top <= 0) {
      const TrendAttr a = Attr();
      const double divisor = first->PriceDivisor ? first->PriceDivisor : 1;
      char format[16];
      // Builds the format from the instrument's decimals: 2 gives "%6.2f". The clamp keeps the
      // precision to one digit, so the result fits the buffer.
      std::snprintf(format, sizeof format, "%%6.%df", std::clamp(first->Decimals, 0, 9));
      // Prices are whole numbers until divided: 12345 with a price unit of 1 and a divisor of 100
      // shows as 123.45. Rows that would read below zero show zero.
      std::snprintf(text, sizeof text, format, std::max(0, Trend.YToPrice(y)) * PriceUnit(a) / divisor);
      value = text;
    } else {
      int volume = Trend.YToVolume(y);
      const TrendAttr a = Attr();
      // These instruments show volume in hundreds, cut to a whole number: 12345 becomes 123.
      if (a.marketType == 1 || a.marketType == 4 || a.NoTickDetail()) volume = static_cast<int>(volume * 0.01);
      // A negative reading leaves the value label empty.
      if (volume >= 0) value = std::to_string(volume);
    }
    std::string time;
    if (point) {
      const TickData* day = Trend.Day(std::clamp(Trend.CursorDay, 0, Trend.DayCount() - 1));
      const PackedTime date = day ? day->TradeDate : 0;
      std::snprintf(text, sizeof text, "%02u/%02u %02d:%02d", PackedMonth(date), PackedDay(date), point->hour,
                    point->minute);
      time = text;
    }
    value = TrimLeft(value);
    const int axisTop = area.bottom;
    if (CrossVisible) {
      // With the cross-hair off the two labels still follow the pointer, without the lines.
      crossHair_.Move(x, y, value, time, Trend.Area.right, axisTop);
    } else {
      crossHair_.MoveLabels(x, y, value, time, Trend.Area.right, axisTop);
    }
  }
  const int divider = Trend.DividerY();
  // A drag in progress keeps the divider cursor even when the pointer has run ahead of the
  // divider's reach.
  if (!(Trend.DayCount() > 0 && NearDivider(y, divider)) && !Trend.IsDividerDrag()) {
    CursorKind = 0;
    return;
  }
  CursorKind = 1;
  if (!Trend.IsDividerDrag()) return;
  const int left = Trend.Area.left, right = Trend.Area.right;
  // With the cross-hair showing, the drag line is drawn only over the value and per cent columns
  // at the sides; without it the line crosses the full width.
  if (CrossVisible) {
    crossHair_.DrawDragLine(left, y, left + Trend.ValueWidth, y, left, LastDragY, left + Trend.ValueWidth, LastDragY);
    crossHair_.DrawDragLine(right - Trend.PercentWidth, y, right, y, right - Trend.PercentWidth, LastDragY, right, LastDragY);
  } else {
    crossHair_.DrawDragLine(left, y, right, y, left, LastDragY, right, LastDragY);
  }
  CrossDrawn = 1;
  // Stored after drawing, since DrawDragLine takes the previous row along with the new one.
  LastDragY = y;
}

void TRendForm::TickCrossHairAt(int x, int y, const TickRecord* tick, bool fromKey) {
  if (WatchPanel()) WatchPanel()->setVisible(CrossVisible != 0);
  if (CrossVisible) FillWatchPage(x, nullptr, tick, false);
  const plat::RECT area = TickChart.PlotRect();
  const TrendAttr a = Attr();
  if (y >= area.top && y <= area.bottom && x > area.left && x <= area.right) {
    std::string value;
    char text[64];
    // A negative DividerY makes the whole plot read as prices.
    if (y < TickChart.VolumeRect.top || TickChart.DividerY < 0) {
      const double divisor = TickChart.PriceDivisor ? TickChart.PriceDivisor : 1;
      // For a key step ValueAtY is told so through fromKey, and its result is not multiplied by
      // the price unit.
      const int unit = fromKey ? 1 : PriceUnit(a);
      char format[16];
      std::snprintf(format, sizeof format, "%%6.%df", std::clamp(TickChart.Decimals, 0, 9));
      std::snprintf(text, sizeof text, format, std::max(0, TickChart.ValueAtY(y, fromKey)) * unit / divisor);
      value = text;
    } else {
      const int volume = TickChart.VolumeAtY(y);
      if (volume >= 0) value = std::to_string(volume);
    }
    std::string time;
    if (tick) {
      // A copy is shifted, so the tick keeps its own time. The date is shifted with it: past
      // midnight the label shows the neighbouring day.
      PackedTime t = tick->time;
      ShiftToZoneTime(Shell().App().Settings().timeZones, a.stock.market, a.group, t);
      std::snprintf(text, sizeof text, "%02u/%02u %02u:%02u", PackedMonth(t), PackedDay(t), PackedHour(t),
                    PackedMinute(t));
      time = text;
    }
    value = TrimLeft(value);
    if (CrossVisible) {
      crossHair_.Move(x, y, value, time, TickChart.Area.right, area.bottom);
    } else {
      crossHair_.MoveLabels(x, y, value, time, TickChart.Area.right, area.bottom);
    }
  }
  if ((TickChart.DividerY > 0 && NearDivider(y, TickChart.DividerY)) || TickChart.DividerDrag) {
    CursorKind = 1;
    if (TickChart.DividerDrag) {
      crossHair_.DrawDragLine(TickChart.Area.left, y, TickChart.Area.right, y, TickChart.Area.left, LastDragY,
                   TickChart.Area.right, LastDragY);
      CrossDrawn = 1;
      LastDragY = y;
    }
  } else {
    CursorKind = 0;
  }
  const plat::RECT axis = TickChart.TimeAxisRect();
  // The same bounds as in TrendInput::MouseDown, so the panning cursor appears exactly where a
  // press starts a pan.
  const bool inAxis = x > axis.left && x < axis.right && y > axis.top && y < axis.bottom;
  if (!inAxis && !TickChart.Panning) return;
  CursorKind = 2;
  if (!TickChart.Panning || TickChart.Spacing <= 0) return;
  // Dragging left moves to later ticks: from DragX 300 to x 280 at spacing 4 is 5 ticks on. A move
  // shorter than one tick gives 0 and leaves DragX alone, so slow movements add up until a tick is
  // reached.
  const int shift = static_cast<int>((TickChart.DragX - x) / TickChart.Spacing);
  if (shift == 0) return;
  int first = TickChart.FirstIndex + shift;
  if (first < 0) first = 0;
  if (first >= TickChart.TickCount) first = TickChart.TickCount - 1;
  // With no ticks the upper limit above is -1; this brings the index back to 0.
  TickChart.FirstIndex = std::max(first, 0);
  // Set before the redraw, so the next move counts only the distance from here.
  TickChart.DragX = x;
  RedrawChart(false);
}

}  // namespace zenterm
