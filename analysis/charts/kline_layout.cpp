/*
 * Computes where the parts of the chart go, from plain numbers and without keeping state between
 * calls. The chart rectangle is cut into stacked panes, and KLineColumns splits each pane into a
 * scale column and a plot. KLineSlots converts between slot indexes and x positions in that plot.
 * The rest widens the value range by the pane margins, turns slots into the time ranges they
 * cover, and picks the time labels that fit.
 */
#include "analysis/charts/kline_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zenterm {

// The no-scale bit wins even when the right-side bit is set too.
ScaleSide ScaleSideOf(std::uint32_t property) {
  if (property & KLinePropNoScale) return ScaleSide::None;
  return property & KLinePropScaleRight ? ScaleSide::Right : ScaleSide::Left;
}

plat::RECT KLineChartRect(int clientWidth, int clientHeight, bool panelVisible, bool panelLeft, int panelWidth) {
  plat::RECT r{0, 0, clientWidth, clientHeight};
  if (panelVisible && panelLeft) r.left = panelWidth;
  if (panelVisible && !panelLeft) r.right = clientWidth - panelWidth;
  return r;
}

// A chart 634 high from top 0 has a span of 600, so two panes with a first ratio of 0.5 cover 18
// to 318 and 318 to 618. The last ratio is never read: that pane takes what is left, including the
// pixels lost to truncation. A count below 1 still gives one pane.
std::vector<plat::RECT> KLinePaneRects(const plat::RECT& chart, const double* ratios, int count) {
  count = std::clamp(count, 1, kKLineMaxPanes);
  std::vector<plat::RECT> panes(static_cast<std::size_t>(count));
  const int span = chart.bottom - chart.top - kKLineTitleHeight - kKLineTimeHeight;
  int y = chart.top + kKLineTitleHeight;
  for (int i = 0; i < count; ++i) {
    const int next = i < count - 1 ? static_cast<int>(span * ratios[i] + y) : chart.bottom - kKLineTimeHeight;
    panes[static_cast<std::size_t>(i)] = {chart.left, y, chart.right, next};
    y = next;
  }
  return panes;
}

// Heights of 300 and 100 give 0.75 and 0.25, which KLinePaneRects can take back after a border was
// dragged.
std::vector<double> RatiosOfPanes(const std::vector<plat::RECT>& panes) {
  double sum = 0;
  for (const plat::RECT& p : panes) sum += p.bottom - p.top;
  std::vector<double> ratios(panes.size(), 0.0);
  if (sum <= 0) return ratios;
  for (std::size_t i = 0; i < panes.size(); ++i) ratios[i] = (panes[i].bottom - panes[i].top) / sum;
  return ratios;
}

plat::RECT KLineColumns::ScaleRect(const plat::RECT& pane) const {
  switch (side) {
    case ScaleSide::Right: return {chart.right - axisWidth, pane.top, chart.right, pane.bottom - 3};
    case ScaleSide::Left: return {chart.left, pane.top, chart.left + axisWidth, pane.bottom - 3};
    case ScaleSide::None: break;
  }
  // Without a scale the rectangle has no width but keeps the pane's rows.
  return {chart.left, pane.top, chart.left, pane.bottom - 3};
}

int KLineColumns::ScaleLineX() const {
  switch (side) {
    case ScaleSide::Right: return chart.right - axisWidth;
    case ScaleSide::Left: return chart.left + axisWidth;
    case ScaleSide::None: break;
  }
  return -1;
}

bool KLineColumns::InPlot(plat::POINT p) const {
  return p.x >= PlotLeft() && p.x < PlotRight() && p.y >= chart.top + kKLineTitleHeight &&
         p.y < chart.bottom - kKLineTimeHeight;
}

int KLineSlots::Centre(std::uint32_t slot) const {
  // The gap lies left of each bar. With width 6, gap 2, first 10 and plotLeft 50, slot 12 is at 50
  // + 16 + 2 + 3 = 71. Both slots become doubles before the subtraction, because an unsigned
  // difference would wrap for slots before the first.
  const double offset = Pitch() * (static_cast<double>(slot) - static_cast<double>(first)) + gap + width * 0.5;
  return plotLeft + static_cast<int>(offset);
}

int KLineSlots::SlotAt(int x, std::uint32_t slotCount) const {
  const double pitch = Pitch();
  std::int64_t slot = first;
  // This inverts Centre: with the same numbers x = 71 gives 21 / 8 = 2 and slot 12. The right edge
  // of the plot is not tested here, only the slot count.
  if (x > plotLeft && pitch > 0) slot += static_cast<std::int64_t>((x - plotLeft) / pitch);
  return slot < static_cast<std::int64_t>(slotCount) ? static_cast<int>(slot) : -1;
}

KLineMargins MainPaneMargins(int plotHeight, bool reversed) {
  if (plotHeight <= 0) return {};
  const double h = plotHeight;
  const double topPixels = reversed ? 14 : 7;
  const double bottomPixels = reversed ? 7 : 14;
  double a = reversed ? 0.03 : 0.02;
  double b = reversed ? 0.02 : 0.03;
  // The pixel minimum decides on low plots: at height 200 the top share rises from 0.02 to 7 / 200
  // = 0.035 and the bottom from 0.03 to 0.07. At height 1000 the plain shares stay.
  if (topPixels > h * a) a = topPixels / h;
  if (bottomPixels > h * b) b = bottomPixels / h;
  // At height 20 the shares would add up to 1.05. Returning zeros keeps the divisor in
  // ApplyMainPaneMargins above 0.
  if (a + b >= 1) return {};
  return {a, b};
}

