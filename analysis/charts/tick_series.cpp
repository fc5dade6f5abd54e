/*
 * Turns the day's ticks into screen coordinates for a chart with prices and their average above,
 * volume and open interest below. SetTicks copies the records and SetArea gives the rectangle and
 * margins; Layout then picks the visible ticks, gathers their ranges, fits the grids and fills the
 * point lists, each step reading what the one before left. The cursor and lookup methods read
 * those lists, so their answers belong to the last Layout. Point k of a list stands for tick
 * FirstIndex + k, and EndIndex is one past the last visible tick.
 */
#include "analysis/charts/tick_series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/core/mem_alloc.h"

namespace zenterm {

namespace {
// Blocks hold a third more than asked, at least 120 entries, so a growing day reallocates rarely.
int WithHeadroom(int count) { return std::max(count * 133 / 100, 120); }
}  // namespace

Tick::~Tick() {
  MemFree(Ticks);
  MemFree(PricePoints);
  MemFree(AveragePoints);
  MemFree(VolumePoints);
  MemFree(OiPoints);
}

// A null list or a negative count is taken as an empty day. When memory runs out the old ticks and
// their count stay.
bool Tick::SetTicks(const TickRecord* records, int count, const TrendAttr& attr) {
  Decimals = attr.decimals;
  PriceDivisor = attr.priceDivisor;
  SlotCount = attr.SlotCount();
  if (!records || count < 0) count = 0;
  if (!Ticks || tickCapacity_ < count) {
    const int room = WithHeadroom(count);
    auto* fresh = static_cast<TickRecord*>(MemAlloc(sizeof(TickRecord) * static_cast<std::size_t>(room)));
    if (!fresh) {
      ReportChartMemoryShortage();
      return false;
    }
    MemFree(Ticks);
    Ticks = fresh;
    tickCapacity_ = room;
  }
  // Our own copy: the open-interest fill of the layout must not reach the shared series.
  if (count > 0) std::memcpy(Ticks, records, sizeof(TickRecord) * static_cast<std::size_t>(count));
  TickCount = count;
  return true;
}

void Tick::SetArea(const plat::RECT& rect, int valueWidth, int percentWidth, int titleHeight, int timeAxisHeight) {
  Area = rect;
  LeftMargin = valueWidth;
  RightMargin = percentWidth;
  TitleHeight = titleHeight;
  // Layout may set the heights to 0 to save room, so the wanted ones are kept apart for the next
  // Layout to start from.
  savedTitleHeight_ = titleHeight;
  TimeAxisHeight = timeAxisHeight;
  savedTimeAxisHeight_ = timeAxisHeight;
}

plat::RECT Tick::PlotBounds() const {
  return {Area.left + LeftMargin, Area.top + TitleHeight, Area.right - RightMargin, Area.bottom - TimeAxisHeight};
}

plat::RECT Tick::PlotRect() const {
  return {Area.left + LeftMargin, Area.top + 2 * TitleHeight, Area.right - RightMargin, Area.bottom - TimeAxisHeight};
}

plat::RECT Tick::VolumePlotRect() const {
  return {VolumeRect.left + LeftMargin, VolumeRect.top + TitleHeight, VolumeRect.right - RightMargin,
          VolumeRect.bottom - TimeAxisHeight};
}

void Tick::VolumeSpan(int& top, int& bottom) const {
  top = VolumeRect.top + TitleHeight;
  bottom = VolumeRect.bottom - TimeAxisHeight;
}

plat::RECT Tick::TimeAxisRect() const {
  return {VolumeRect.left, VolumeRect.bottom - TimeAxisHeight, VolumeRect.right, VolumeRect.bottom};
}

// Goes from newest to oldest, so a gap takes the next later value even over a run: 0, 0, 500
// becomes 500, 500, 500. The newest tick has none after it and stays as it is.
void Tick::FillOpenInterestGaps() {
  for (int k = TickCount - 2; k >= std::max(FirstIndex, 0); --k) {
    if (Ticks[k].amount <= 0) Ticks[k].amount = Ticks[k + 1].amount;
  }
}

// The order is fixed: the panes give the plot width that PlaceWindow divides by the spacing, the
// window tells GatherRanges which ticks count, and the ranges shape both grids.
void Tick::Layout(const TrendAttr& attr) {
  std::ranges::fill(PriceGrid, GridLine{});
  std::ranges::fill(VolumeGrid, GridLine{});
  MaxPrice = MinPrice = 0;
  MaxVolume = MaxOI = MinOI = 0;
  PriceGridCount = VisibleTicks = VolumeGridCount = 0;
  RefLine = {};
  // A pane too small last time may have given up its title or time strip.
  TitleHeight = savedTitleHeight_;
  TimeAxisHeight = savedTimeAxisHeight_;

  const plat::RECT& a = Area;
  // An area 400 high with title and time axis of 20 each and a ratio of 0.5 gives (400 - 40 - 20)
  // * 0.5 + 40, a divider 210 below the top.
  int divider = a.top + static_cast<int>((a.bottom - a.top - 2 * TitleHeight - TimeAxisHeight) * PriceRatio) +
                2 * TitleHeight;
  DividerY = divider;
  const bool noVolume = PriceRatio > 0.9f;
  if (noVolume) {
    divider = a.bottom - TimeAxisHeight;
    DividerY = -10;
  }
  SetPanes(divider);
  PlaceWindow();
  GatherRanges(PriceUnit(attr));
  LayoutPanes(attr, divider, noVolume);
}

void Tick::SetPanes(int divider) {
  const plat::RECT& a = Area;
  PriceRect = {a.left, a.top, a.right, divider};
  VolumeRect = {a.left, divider, a.right, a.bottom};
  Borders[0] = {a.left, a.top + TitleHeight, a.right, a.top + TitleHeight};
  Borders[1] = {a.left, divider, a.right, divider};
  CaptionPos[0] = a.left + 2;
  CaptionPos[1] = a.top + 3;
  CaptionPos[8] = a.left + LeftMargin + 3;
  CaptionPos[9] = a.top + TitleHeight + 4;
  CaptionPos[16] = a.left + LeftMargin + 3;
  CaptionPos[17] = divider + 4;
}

void Tick::PlaceWindow() {
  VisibleCount = Spacing != 0 ? static_cast<int>((PriceRect.right - PriceRect.left - LeftMargin - RightMargin) / Spacing)
                              : 50;
  // With room for 100 ticks b is 90, and a window the last layout left with 89 to 91 ticks counts
  // as full.
  const int b = static_cast<int>(VisibleCount * 0.9);
  // A window that is about 90 % full again follows the newest tick.
  if (EndIndex - FirstIndex >= b - 1 && EndIndex - FirstIndex <= b + 1) FirstIndex = -1;
  // FirstIndex -1 asks to follow the newest tick. FollowNewest is cleared only when more ticks lie
  // from FirstIndex on than fit; otherwise it keeps its value.
  if (FirstIndex == -1) {
    FollowNewest = 1;
  } else if (VisibleCount < TickCount - FirstIndex) {
    FollowNewest = 0;
  }
  if (Ticks) FillOpenInterestGaps();

  const double fill = VisibleCount * 0.9;
  if (FirstIndex == -1) {
    // Only 90 % is filled, which leaves space on the right for new ticks: of 250 ticks with room
    // for 100, 160 to 249 are shown.
    FirstIndex = std::max(0, static_cast<int>(std::floor(TickCount - fill)));
    EndIndex = TickCount;
  } else {
    FirstIndex = std::clamp(FirstIndex, 0, TickCount);
    EndIndex = std::min(FirstIndex + VisibleCount, TickCount);
  }
  // A window that starts too near the end moves left until it is 90 % full: a start at 220 of 250
  // goes back to 160. With few ticks it begins at 0.
  if (EndIndex - FirstIndex < fill) FirstIndex = std::max(0, static_cast<int>(std::floor(EndIndex - fill)));
}

void Tick::GatherRanges(int unit) {
  // Ranges of the visible ticks; the average line widens the price range when it is drawn.
  anyVolume_ = Ticks && std::any_of(Ticks, Ticks + TickCount, [](const TickRecord& t) { return t.volume >= 0.001f; });
  for (int j = FirstIndex; j < EndIndex && Ticks; ++j) {
    const TickRecord& t = Ticks[j];
    const auto price = static_cast<std::int32_t>(t.price);
    if (j == FirstIndex) {
      MaxPrice = MinPrice = price;
      MaxOI = MinOI = t.amount;
    } else {
      MaxPrice = std::max(MaxPrice, price);
      MinPrice = std::min(MinPrice, price);
      MaxOI = std::max(MaxOI, t.amount);
      MinOI = std::min(MinOI, t.amount);
    }
    MaxVolume = std::max(MaxVolume, t.volume);
  }
  averages_.clear();
  if (!ShowAverage || !Ticks || EndIndex <= FirstIndex) return;
  // The day's running average, weighted by volume (a trade without volume counts once).
  double sum = 0, total = 0;
  averages_.reserve(static_cast<std::size_t>(EndIndex - FirstIndex));
  // Summing starts with the day's first tick but only visible ones are stored, so averages_[0]
  // belongs to FirstIndex. Price 100 with volume 1 and 110 with volume 3 average 107.5.
  for (int j = 0; j < EndIndex; ++j) {
    const double w = Ticks[j].volume >= 0.001f ? Ticks[j].volume : 1;
    sum += w * Ticks[j].price;
    total += w;
    if (j < FirstIndex) continue;
    const double average = total < 0.001 ? sum : sum / total;
    averages_.push_back(average);
    if (average < MinPrice) MinPrice = static_cast<std::int32_t>(average) - unit;
    if (average > MaxPrice) MaxPrice = static_cast<std::int32_t>(average) + unit;
  }
}

// Lays out both grids. Where a pane cannot hold its title rows, the divider moves to make room,
// and a title or time strip may be set to 0. Prices come first, because the volume points borrow
// their x and their capacity.
void Tick::LayoutPanes(const TrendAttr& attr, int divider, bool noVolume) {
  const plat::RECT& a = Area;
  const int title = TitleHeight;
  auto priceSmall = [&] { return 2 * title + 1 >= divider - a.top; };
  auto volumeSmall = [&] { return title + TimeAxisHeight + 1 >= a.bottom - divider; };
  bool ok = true;
  if (noVolume || (!priceSmall() && !volumeSmall())) {
    ok = LayoutPrices(attr);
    if (ok) LayoutVolumes(attr);
  } else if (!priceSmall()) {
    // A price pane more than four titles high can spare the volume pane two titles and the time
    // axis; otherwise the volume pane gets one title row and loses the axis.
    if (4 * title + 1 < divider - a.top) {
      divider = a.bottom - 2 * title - TimeAxisHeight - 1;
    } else {
      divider = a.bottom - title - TimeAxisHeight - 1;
      TimeAxisHeight = 0;
    }
    DividerY = divider;
    SetPanes(divider);
    if (priceSmall()) TitleHeight = 0;
    ok = LayoutPrices(attr);
    if (volumeSmall()) TitleHeight = 0;
    if (ok) LayoutVolumes(attr);
    if (!priceSmall()) TitleHeight = title;
  } else {
    divider = 3 * title + TimeAxisHeight + 1 < a.bottom - divider ? 3 * title + 1 : 2 * title + 1;
    DividerY = divider;
    SetPanes(divider);
    if (priceSmall()) TitleHeight = 0;
    if (volumeSmall()) TimeAxisHeight = 0;
    ok = LayoutPrices(attr);
    if (!volumeSmall()) TitleHeight = title;
    if (ok) LayoutVolumes(attr);
  }
  SetPanes(divider);
  if (priceSmall()) CaptionPos[0] = CaptionPos[1] = CaptionPos[8] = CaptionPos[9] = kCaptionHidden;
  if (!noVolume && volumeSmall()) CaptionPos[16] = CaptionPos[17] = kCaptionHidden;
}

bool Tick::LayoutPrices(const TrendAttr& attr) {
  VisibleTicks = std::max(EndIndex - FirstIndex, 0);
  const int unit = PriceUnit(attr);
  const std::int32_t divisor = static_cast<std::int32_t>(PriceDivisor ? PriceDivisor : 1);
  std::int32_t p0 = static_cast<std::int32_t>(attr.quote.previousClose);
  if (MaxPrice == 0 && MinPrice == 0) {
    // With no prices to show, the range opens two divisors either way from the previous close:
    // 1000 with divisor 100 gives 800 to 1200.
    MaxPrice = p0 + 2 * divisor;
    MinPrice = p0 - 2 * divisor;
  }
  if (p0 <= 0) {
    if (MaxPrice != 0 && MinPrice != 0) {
      p0 = (MaxPrice + MinPrice) / 2;
    } else {
      MaxPrice = 2 * divisor;
      MinPrice = 0;
      p0 = divisor;
    }
  }
  const int top = PriceRect.top;
  const int h = std::max(0, PriceRect.bottom - top - 2 * TitleHeight);
  const int c = FitPriceGrid(unit, h);
  PlacePriceGrid(c, top + 2 * TitleHeight, h, p0, unit);
  return PlacePricePoints(unit, divisor);
}

// Returns the number of grid steps, 4 to 6, and rewrites MaxPrice and MinPrice so that a step is a
// whole number of units. A flat price of 1000 with unit 1 opens to 998 to 1002 in four steps. The
// unit must not be 0.
int Tick::FitPriceGrid(int unit, int height) {
  int c = std::max(2, 2 * (height / 60)) + 1;
  int t = MaxPrice / unit, o = MinPrice / unit;
  if (t == o) {
    ++t;
    --o;
  }
  while (c > 0 && c >= 1.2 * (t - o)) c = static_cast<int>(c * (5.0 / 6.0));
  if (c > t - o) {
    t = t + c - (t - o) / 2;
    o = o - (c - (t - o) / 2);
  }
  c = std::clamp(c, 4, 6);
  if (c > t - o) {
    if (t - o >= 4) {
      c = t - o;
    } else {
      const int k = c - (t - o);
      t += k / 2;
      o -= k / 2 + k % 2;
    }
  }
  int r = (t - o) % c;
  // For 1000 to 1037 on a height of 300, c is 6 and 37 % 6 leaves 1, less than half of c, so four
  // steps are taken; the remainder then lifts the top to 1040, in steps of 10.
  if (c / 2 > r && c > 4) {
    c = 4;
    r = (t - o) % 4;
  }
  if (r != 0) t = MaxPrice / unit <= t - r ? t - r : t + c - r;
  MaxPrice = t * unit;
  MinPrice = o * unit;
  return c;
}

void Tick::PlacePriceGrid(int c, int gridTop, int height, std::int32_t p0, int unit) {
  PriceGridCount = c + 1;
  const int p0Units = p0 / unit;
  for (int i = 0; i <= c; ++i) {
    GridLine& g = PriceGrid[i];
    g.x1 = Area.left + LeftMargin;
    g.x2 = Area.right - RightMargin;
    g.y1 = g.y2 = gridTop + height * i / c;
    const double value = std::trunc((MaxPrice - static_cast<double>(MaxPrice - MinPrice) * i / c) / unit);
    g.value = static_cast<float>(value);
    g.colorKind = p0Units > value ? 3 : 1;
    g.percent = p0 == 0 ? 0.0f : static_cast<float>((value - p0Units) * 100 * unit / p0);
    g.labelShown = 1;
  }
  if (PriceGrid[1].y1 - PriceGrid[0].y1 < kMinLabelSpacing) {
    for (int i = 0; i <= c; ++i) PriceGrid[i].labelShown = 0;
  }
  for (int i = 0; i < c; ++i) {
    const double hi = PriceGrid[i].value, lo = PriceGrid[i + 1].value;
    if (!(hi >= p0Units && p0Units >= lo)) continue;
    const int d = PriceGrid[i + 1].y1 - PriceGrid[i].y1;
    const int y = PriceGrid[i + 1].y1 - (hi == lo ? 0 : static_cast<int>(d * (p0Units - lo) / (hi - lo)));
    RefLine = {PriceGrid[i].x1, y, PriceGrid[i].x2, y};
    break;
  }
}

bool Tick::PlacePricePoints(int unit, std::int32_t divisor) {
  const int capacity = WithHeadroom(TickCount);
  if (!EnsureChartPoints(PricePoints, capacity)) return false;
  pointCapacity_ = capacity;
  for (int j = FirstIndex; j < EndIndex; ++j) {
    const TickRecord& tick = Ticks[j];
    ChartPoint& p = PricePoints[j - FirstIndex];
    // The product is cut to whole pixels, not Spacing itself, so rounding does not pile up: at 2.5
    // the points lie 0, 2, 5 and 7 from the first.
    p.x = static_cast<int>((j - FirstIndex) * Spacing) + Area.left + LeftMargin + 1;
    p.y = PriceToY(tick.price / unit, unit);
    p.value = static_cast<float>(static_cast<double>(tick.price) / divisor);
    p.hour = static_cast<int>(PackedHour(tick.time));
    p.minute = static_cast<int>(PackedMinute(tick.time));
    p.price = tick.price;
    p.volume = tick.volume;
    p.amount = tick.amount;
  }

  // A day with no volume at all gets no average line; the null list makes AverageAtX return 0.
  if (averages_.empty() || !anyVolume_) {
    MemFree(AveragePoints);
    AveragePoints = nullptr;
    return true;
  }
  if (!EnsureChartPoints(AveragePoints, capacity)) return false;
  for (int j = FirstIndex; j < EndIndex; ++j) {
    ChartPoint& p = AveragePoints[j - FirstIndex];
    p.x = PricePoints[j - FirstIndex].x;
    p.value = static_cast<float>(averages_[j - FirstIndex]);
    p.y = PriceToY(p.value / unit, unit);
  }
  return true;
}

void Tick::LayoutVolumes(const TrendAttr& attr) {
  const int top = VolumeRect.top + TitleHeight;
  const int bottom = VolumeRect.bottom - TimeAxisHeight;
  const int h = bottom - top;
  if (h <= 0) return;
  int n = 2 * (h / 60);
  if (n == 0) n = 2;
  n = std::min(n, kTrendGridLines - 1);
  VolumeGridCount = n + 1;
  if (MaxVolume < n) MaxVolume = static_cast<float>(n);
  auto whole = static_cast<long long>(MaxVolume);
  // A maximum of 1003 in four steps is raised to 1004, so that the lines stand at whole volumes.
  if (whole % n != 0) whole += n - whole % n;
  MaxVolume = static_cast<float>(whole);

  // Open interest is labelled on the upper half of the grid only, so its range is rounded to k
  // steps, not n.
  const int k = n / 2;
  if (MaxOI - MinOI < k) MaxOI = MaxOI + std::fabs(MaxOI - k) + 1;
  const long long r = static_cast<long long>(MaxOI - MinOI) % k;
  if (r != 0) MaxOI += static_cast<float>(k - r);

  for (int i = 0; i <= n; ++i) {
    GridLine& g = VolumeGrid[i];
    g.x1 = VolumeRect.left + LeftMargin;
    g.x2 = VolumeRect.right - RightMargin;
    g.y1 = g.y2 = top + h * i / n;
    g.percent = static_cast<float>(100 - (100 / n) * i);
    g.value = MaxVolume - i * MaxVolume / n;
    if (attr.IsFutures() && i <= k) g.value2 = (k - i) * (MaxOI - MinOI) / k + MinOI;
    g.labelShown = 1;
  }
  // The lowest line is also the upper edge of the time axis, so it runs across the margins.
  VolumeGrid[n].x1 = VolumeRect.left;
  VolumeGrid[n].x2 = VolumeRect.right;
  if (VolumeGrid[1].y1 - VolumeGrid[0].y1 < kMinLabelSpacing) {
    for (int i = 0; i <= n; ++i) VolumeGrid[i].labelShown = 0;
  }

  if (!EnsureChartPoints(VolumePoints, pointCapacity_)) return;
  for (int j = FirstIndex; j < EndIndex; ++j) {
    ChartPoint& p = VolumePoints[j - FirstIndex];
    p.x = PricePoints[j - FirstIndex].x;
    // The two pixels taken off h keep the tallest bar under the top line: with bottom 300 and h
    // 100 it ends at 202.
    p.y = h < 3 ? bottom : static_cast<int>(std::floor(bottom - Ticks[j].volume * (h - 2) / MaxVolume));
  }
  if (!attr.IsFutures()) return;
  // Without the open-interest list the chart simply leaves that line out.
  if (!EnsureChartPoints(OiPoints, pointCapacity_)) return;
  for (int j = FirstIndex; j < EndIndex; ++j) {
    ChartPoint& p = OiPoints[j - FirstIndex];
    p.x = PricePoints[j - FirstIndex].x;
    p.y = MaxOI == MinOI ? bottom : OpenInterestToY(Ticks[j].amount);
  }
}

// Takes the value in units, like the grid's. The ends stay off the outer lines, 1 pixel below the
// top and 2 above the bottom. Between 1020 at y 100 and 1010 at y 150, 1015 gives 150 - 25 - 1 =
// 124.
int Tick::PriceToY(double value, int unit) const {
  const int n = PriceGridCount;
  if (n < 2) return n == 1 ? PriceGrid[0].y1 + 1 : 0;
  if (value >= MaxPrice / unit) return PriceGrid[0].y1 + 1;
  if (value <= MinPrice / unit) return PriceGrid[n - 1].y1 - 2;
  for (int i = 0; i + 1 < n; ++i) {
    const double hi = PriceGrid[i].value, lo = PriceGrid[i + 1].value;
    if (!(hi >= value && value >= lo)) continue;
    const int d = PriceGrid[i + 1].y1 - PriceGrid[i].y1;
    int j = hi == lo ? 0 : static_cast<int>(d * (value - lo) / (hi - lo));
    if (i + 2 == n && j == 0) j = 2;
    if (i == 0 && j == d) j = d - 2;
    return PriceGrid[i + 1].y1 - j - 1;
  }
  return PriceGrid[n - 1].y1 - 2;
}

int Tick::OpenInterestToY(double value) const {
  return GridOpenInterestToY(VolumeGrid, VolumeGridCount, value, true);
}

int Tick::ValueAtY(int y, bool atCursor) const {
  if (atCursor) {
    return Ticks && CursorIndex >= 0 && CursorIndex < TickCount ? static_cast<int>(Ticks[CursorIndex].price) : 0;
  }
  return GridYToValue(PriceGrid, PriceGridCount, y);
}

int Tick::VolumeAtY(int y) const { return GridYToValue(VolumeGrid, VolumeGridCount, y); }

// Finds the first point at or right of x: with points at 11 and 16, x 12 gives the second. Left of
// the first point or right of the last the answer is -1.
int Tick::VisiblePointAt(int x) const {
  if (!PricePoints) return -1;
  for (int j = 0; j < VisibleTicks; ++j) {
    if (PricePoints[j].x == x) return j;
    if (j + 1 < VisibleTicks && PricePoints[j].x < x && x <= PricePoints[j + 1].x) return j + 1;
  }
  return -1;
}

// A hit also moves the cursor, with CursorX taking the x asked for and not the point's; a miss
// leaves the cursor alone.
const TickRecord* Tick::PointAtX(int x) {
  const int j = VisiblePointAt(x);
  if (j < 0) return nullptr;
  CursorIndex = FirstIndex + j;
  CursorX = x;
  return &Ticks[CursorIndex];
}

const TickRecord* Tick::StepCursor(int by, int& x, int& y) {
  if (!PricePoints || VisibleTicks <= 0 || !Ticks) {
    x = CursorX;
    y = CursorY;
    return nullptr;
  }
  // A cursor outside the window is pulled to its nearer edge. The early return has ruled out an
  // empty window, so the upper bound is not below the lower one.
  CursorIndex = std::clamp(CursorIndex + by, FirstIndex, EndIndex - 1);
  const ChartPoint& p = PricePoints[CursorIndex - FirstIndex];
  CursorX = x = p.x;
  CursorY = y = p.y;
  return &Ticks[CursorIndex];
}

const TickRecord* Tick::NextPoint(int& x, int& y) { return StepCursor(1, x, y); }

const TickRecord* Tick::PrevPoint(int& x, int& y) { return StepCursor(-1, x, y); }

int Tick::AverageAtX(int x) const {
  const int j = VisiblePointAt(x);
  if (j < 0 || !AveragePoints) return 0;
  return static_cast<int>(AveragePoints[j].value);
}

}  // namespace zenterm
