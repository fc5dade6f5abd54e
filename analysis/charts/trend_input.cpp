/*
 * Turns the view's key presses and mouse events into changes of the shared TrendInputState and
 * into calls on the host, which does the drawing. Nearly every handler splits on whether the tick
 * chart or the trend is shown. A key that moves the pointer sets skipMouseMove, draws the
 * cross-hair itself, and leaves MouseMove to swallow the one move that follows. Divider drags and
 * panning start in MouseDown, show their effect through the host's cross-hair calls while the
 * pointer moves, and end in MouseUp.
 */
#include "analysis/charts/trend_input.h"

#include <algorithm>

#include "analysis/charts/multi_day_trend.h"
#include "analysis/charts/tick_series.h"
#include "analysis/charts/trend_cross_hair.h"
#include "analysis/charts/trend_form.h"
#include "analysis/charts/trend_history_days.h"
#include "analysis/charts/trend_keys.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_services.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {
// While either of these pages is up, mouse moves, double clicks and the handled keys other than
// Esc do nothing.
constexpr std::uint32_t kListFlags = kTrendDetailPage | kTrendDistributionPage;
}  // namespace

bool TrendInput::TickShown() const { return (s_.attributes.viewFlags & kTrendTickChart) != 0; }

plat::POINT TrendInput::CursorInClient() const {
  plat::POINT p{};
  plat::GetCursorPos(p);
  plat::ScreenToClient(host_.Window(), p);
  return p;
}

void TrendInput::SetCursorToClient(int x, int y) {
  plat::POINT p{x, y};
  plat::ClientToScreen(host_.Window(), p);
  plat::SetCursorPos(p.x, p.y);
}

void TrendInput::KeyDown(std::uint16_t key, unsigned shift) {
  const std::uint32_t flags = s_.attributes.viewFlags & ~kTrendTickAfterInit;
  const bool list = (flags & kListFlags) != 0;
  const bool scroll = host_.InfoListScrolling();
  const bool tick = (flags & kTrendTickChart) != 0;
  switch (key) {
    case plat::VK_RETURN:
      if (list) break;
      // With this property set Enter toggles the cross-hair; without it Enter belongs to the
      // information panel.
      if (s_.attributes.property & kPropNoEnterCycle) {
        s_.crossVisible ? CrossHairOff() : CrossHairOnAtCursor();
      } else {
        host_.CycleInfoPanel();
      }
      break;
    case plat::VK_ESCAPE:
      EscapeKey();
      break;
    case plat::VK_PRIOR:
    case plat::VK_NEXT:
      if (!scroll && !list) StepInstrument(key == plat::VK_NEXT);
      break;
    case plat::VK_END:
    case plat::VK_HOME:
      if (!scroll && !list) CrossHairToEnd(key == plat::VK_END);
      break;
    case plat::VK_LEFT:
    case plat::VK_RIGHT: {
      if (list) break;
      const bool right = key == plat::VK_RIGHT;
      if (!tick) {
        StepTrendPoint(right);
      } else if (shift & kCtrlKey) {
        // Ctrl is tested before Shift, so both together page a whole window. With 101 visible
        // ticks Ctrl moves by 101 and Shift by 50.
        host_.PageTicks(right ? s_.tick.VisibleCount : -s_.tick.VisibleCount);
      } else if (shift & kShiftKey) {
        host_.PageTicks(right ? s_.tick.VisibleCount / 2 : -(s_.tick.VisibleCount / 2));
      } else {
        StepTick(right);
      }
      break;
    }
    case plat::VK_UP:
    case plat::VK_DOWN:
      // Unlike the paging keys, Up and Down are given up to a scrolling list only while the panel
      // is shown.
      if ((scroll && host_.InfoPanelShown()) || list) break;
      if (tick) {
        ZoomTick(key == plat::VK_UP);
      } else {
        StepHistoryDay(key == plat::VK_DOWN);
      }
      break;
    default:
      break;
  }
}

void TrendInput::KeyUp(std::uint16_t key) {
  if (key != plat::VK_PRIOR && key != plat::VK_NEXT) return;
  // One subscription after a burst of instrument changes.
  ShellContext& shell = host_.InputShell();
  // StepInstrument raises this flag on each step of a held key; the release lowers it and posts
  // the single WM_SUBSCRIBE.
  shell.input.paging = 0;
  if (PageFrame* frame = shell.pageFrame) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
}