void ApplyMainPaneMargins(double& min, double& max, int plotHeight, bool reversed) {
  const KLineMargins m = MainPaneMargins(plotHeight, reversed);
  // The margins are shares of the widened range, hence the division. For 0 to 100 with 0.035 and
  // 0.07 the span is about 111.7, and the range becomes about -7.8 to 103.9. Equal limits stay
  // unchanged.
  const double span = (max - min) / (1 - m.top - m.bottom);
  max += m.top * span;
  min -= m.bottom * span;
}

PackedTime NextMinute(PackedTime t) {
  if (!IsValidPackedDate(t)) return t;
  unsigned minute = PackedMinute(t) + 1;
  unsigned hour = PackedHour(t);
  if (minute > 59) {
    minute = 0;
    ++hour;
  }
  // Hour 24 is written as 0 on the old date first, and the date is moved on afterwards: 23:59 on
  // the 5th becomes 00:00 on the 5th, then on the 6th.
  PackedTime next = MakePackedTime(PackedYear(t), PackedMonth(t), PackedDay(t), hour > 23 ? 0 : hour, minute);
  if (hour > 23) PackedTimeNextDay(&next);
  return next;
}

namespace {

PackedTime DayStart(PackedTime t) { return PackedDateOf(t); }
// Joining with a bitwise or relies on the date and the time of day using separate bits of the
// packed value.
PackedTime DayEnd(PackedTime t) { return PackedDateOf(t) | MakePackedTime(0, 0, 0, 23, 59); }

}  // namespace

// Each range starts right after the slot before lo, so neighbouring slots neither overlap nor
// leave a gap. For minute slots at 10:00, 10:05 and 10:10, slot 2 covers 10:06 to 10:10. For day
// slots on a Friday and the next Monday, Monday's range starts on Saturday and takes in the
// weekend.
SlotPeriod SlotsPeriodOf(const std::uint32_t* slotTimes, std::uint32_t lo, std::uint32_t hi, bool dayBased) {
  const PackedTime own = slotTimes[hi];
  SlotPeriod p;
  p.to = dayBased ? DayEnd(own) : own;
  if (lo == 0) {
    p.from = dayBased ? DayStart(slotTimes[0]) : slotTimes[0];
    return p;
  }
  const PackedTime before = slotTimes[lo - 1];
  if (dayBased) {
    PackedTime next = DayStart(before);
    PackedTimeNextDay(&next);
    p.from = next;
  } else {
    p.from = NextMinute(before);
  }
  return p;
}

SlotPeriod SlotPeriodOf(const std::uint32_t* slotTimes, std::uint32_t slot, bool dayBased) {
  return SlotsPeriodOf(slotTimes, slot, slot, dayBased);
}

std::vector<KLineTimeLabel> KLineTimeLabels(const std::vector<std::pair<int, PackedTime>>& slots, bool dayBased,
                                       int plotLeft, int plotRight, const std::function<int(const std::string&)>& width) {
  std::vector<KLineTimeLabel> labels;
  // The far negative start lets the first label pass the distance test.
  int lastX = -65535;
  int lastWidth = 0;
  unsigned lastHigher = 0;
  unsigned lastKey = 0;
  for (const auto& [x, t] : slots) {
    const unsigned key = dayBased ? PackedYear(t) * 100 + PackedMonth(t) : PackedMonth(t) * 100 + PackedDay(t);
    if (key == lastKey) continue;
    // The key is stored before the distance test, so a month or day skipped for lack of room is
    // not tried again at its later bars.
    lastKey = key;
    // After a label at 100 with width 30 the required distance is max(40, 70) = 70: a slot at 170
    // is skipped and one at 171 goes on.
    if (x - lastX <= std::max(lastWidth + 10, 70)) continue;
    const unsigned higher = dayBased ? PackedYear(t) : PackedMonth(t);
    char text[24];
    // The higher unit is remembered only from labels really written. If January 2024 was dropped
    // for space, February still appears as 202402, and a following March as 03.
    if (higher == lastHigher) {
      std::snprintf(text, sizeof text, "%02u", dayBased ? PackedMonth(t) : PackedDay(t));
    } else if (dayBased) {
      std::snprintf(text, sizeof text, "%u%02u", PackedYear(t), PackedMonth(t));
    } else {
      std::snprintf(text, sizeof text, "%02u%02u", PackedMonth(t), PackedDay(t));
    }
    const int w = width(text);
    // Text is centred on the slot but kept 2 pixels inside the left edge. At the right edge it is
    // dropped, not shifted.
    const int labelX = std::max(x - w / 2, plotLeft + 2);
    if (labelX + w >= plotRight) continue;
    labels.push_back({labelX, text});
    lastX = labelX;
    lastWidth = w;
    lastHigher = higher;
  }
  return labels;
}

}  // namespace zenterm
