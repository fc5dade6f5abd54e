/*
 * Maps time-axis slots to bars and values to pixel rows, and reads per-bar results behind size
 * checks. PaneOf fills in the window, axis and bars; the caller then sets bar width, gap and value
 * range before placing anything. LookUpWindowBars and UseWindowBars can cache the slot lookups
 * that BarOfSlot otherwise makes through FindSlotBar. The bar index obtained that way is what the
 * Series and Draw readers take, and they return false or null when the buffer doesn't reach it.
 */
#include "analysis/formula/pane_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/theme_colors.h"

namespace zenterm {
namespace {

bool Holds(const void* buffer, std::size_t bytes) { return buffer && MemSize(buffer) >= bytes; }

// The excluded styles don't hold plain doubles as far as the readers are concerned: SeriesBar and
// SeriesTower read bar and tower records from the same Series pointer.
bool IsValueStyle(std::uint8_t style) {
  return style != IndexStyleKStick && style != IndexStyleBarStick && style != IndexStyleTowerStick &&
         style != IndexStylePointFigure;
}

}  // namespace

bool PaneGeometry::CanPlace() const {
  if (PlotHeight() <= 0) return false;
  const double s = Scale();
  // Equal max and min divide by zero, giving infinity, and max below min gives a negative scale;
  // both are refused here.
  return std::isfinite(s) && s > 0;
}

std::uint32_t PaneGeometry::WindowEnd() const {
  // Added in 64 bits, since first 4294967290 plus visible 10 would wrap to 4 in 32 bits.
  const std::uint64_t end = std::uint64_t{first} + visible;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, slotCount));
}

bool PaneGeometry::RowOf(double v, int& row) const {
  if (!std::isfinite(v)) return false;
  row = Row(v);
  return true;
}

int PaneGeometry::FindSlotBar(std::uint32_t slot) const {
  if (!times || !bars || slot >= slotCount) return -1;
  const int count = static_cast<int>(std::min<std::uint32_t>(barCount, INT_MAX));
  return FindBarByTime(bars, count, times[slot]);
}

std::vector<int> LookUpWindowBars(const PaneGeometry& g) {
  std::vector<int> table;
  if (!g.times || !g.bars || g.first >= g.slotCount) return table;
  // Can't underflow: first is below slotCount here, so WindowEnd is at least first.
  table.resize(g.WindowEnd() - g.first);
  const int count = static_cast<int>(std::min<std::uint32_t>(g.barCount, INT_MAX));
  int last = -1;
  for (std::uint32_t slot = g.first; slot < g.WindowEnd(); ++slot) {
    const std::uint32_t time = g.times[slot];
    // The bar after the last one found, when it alone has the slot's time: the one bar the
    // search would find.
    const int next = last + 1;
    // With bar times 10, 20, 20, 30 and last at bar 0, slot time 20 matches bar 1, but bar 2
    // shares it, so the search decides which one is returned.
    const bool follows = last >= 0 && next < count && g.bars[next].time == time && g.bars[last].time != time &&
                         (next + 1 == count || g.bars[next + 1].time != time);
    const int b = follows ? next : FindBarByTime(g.bars, count, time);
    table[slot - g.first] = b;
    // An empty slot leaves last alone: for bars 10, 30 and slots 10, 20, 30, slot 20 gives -1 and
    // slot 30 still follows bar 0 without a search.
    if (b >= 0) last = b;
  }
  return table;
}

// Entries are relative to g.first, so changing first afterwards makes the table stale.
void UseWindowBars(PaneGeometry& g, const std::vector<int>& table) {
  g.windowBars = table.data();
  g.windowBarCount = static_cast<std::uint32_t>(table.size());
}

bool PaneGeometry::HasWindowData(const CZkIndex& index) const {
  if (index.BarsEvaluated == 0 || barCount == 0 || slotCount == 0 || !times || !bars) return false;
  // An empty window or one past the axis shows nothing (and would index outside the axis).
  if (visible == 0 || first >= slotCount) return false;
  // Both counts are nonzero by now, so subtracting 1 can't wrap.
  const std::uint32_t lastBar = std::min(index.BarsEvaluated, barCount) - 1;
  if (times[first] > bars[lastBar].time) return false;
  // Tests only that the time ranges overlap, relying on ascending times; single slots may still
  // have no bar.
  return bars[0].time <= times[WindowEnd() - 1];
}