void TrendInput::EscapeKey() {
  // Esc undoes one layer per press: first the list pages, then the cross-hair, and only then does
  // it leave the view.
  const std::uint32_t flags = s_.attributes.viewFlags;
  if (flags & kListFlags) {
    if (flags & kTrendTickChart) {
      s_.attributes.viewFlags &= ~(1u | kListFlags);
      s_.tick.FirstIndex = -1;
    } else {
      s_.attributes.viewFlags &= ~(1u | kListFlags | kTrendTickChart);
    }
    host_.LeaveListPages();
    return;
  }
  if (s_.crossVisible) {
    CrossHairOff();
    return;
  }
  host_.GoBack();
}

void TrendInput::CrossHairOff() {
  // Erase is told whether the cross-hair was showing, so it has to run before crossVisible is
  // cleared.
  s_.crossHair.Erase(s_.crossVisible != 0);
  host_.HideWatchPage();
  s_.crossVisible = 0;
}

void TrendInput::CrossHairOnAtCursor() {
  const plat::POINT p = CursorInClient();
  s_.skipMouseMove = 1;
  s_.crossVisible = 1;
  // Zeroed whenever the cross-hair goes from hidden to shown, so no position from its earlier
  // showing is carried over.
  s_.lastCrossX = s_.lastCrossY = 0;
  s_.keyCrossX = p.x;
  s_.keyCrossY = p.y;
  if (TickShown()) {
    host_.CrossHairAtTick(p.x, p.y, s_.tick.PointAtX(p.x), false);
  } else {
    std::uint8_t history = 0;
    const ChartPoint* point = s_.trend.PointAtX(p.x, history);
    host_.CrossHairAtPoint(p.x, p.y, point, history != 0);
  }
}

void TrendInput::StepInstrument(bool forward) {
  const STKPTR current = s_.attributes.stock.Get();
  STKPTR next = current;
  // -1 is no tick's index: the window start of the old instrument must not be applied to the next
  // one's ticks.
  s_.tick.FirstIndex = -1;
  host_.InputShell().input.paging = 1;
  // The opener's list has first say, then the current block, then the market's own order. fromList
  // tells the host which kind of step it was.
  const bool fromList = host_.StepBrowseList(forward, next);
  if (!fromList) {
    const auto block = static_cast<std::uint16_t>(s_.attributes.currentBlock);
    const ShellContext& shell = host_.InputShell();
    next = forward ? NextStockInBlock(shell, block, current) : PrevStockInBlock(shell, block, current);
    // The block handed back the instrument it was given, so it offers no step. The market's order
    // is tried instead; when GetMarket returns null, next stays the current instrument.
    if (next.market == current.market && next.index == current.index) {
      if (const TMarketData* store = host_.InputShell().App().Markets().GetMarket(current.market)) {
        next = forward ? GetNextStock(current, *store) : GetPrevStock(current, *store);
      }
    }
  }
  host_.ShowInstrument(next, fromList);
}

void TrendInput::StepTrendPoint(bool forward) {
  const TickData* first = s_.trend.Day(0);
  if (!first) return;
  plat::POINT p = CursorInClient();
  const int top = first->PriceRect.top + 2 * s_.trend.TitleHeight;
  const int bottom = first->PriceRect.bottom;
  // A pointer outside the price rows is brought to their middle, so the horizontal line lands in
  // the price pane. With top 40 and bottom 300 the row becomes 171.
  if (p.y < top || p.y >= bottom) p.y = (top + bottom) / 2 + 1;
  // Puts the trend's cursor at the pointer before the walk, which compares CursorDay and
  // CursorPoint around each step.
  s_.trend.TrackX(p.x);
  int x = p.x;
  // Steps until the x changes; the ends of the chart stop the walk.
  for (int guard = 0; guard < kTrendPoints * 10; ++guard) {
    const int day = s_.trend.CursorDay, point = s_.trend.CursorPoint;
    const ChartPoint* q = forward ? s_.trend.NextPoint(x) : s_.trend.PrevPoint(x);
    if (!q || x != p.x || (s_.trend.CursorDay == day && s_.trend.CursorPoint == point)) break;
  }
  if (!s_.crossVisible) s_.lastCrossX = s_.lastCrossY = 0;
  s_.crossVisible = 1;
  SetCursorToClient(x, p.y);
  // The pointer move arrives as a mouse move and draws; draw now for a pointer that does not move.
  s_.skipMouseMove = 1;
  s_.keyCrossX = x;
  s_.keyCrossY = p.y;
  std::uint8_t history = 0;
  // Looked up again by x because the walk may have ended on a null result at the edge of the
  // chart.
  const ChartPoint* point = s_.trend.PointAtX(x, history);
  host_.CrossHairAtPoint(x, p.y, point, history != 0);
}

void TrendInput::StepTick(bool forward) {
  bool moved = false;
  // At the window's left edge the window slides one tick back before the cursor steps; at tick 0
  // there is nothing to slide to.
  if (!forward && s_.tick.CursorIndex == s_.tick.FirstIndex && s_.tick.FirstIndex > 0) {
    s_.tick.FirstIndex = std::max(0, s_.tick.FirstIndex - 1);
    moved = true;
  } else if (forward && s_.tick.CursorIndex == s_.tick.EndIndex - 1) {
    // With FirstIndex 100, EndIndex 200 and 500 ticks, Right on tick 199 moves the window start to
    // 101, so that tick 200 can come into view. When the window already ends at the last tick, the
    // start is reset to -1 instead.
    s_.tick.FirstIndex = s_.tick.EndIndex == s_.tick.TickCount ? -1 : s_.tick.FirstIndex + 1;
    moved = true;
  }
  if (moved) {
    // The redraw puts the cross-hair back where the pointer is; the keys step from their own tick.
    const int cursor = s_.tick.CursorIndex;
    host_.Redraw(false);
    s_.tick.CursorIndex = cursor;
  }
  int x = 0, y = 0;
  const TickRecord* t = forward ? s_.tick.NextPoint(x, y) : s_.tick.PrevPoint(x, y);
  s_.skipMouseMove = 1;
  s_.keyCrossX = x;
  s_.keyCrossY = y;
  SetCursorToClient(x, y);
  if (!s_.crossVisible) s_.lastCrossX = s_.lastCrossY = 0;
  s_.crossVisible = 1;
  host_.CrossHairAtTick(x, y, t, true);
}

void TrendInput::ZoomTick(bool in) {
  const float before = s_.tick.Spacing;
  if (in) {
    s_.tick.Spacing = ZoomInSpacing(before);
    // An unchanged spacing means the zoom limit is reached, and the reload is spared.
    if (s_.tick.Spacing == before) return;
    s_.tick.FirstIndex = -1;
  } else {
    // Has to be worked out while FirstIndex and EndIndex still describe the old spacing. Zooming
    // out keeps the window start, while zooming in drops it.
    const bool allVisible = s_.tick.FirstIndex == 0 && s_.tick.EndIndex == s_.tick.TickCount;
    s_.tick.Spacing = ZoomOutSpacing(before, allVisible);
    if (s_.tick.Spacing == before) return;
  }
  host_.Redraw(true);
}

// With several days shown, Down adds an older day and Up removes the oldest. A single history day
// is moved instead: Up takes it one trading day back, Down one forward until it reaches today. Up
// on a single day that is not history does nothing.
void TrendInput::StepHistoryDay(bool older) {
  const int n = s_.trend.DayCount();
  if (n == 0) return;
  const TrendAttr a = host_.Attr();
  TickData& newest = *s_.trend.NewestDay();
  if (!older) {
    if (n >= 2) {
      s_.trend.RemoveOldestDay();
    } else if (newest.IsHistory) {
      newest.TradeDate = PrevTradingDay(newest.TradeDate);
      // Emptied before loading, so the records of the previous date are not counted under the new
      // one.
      newest.RecordCount = 0;
      if (newest.Records) s_.days.LoadDay(newest, true);
    } else {
      return;
    }
    host_.Redraw(false);
    return;
  }
  if (n >= 10) return;
  if (n == 1 && newest.IsHistory) {
    const PackedTime today = TradingDateOf(a);
    newest.TradeDate = NextTradingDay(newest.TradeDate);
    // From a Friday, with today being Monday, the next trading day equals today, and the day stops
    // being loaded as history.
    if (CompareDateOnly(newest.TradeDate, today) >= 0) {
      s_.days.MakeNewestToday();
    } else {
      newest.RecordCount = 0;
      if (newest.Records) s_.days.LoadDay(newest, true);
    }
    host_.Redraw(false);
    return;
  }
  if (s_.days.AddOlderDays(1) == 0) return;
  host_.Redraw(false);
}

void TrendInput::CrossHairToEnd(bool last) {
  if (!s_.crossVisible) s_.lastCrossX = s_.lastCrossY = 0;
  s_.crossVisible = 1;
  if (TickShown()) {
    if (!s_.tick.PricePoints || s_.tick.VisibleTicks <= 0 || !s_.tick.Ticks) return;
    const int j = last ? s_.tick.VisibleTicks - 1 : 0;
    const ChartPoint& p = s_.tick.PricePoints[j];
    s_.skipMouseMove = 1;
    s_.keyCrossY = p.y;
    SetCursorToClient(p.x, p.y);
    // PricePoints is indexed from the window's start but Ticks from the first tick of all. With
    // FirstIndex 120 and 80 visible ticks, End takes point 79 and tick 199.
    s_.tick.CursorIndex = s_.tick.FirstIndex + j;
    host_.CrossHairAtTick(p.x, p.y, &s_.tick.Ticks[s_.tick.CursorIndex], true);
    return;
  }
  // Home and End stay within the day the cursor is on; they do not run to the ends of all the days
  // shown.
  const TickData* day = s_.trend.Day(s_.trend.CursorDay);
  if (!day || !day->PricePoints || day->PointCount() == 0) return;
  const int j = last ? std::min(day->PointCount(), kTrendPoints) - 1 : 0;
  const ChartPoint& p = day->PricePoints[j];
  s_.skipMouseMove = 1;
  s_.keyCrossY = p.y;
  SetCursorToClient(p.x, p.y);
  s_.trend.CursorPoint = j;
  host_.CrossHairAtPoint(p.x, p.y, &p, day->IsHistory != 0);
}