PaneGeometry PaneOf(const plat::RECT& pane, std::uint32_t first, std::uint32_t visible, const std::uint32_t* slotTimes,
                    std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount, bool reversed) {
  PaneGeometry g;
  g.rect = pane;
  g.first = first;
  g.visible = visible;
  g.times = slotTimes;
  g.slotCount = slotCount;
  g.bars = bars;
  g.barCount = barCount;
  g.reversed = reversed;
  return g;
}

bool IsRelativeOverlay(const CZkIndex& index) {
  return index.ChartKind() == IndexChartOverlay && (index.Flags & IndexRelativeOverlay);
}

bool IsHiddenOutput(const CZkIndexVariable& variable) {
  return (variable.Flags & VariablePaletteColor) &&
         variable.Color == static_cast<std::uint32_t>(ColorIndex(colour::kBackground));
}

double PriceDivisorOf(const CZkIndex& index) {
  return index.NameEntry && index.NameEntry->priceDivisor ? index.NameEntry->priceDivisor : 1.0;
}

bool SeriesValue(const CZkIndexVariable& variable, std::uint32_t bar, double& value) {
  if (!IsValueStyle(variable.Style) || !Holds(variable.Series, (std::size_t{bar} + 1) * sizeof(double))) return false;
  value = static_cast<const double*>(variable.Series)[bar];
  return true;
}

// Borrows the series, so it mustn't be used after that buffer is freed or moved. A record style
// leaves the count at 0 and At returns false.
SeriesValues::SeriesValues(const CZkIndexVariable& variable) {
  if (!IsValueStyle(variable.Style) || !variable.Series) return;
  values_ = static_cast<const double*>(variable.Series);
  count_ = MemSize(variable.Series) / sizeof(double);
}

const BarRecord* SeriesBar(const CZkIndexVariable& variable, std::uint32_t bar) {
  if (variable.Style != IndexStyleKStick && variable.Style != IndexStyleBarStick) return nullptr;
  if (!Holds(variable.Series, (std::size_t{bar} + 1) * sizeof(BarRecord))) return nullptr;
  return static_cast<const BarRecord*>(variable.Series) + bar;
}

const TowerRecord* SeriesTower(const CZkIndexVariable& variable, std::uint32_t bar) {
  if (variable.Style != IndexStyleTowerStick) return nullptr;
  if (!Holds(variable.Series, (std::size_t{bar} + 1) * sizeof(TowerRecord))) return nullptr;
  return static_cast<const TowerRecord*>(variable.Series) + bar;
}

bool DrawFlagged(const CZkIndexDraw& draw, std::uint32_t bar) {
  if (!Holds(draw.Mask, std::size_t{bar} / 8 + 1)) return false;
  // Lowest bit first: bar 10 is bit 2 of byte 1, so the mask needs two bytes.
  return (draw.Mask[bar / 8] >> (bar % 8)) & 1;
}

bool DrawValue(const CZkIndexDraw& draw, int k, std::uint32_t bar, double& value) {
  if (k < 0 || k >= 4 || !Holds(draw.Values[k], (std::size_t{bar} + 1) * sizeof(double))) return false;
  value = draw.Values[k][bar];
  return true;
}

// Checks presence, not length; DrawValue still checks each bar.
bool HasDrawValues(const CZkIndexDraw& draw, std::initializer_list<int> arrays) {
  return std::all_of(arrays.begin(), arrays.end(), [&](int k) { return k >= 0 && k < 4 && draw.Values[k]; });
}

bool TowerDrawsRise(std::uint32_t state) { return state <= 3 || state == 6; }
bool TowerDrawsFall(std::uint32_t state) { return state >= 3; }

}  // namespace zenterm