void TrendInput::MouseDown(int button, int x, int y) {
  host_.ActivateView();
  if (button == 0) {
    // Only the row is compared, so a divider can be gripped anywhere along its width.
    if (!TickShown() && s_.trend.DayCount() > 0 && NearDivider(y, s_.trend.DividerY())) s_.trend.SetDividerDrag(1);
    if (TickShown() && s_.tick.DividerY > 0 && NearDivider(y, s_.tick.DividerY)) s_.tick.DividerDrag = 1;
  }
  if (TickShown()) {
    const plat::RECT axis = s_.tick.TimeAxisRect();
    if (x > axis.left && x < axis.right && y > axis.top && y < axis.bottom) {
      s_.tick.Panning = 1;
      // TickCrossHairAt measures the pan from this x and moves it along as the window shifts.
      s_.tick.DragX = x;
    }
  }
}

void TrendInput::TrackLeave() {
  if (s_.mouseTracking) return;
  plat::TRACKMOUSEEVENT track;
  track.dwFlags = plat::TME_LEAVE | plat::TME_HOVER;
  track.hwndTrack = host_.Window();
  track.dwHoverTime = plat::HOVER_DEFAULT;
  // The flag is set only when the request succeeded, so a failed one is repeated on the next mouse
  // move.
  s_.mouseTracking = plat::TrackMouseEvent(track) ? 1 : 0;
}

void TrendInput::MouseMove(int x, int y) {
  TrackLeave();
  if (s_.skipMouseMove) {
    s_.skipMouseMove = 0;
    return;
  }
  if (s_.attributes.viewFlags & kListFlags) return;
  if (TickShown()) {
    host_.CrossHairAtTick(x, y, s_.tick.PointAtX(x), false);
  } else {
    std::uint8_t history = 0;
    const ChartPoint* point = s_.trend.PointAtX(x, history);
    // Must precede the drawing: TRendForm::TrendCrossHairAt takes the date of its time label from
    // CursorDay.
    s_.trend.TrackX(x);
    host_.CrossHairAtPoint(x, y, point, history != 0);
  }
  s_.keyCrossX = x;
  s_.keyCrossY = y;
}

void TrendInput::MouseUp(int y) {
  auto finish = [&](const plat::RECT& area, auto store) {
    const int span = area.bottom - area.top;
    // The price pane's share of the plot. For an area from 100 to 500, releasing at 380 gives 0.7;
    // releasing outside gives 0.1 or 0.9, so neither pane can vanish. An area without height falls
    // back to 0.7.
    const float share = span > 0 ? std::clamp(static_cast<float>(y - area.top) / span, 0.1f, 0.9f) : 0.7f;
    store(share);
    // Read before it is reset, because the redraw reloads only if a drag line was drawn.
    const bool drawn = s_.crossDrawn != 0;
    s_.crossDrawn = 0;
    host_.Redraw(drawn);
    s_.lastDragY = 0;
  };
  if (s_.trend.IsDividerDrag() && !TickShown()) {
    s_.trend.SetDividerDrag(0);
    finish(s_.trend.PlotRect(), [this](float r) { s_.trend.SetPriceRatio(r); });
  } else if (s_.tick.DividerDrag && TickShown()) {
    s_.tick.DividerDrag = 0;
    finish(s_.tick.PlotRect(), [this](float r) { s_.tick.PriceRatio = r; });
  }
  // Cleared whichever chart is shown, so a drag begun before a switch between trend and ticks
  // cannot go on afterwards.
  s_.trend.SetDividerDrag(0);
  s_.tick.DividerDrag = 0;
  s_.tick.Panning = 0;
  s_.tick.DragX = 0;
}

void TrendInput::DblClick() {
  if (s_.attributes.viewFlags & kListFlags) return;
  if (s_.crossVisible) {
    CrossHairOff();
  } else {
    // Only the state changes here; the lines appear with the next cross-hair call, normally the
    // next mouse move.
    s_.crossVisible = 1;
    s_.lastCrossX = s_.lastCrossY = 0;
  }
}

}  // namespace zenterm
