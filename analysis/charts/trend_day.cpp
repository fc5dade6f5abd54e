/*
 * Turns one day's minute records into the coordinates a trend chart is painted from. Instrument
 * attributes are gathered first, then a load method copies the records into the day's own buffer,
 * and Layout splits the day rectangle into a price and a volume pane. Layout places the price grid
 * before the points, because values become pixels by interpolating between grid lines, and the
 * volume points take their x from the price points. Margins, rectangle, reference price and ranges
 * are read as they stand, so they must be set before Layout. The free grid functions do the
 * conversion both ways.
 */
#include "analysis/charts/trend_day.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/charts/minute_convert.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/time_zones.h"
#include "platform/msgbox.h"

namespace zenterm {

// Both ends of the day count, so 240 minutes give 241 slots.
int TrendAttr::SlotCount() const {
  // The group record comes from the server: a day longer than 24 hours would overrun the buffers.
  return std::clamp(static_cast<int>(groupRecord.dayMinutes) + 1, 1, kTrendRecords);
}

// For an unknown market only the stock and property are filled in and the rest keeps its defaults.
TrendAttr TrendAttrOf(const MarketRegistry& markets, const STKPTR& stock, std::uint32_t property) {
  TrendAttr a;
  a.stock = stock;
  a.Property = property;
  const TMarketData* store = markets.GetMarket(stock.market);
  if (!store) return a;
  a.marketType = store->info.marketType;
  a.marketDate = store->marketClock;
  a.group = std::clamp(store->GetGroupOf(stock.index), 0, kMaxGroups - 1);
  a.groupRecord = store->info.groups[a.group];
  a.groupDate = store->groupTradingDate[a.group];
  if (const NameTableEntry* e = markets.GetNameEntry(stock.Packed())) {
    a.decimals = e->decimals;
    // A divisor of 0 becomes 1 so that it can be divided by.
    a.priceDivisor = e->priceDivisor ? e->priceDivisor : 1;
    a.volumeUnit = e->VolumeUnit();
    std::memcpy(a.code, e->code, sizeof e->code);
  }
  // The index comes with the stock, so it is checked against the capacity before it reaches the
  // per-stock arrays.
  if (stock.index < store->capacity) {
    if (store->quotes) a.quote = store->quotes[stock.index];
    if (store->staticInfo) a.previousOpenInterest = store->staticInfo[stock.index].previousOpenInterest;
  }
  return a;
}

// Gives how many stored price steps make one displayed step, using the divisor's digit count as
// its power of ten. Divisor 1000 with 2 decimals has 4 digits, so one factor of ten remains and
// the unit is 10; divisor 100 with 2 decimals gives 1. The result is never below 1, so dividing by
// it is fine even for divisor 0.
int PriceUnit(std::uint32_t priceDivisor, int decimals) {
  int digits = 0;
  for (std::uint32_t d = priceDivisor; d != 0; d /= 10) ++digits;
  int unit = 1;
  for (int e = digits - decimals - 1; e > 0; --e) unit *= 10;
  return unit;
}

int PriceUnit(const TrendAttr& attr) { return PriceUnit(attr.priceDivisor, attr.decimals); }

void ReportChartMemoryShortage() {
  plat::MessageBox(0, "内存不足，图形无法显示。", "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
}

TickData::TickData() = default;

TickData::~TickData() {
  MemFree(Records);
  MemFree(PricePoints);
  MemFree(VolumePoints);
  MemFree(AveragePoints);
  MemFree(OiPoints);
}

// A large enough buffer is reused with its old contents. On failure Records is null and
// RecordCount 0, so the two stay in step.
bool TickData::EnsureRecords() {
  constexpr std::size_t kBytes = sizeof(MinuteRecord) * kTrendRecords;
  if (Records && MemSize(Records) >= kBytes) return true;
  MemFree(Records);
  Records = static_cast<MinuteRecord*>(MemAlloc(kBytes));
  if (Records) return true;
  RecordCount = 0;
  ReportChartMemoryShortage();
  return false;
}

// A reused list is reset to empty points, so calling this again wipes whatever was already placed.
// On failure the list is null, as the old one has been freed by then.
bool EnsureChartPoints(ChartPoint*& list, int capacity) {
  const std::size_t bytes = sizeof(ChartPoint) * static_cast<std::size_t>(capacity);
  if (list && MemSize(list) >= bytes) {
    std::fill_n(list, capacity, ChartPoint{});
    return true;
  }
  MemFree(list);
  list = static_cast<ChartPoint*>(MemAlloc(bytes));
  if (list) return true;
  ReportChartMemoryShortage();
  return false;
}

namespace {
void TakeInstrument(TickData& day, const TrendAttr& attr) {
  day.Decimals = attr.decimals;
  day.PriceDivisor = attr.priceDivisor;
  day.SlotCount = attr.SlotCount();
}
}  // namespace

bool TickData::LoadFromSeries(const MinuteRecord* records, int count, const TrendAttr& attr) {
  TakeInstrument(*this, attr);
  if (!EnsureRecords()) return false;
  RecordCount = ConvertMinuteSeries(attr.IsStockLike(), records, count, Records, kTrendRecords);
  return true;
}

// A null source counts as an empty day and still returns true; false means only that no buffer
// could be had. Records beyond kTrendRecords are dropped from the end.
bool TickData::LoadRecords(const MinuteRecord* records, int count, const TrendAttr& attr) {
  TakeInstrument(*this, attr);
  if (!EnsureRecords()) return false;
  RecordCount = records ? std::clamp(count, 0, kTrendRecords) : 0;
  if (RecordCount > 0) std::memcpy(Records, records, sizeof(MinuteRecord) * RecordCount);
  return true;
}

bool TickData::LoadTrendFile(const TrendRecord* records, int count, const TrendAttr& attr) {
  TakeInstrument(*this, attr);
  if (!EnsureRecords()) return false;
  RecordCount = records ? std::clamp(count, 0, kTrendRecords) : 0;
  for (int k = 0; k < RecordCount; ++k) {
    // The buffer may still hold another day, so the fields the trend record does not supply are
    // reset first.
    Records[k] = MinuteRecord{};
    Records[k].price = records[k].price;
    Records[k].volume = records[k].volume;
    Records[k].amount = records[k].amount;
  }
  return true;
}

// Layout may set TitleHeight and TimeAxisHeight to 0 when space is short, so the margins have to
// be set again before a layout at a larger size.
void TickData::SetMargins(int left, int right, int titleHeight, int timeLabelWidth, int timeAxisHeight) {
  LeftMargin = left;
  RightMargin = right;
  TitleHeight = titleHeight;
  TimeLabelWidth = timeLabelWidth;
  TimeAxisHeight = timeAxisHeight;
}

void TickData::SetDayRect(const plat::RECT& rect) { DayRect = rect; }

void TickData::FillOpenInterestGaps() {
  if (!Records) return;
  // Walking backwards lets one known value fill a whole run: 0, 0, 500, 0, 520 becomes 500, 500,
  // 500, 520, 520. Gaps at the end stay, as nothing follows them.
  for (int k = RecordCount - 2; k >= 0; --k) {
    if (Records[k].amount <= 0) Records[k].amount = Records[k + 1].amount;
  }
}

std::uint32_t TickData::RecordMaxPrice() const {
  std::uint32_t m = 0;
  for (int k = 0; k < PointCount(); ++k) m = std::max(m, Records[k].price);
  return m;
}

std::uint32_t TickData::RecordMinPrice() const {
  if (PointCount() == 0) return 0;
  // Seeded from the first record, since starting at 0 would always win the comparison.
  std::uint32_t m = Records[0].price;
  for (int k = 1; k < PointCount(); ++k) m = std::min(m, Records[k].price);
  return m;
}

float TickData::RecordMaxVolume() const {
  float m = 0;
  for (int k = 0; k < PointCount(); ++k) m = std::max(m, Records[k].volume);
  return m;
}

float TickData::MaxOpenInterest() const {
  if (PointCount() == 0) return 0;
  float m = Records[0].amount;
  for (int k = 1; k < PointCount(); ++k) m = std::max(m, Records[k].amount);
  return m;
}

float TickData::MinOpenInterest() const {
  if (PointCount() == 0) return 0;
  float m = Records[0].amount;
  for (int k = 1; k < PointCount(); ++k) m = std::min(m, Records[k].amount);
  return m;
}

namespace {

void SetLabelText(char (&text)[7], int hour, int minute) {
  std::snprintf(text, sizeof text, "%02d:%02d", hour % 100, minute % 100);
}

}  // namespace

// y of value v over grid lines whose values fall from the top line down; the first and last
// intervals keep the point one pixel off the border lines.
int GridValueToY(const GridLine* grid, int count, double v) {
  if (count < 1) return 0;
  // Values above the grid are pinned one pixel below its top line, and those under it two pixels
  // above its bottom line.
  if (count == 1 || v > grid[0].value) return grid[0].y1 + 1;
  if (v < grid[count - 1].value) return grid[count - 1].y1 - 2;
  for (int i = 0; i + 1 < count; ++i) {
    const double hi = grid[i].value, lo = grid[i + 1].value;
    if (!(hi >= v && v >= lo)) continue;
    const int d = grid[i + 1].y1 - grid[i].y1;
    // The offset is measured up from the lower line. With lines at y 100 and 160 for values 20 and
    // 10, 12.5 gives 60 * 2.5 / 10 = 15 and so y 145. Equal line values would divide by zero and
    // give 0 instead.
    int e = hi == lo ? 0 : static_cast<int>(d * (v - lo) / (hi - lo));
    // A value exactly on the top or bottom line gets the same distance from the border as one
    // outside the grid.
    if (i == 0 && e == d) e = d - 1;
    if (i + 2 == count && e == 0) e = 2;
    return grid[i + 1].y1 - e;
  }
  return grid[count - 1].y1 - 2;
}

// Value at y over grid lines by integer interpolation; -1 outside the grid.
int GridYToValue(const GridLine* grid, int count, int y) {
  // The inverse of GridValueToY, in whole numbers: with lines at 100 and 160 for 20 and 10, y 145
  // gives 10 + 10 * 15 / 60 = 12. The fraction is lost, so a round trip need not return the exact
  // value. A y on a shared line is taken by the upper interval, which yields that line's own
  // value.
  for (int i = 0; i + 1 < count; ++i) {
    const int y0 = grid[i].y1, y1 = grid[i + 1].y1;
    if (y < y0 || y > y1) continue;
    const int lo = static_cast<int>(grid[i + 1].value);
    if (y1 == y0) return lo;
    const int span = static_cast<int>(grid[i].value - grid[i + 1].value);
    return lo + span * (y1 - y) / (y1 - y0);
  }
  return -1;
}

int TickData::PriceToY(double value) const { return GridValueToY(PriceGrid, PriceGridCount, value); }

int GridOpenInterestToY(const GridLine* grid, int count, double value, bool wholeDifference) {
  // Open interest uses the upper half of the volume grid, the lines that carry a second value.
  const int last = (count - 1) / 2;
  if (last < 0) return 0;
  if (last == 0) return grid[0].y1;
  for (int i = 0; i < last; ++i) {
    const double hi = grid[i].value2, lo = grid[i + 1].value2;
    if (!(hi >= value && value >= lo)) continue;
    const int d = grid[i + 1].y1 - grid[i].y1;
    // With wholeDifference set, the distance above the lower line loses its fraction before
    // scaling, so 2.7 counts as 2.
    const double above = wholeDifference ? std::trunc(value - lo) : value - lo;
    const int e = hi == lo ? 0 : static_cast<int>(d * above / (hi - lo));
    // A value on the top line is drawn one pixel below it.
    if (i == 0 && e == d) return grid[1].y1 - e + 1;
    return grid[i + 1].y1 - e;
  }
  return grid[last].y1;
}

int TickData::OpenInterestToY(double value) const {
  return GridOpenInterestToY(VolumeGrid, VolumeGridCount, value, false);
}

// The result is in display units like the grid values, so it needs multiplying by the price unit
// to compare with a record's price.
int TickData::YToPrice(int y) const { return GridYToValue(PriceGrid, PriceGridCount, y); }

int TickData::YToVolume(int y) const { return GridYToValue(VolumeGrid, VolumeGridCount, y); }

void TickData::VolumeSpan(int& top, int& bottom) const {
  // A ratio above 0.9 stands for a chart without a volume pane; callers get -1 for both ends.
  if (PriceRatio > 0.9f) {
    top = bottom = -1;
    return;
  }
  top = VolumeRect.top + TitleHeight;
  bottom = VolumeRect.bottom - TimeAxisHeight;
}

void TickData::VolumeArea(plat::RECT& rect) const {
  rect = VolumeRect;
  rect.bottom -= TimeAxisHeight;
}

void TickData::Layout(const TrendAttr& attr, const TimeZoneTable& zones, float priceRatio, int gridHalfCount) {
  TakeInstrument(*this, attr);
  PriceRatio = priceRatio;
  if (Records) {
    std::snprintf(DateText, sizeof DateText, "%02u/%02u", PackedMonth(TradeDate), PackedDay(TradeDate));
  }
  std::ranges::fill(PriceGrid, GridLine{});
  std::ranges::fill(VolumeGrid, GridLine{});
  std::ranges::fill(TimeGrid, TimeLine{});
  std::ranges::fill(TimeLabels, TimeLabel{});
  PriceGridCount = TimeGridCount = VolumeGridCount = TimeLabelCount = 0;

  const plat::RECT& r = DayRect;
  const bool noVolume = PriceRatio > 0.9f;
  // The ratio splits only what remains after two title heights and the time strip. A day 400 high
  // with title 18, strip 16 and ratio 0.7 gives 348 * 0.7 = 243, plus 36, so the divider is at
  // 279.
  int divider = r.top + static_cast<int>((r.bottom - r.top - 2 * TitleHeight - TimeAxisHeight) * PriceRatio) +
                2 * TitleHeight;
  auto setPanes = [&] {
    PriceRect = {r.left, r.top, r.right, divider};
    VolumeRect = {r.left, divider, r.right, r.bottom};
  };
  // TitleHeight may drop to 0 below while the size tests must go on using the full title, so it is
  // kept here. The tests read the divider and TimeAxisHeight live and can change their answer
  // after either is altered.
  const int title = TitleHeight;
  auto priceSmall = [&] { return 2 * title + 1 >= divider - r.top; };
  auto volumeSmall = [&] { return title + TimeAxisHeight + 1 >= r.bottom - divider; };
  setPanes();

  if (noVolume || (!priceSmall() && !volumeSmall())) {
    // The volume points copy their x from the price points, so they are placed only when the price
    // layout succeeded.
    if (LayoutPrices(attr, zones, gridHalfCount)) LayoutVolumes(attr);
  } else if (!priceSmall()) {
    // Only the volume pane is too small here. If the price pane can spare the room, the divider
    // moves up; otherwise the time strip is given up and its height goes to the volume pane.
    if (4 * title + 1 < divider - r.top) {
      divider = r.bottom - 2 * title - TimeAxisHeight - 1;
    } else {
      divider = r.bottom - title - TimeAxisHeight - 1;
      TimeAxisHeight = 0;
    }
    setPanes();
    if (priceSmall()) TitleHeight = 0;
    const bool ok = LayoutPrices(attr, zones, gridHalfCount);
    if (volumeSmall()) TitleHeight = 0;
    if (ok) LayoutVolumes(attr);
  } else {
    // The price pane keeps three title heights from the client top when the volume pane can spare them.
    if (3 * title + TimeAxisHeight + 1 < r.bottom - divider) divider = 3 * title + 1;
    setPanes();
    if (priceSmall()) TitleHeight = 0;
    if (volumeSmall()) TimeAxisHeight = 0;
    const bool ok = LayoutPrices(attr, zones, gridHalfCount);
    // The title may have been dropped for the price pane only. It returns for the volume pane if
    // that has room, which may be the case only because the time strip was just removed.
    if (!volumeSmall()) TitleHeight = title;
    if (ok) LayoutVolumes(attr);
  }
  // This has to follow LayoutPrices and LayoutVolumes, which set these positions anew.
  if (priceSmall()) CaptionPos[0] = CaptionPos[1] = CaptionPos[8] = CaptionPos[9] = kCaptionHidden;
  if (!noVolume && volumeSmall()) CaptionPos[16] = CaptionPos[17] = kCaptionHidden;
}

bool TickData::LayoutPrices(const TrendAttr& attr, const TimeZoneTable& zones, int gridHalfCount) {
  const plat::RECT& r = DayRect;
  const int divider = PriceRect.bottom;
  const int unit = PriceUnit(attr);
  const int plotHeight = divider - r.top - 2 * TitleHeight;
  const int plotWidth = r.right - r.left - LeftMargin - RightMargin;

  CaptionPos[0] = r.left + 2;
  CaptionPos[1] = r.top + 2;
  CaptionPos[8] = r.left + LeftMargin + 2;
  CaptionPos[9] = r.top + TitleHeight + 4;
  Borders[0] = {r.left - 1, r.top + TitleHeight, r.right + 1, r.top + TitleHeight};
  Borders[1] = {r.left - 1, divider, r.right + 1, divider};
  VolumeTop = PriceRatio > 0.9f ? -10 : divider;
  PlacePriceGrid(gridHalfCount, plotHeight, unit);

  // The list must exist before LayoutTimeAxis, which writes each point's hour and minute.
  // PlacePricePoints then fills in the other fields and must not reset the list.
  if (!EnsureChartPoints(PricePoints, kTrendPoints)) return false;
  LayoutTimeAxis(attr, zones, plotWidth);
  const int count = PlacePricePoints(plotWidth, unit);
  // Average price: the day's turnover when the series gives it, else price x volume summed.
  if (count == 0 || !EnsureChartPoints(AveragePoints, kTrendPoints)) return count == 0;
  PlaceAveragePoints(count, unit);
  return true;
}

void TickData::PlacePriceGrid(int gridHalfCount, int plotHeight, int unit) {
  const plat::RECT& r = DayRect;
  int n = 0;
  if (gridHalfCount > 0) {
    n = 2 * gridHalfCount + 1;
  } else {
    // Two intervals per 60 pixels, plus one line, keep the count odd so that the reference price
    // has a middle line: 180 pixels give 7 lines, and under 60 pixels there are 3.
    const int q = plotHeight / 60;
    n = q > 0 ? 2 * q + 1 : 3;
  }
  n = std::min(n, kTrendGridLines);
  const int m = n / 2;
  const double refReal = static_cast<double>(RefPrice) / unit;
  const int refUnits = RefPrice / unit;
  for (int i = 0; i < n; ++i) {
    GridLine& g = PriceGrid[i];
    const int y = r.top + 2 * TitleHeight + plotHeight * i / (n - 1);
    g.x1 = r.left + LeftMargin;
    g.x2 = r.right - RightMargin;
    g.y1 = g.y2 = y;
    double value;
    if (i == m) {
      value = refUnits;
      g.colorKind = 2;
    } else if (i < m) {
      // With a PriceStep the lines are that many units apart; without one they divide the way from
      // the reference to the day's high. For unit 10, reference 10000, high 10300 and m 3, the
      // lines above the middle are 1010, 1020 and 1030.
      value = PriceStep != 0 ? refReal + static_cast<double>(PriceStep) * (m - i)
                             : (RefPrice + static_cast<std::int64_t>(MaxPrice - RefPrice) * (m - i) / m) /
                                   static_cast<double>(unit);
      g.colorKind = 1;
    } else {
      // The lower half is spaced by its own distance to the day's low, so without a PriceStep the
      // two halves can have different scales.
      value = PriceStep != 0
                  ? refUnits - static_cast<double>(i - m) * PriceStep
                  : refReal - static_cast<double>(static_cast<std::int64_t>(RefPrice - MinPrice) * (i - m) / m / unit);
      g.colorKind = 3;
    }
    g.value = static_cast<float>(value);
    g.percent = refUnits == 0 ? 0.0f : static_cast<float>((value - refUnits) * 100 / refUnits);
    g.labelShown = 1;
  }
  PriceGridCount = n;
  if (n >= 2 && PriceGrid[1].y1 - PriceGrid[0].y1 < kMinLabelSpacing) {
    for (int i = 0; i < n; ++i) PriceGrid[i].labelShown = 0;
  }
}

int TickData::PlacePricePoints(int plotWidth, int unit) {
  const plat::RECT& r = DayRect;
  const int slotSpan = std::max(SlotCount - 1, 1);
  const int count = std::min(PointCount(), kTrendPoints);
  // The last slot would fall on the right margin itself, so x is held one pixel inside the plot.
  // The 64-bit product keeps slot times width from overflowing.
  auto pointX = [&](int k) {
    return std::min(r.left + LeftMargin + static_cast<int>(static_cast<std::int64_t>(k) * plotWidth / slotSpan),
                    r.right - RightMargin - 1);
  };
  const double divisor = PriceDivisor ? PriceDivisor : 1;
  for (int k = 0; k < count; ++k) {
    const MinuteRecord& rec = Records[k];
    ChartPoint& p = PricePoints[k];
    p.x = pointX(k);
    // Rounds to the nearest display unit, halves upward: price 10005 with unit 10 becomes 1001.
    p.y = PriceToY(std::floor((rec.price + unit * 5.0 / 10) / unit));
    p.value = static_cast<float>(rec.price / divisor);
    p.price = rec.price;
    p.volume = rec.volume;
    p.amount = rec.amount;
  }
  return count;
}

// A non-zero turnover replaces the sum, so it is read as the day's running total, while volumes
// are added up minute by minute. Without turnover, 2 at 100 and 3 at 110 give 530 / 5 = 106.
void TickData::PlaceAveragePoints(int count, int unit) {
  double a = 0, v = 0;
  bool anyVolume = false;
  for (int k = 0; k < count; ++k) {
    const MinuteRecord& rec = Records[k];
    a = rec.turnover != 0 ? rec.turnover : a + static_cast<double>(rec.price) * rec.volume;
    v += rec.volume;
    ChartPoint& p = AveragePoints[k];
    // A minute without trades repeats the previous average so the line stays level; the first
    // minute has none and uses its own price.
    if (v == 0 || std::fabs(rec.volume) <= 0.00001) {
      if (k == 0) {
        p.value = static_cast<float>(rec.price);
        p.y = PriceToY(static_cast<double>(rec.price) / unit);
      } else {
        p = AveragePoints[k - 1];
      }
    } else {
      anyVolume = true;
      const double average = a / v;
      p.value = static_cast<float>(average);
      p.y = PriceToY(average / unit);
    }
    p.x = PricePoints[k].x;
  }
  // With no volume all day there is no average, and a null list stands for that.
  if (!anyVolume) {
    MemFree(AveragePoints);
    AveragePoints = nullptr;
  }
}

void TickData::LayoutTimeAxis(const TrendAttr& attr, const TimeZoneTable& zones, int plotWidth) {
  const plat::RECT& r = DayRect;
  const int divider = PriceRect.bottom;
  const int slotSpan = std::max(SlotCount - 1, 1);
  const bool firstOfArea = DayRole == 1 || DayRole == 2;
  const bool lastOfArea = DayRole == 1 || DayRole == 3;
  int prev = OffsetToMinute(attr.groupRecord, 0);
  for (int s = 0; s < SlotCount; ++s) {
    const int c = OffsetToMinute(attr.groupRecord, static_cast<std::uint16_t>(s));
    const bool first = s == 0, last = s == SlotCount - 1;
    if (s < PointCount() && s < kTrendPoints) {
      // The last slot is stamped with the end of its minute. When a slot jumps ahead, the stamp
      // continues from the one before: after minute 689, a slot at 780 is stamped 690, which is
      // 11:30.
      const int q = last ? c + 1 : c;
      // The first minute of a session carries the previous session's close.
      const int stamp = prev + 1 < q ? prev + 1 : q;
      PricePoints[s].hour = stamp / 60 % 24;
      PricePoints[s].minute = stamp % 60;
      prev = last ? q - 1 : q;
    }
    // Inner lines mark the end of a minute and so sit one slot further on: slot 59 at minute 629
    // puts the 10:30 line at slot 60. The first slot and the last two keep their own x.
    const int lineMinute = first || s == SlotCount - 2 ? c : c + 1;
    const int xSlot = first ? 0 : s >= SlotCount - 2 ? s : s + 1;
    if (lineMinute % 30 != 0 && !first && !last) continue;
    if (TimeGridCount >= kTrendGridLines) break;
    const int x = r.left + LeftMargin + static_cast<int>(static_cast<std::int64_t>(xSlot) * plotWidth / slotSpan);
    int hour = lineMinute / 60 % 24;
    const int minute = lineMinute % 60;
    TimeLine& line = TimeGrid[TimeGridCount++];
    line.x1 = line.x2 = x;
    line.y1 = r.top + 2 * TitleHeight;
    line.y2 = divider;
    // Minutes are stored as hundredths of an hour, so 10:30 becomes 1050. This is taken before the
    // zone shift, which affects only the label.
    line.time = hour * 100 + minute * 100 / 60;
    if (TimeLabelCount < kTrendTimeLabels) {
      TimeLabel& label = TimeLabels[TimeLabelCount++];
      ShiftZoneHour(zones, attr.stock.market, attr.group, hour);
      SetLabelText(label.text, hour, minute);
      label.x = x - TimeLabelWidth / 2;
      label.y = VolumeRect.bottom - TimeAxisHeight + 2;
      label.minute = minute;
    }
  }
  if (TimeGridCount == 0) return;
  TimeGrid[0].x1 -= 1;
  TimeGrid[0].x2 -= 1;
  // The outer lines of the area run up through the second title strip, while lines between
  // neighbouring days start below it.
  if (firstOfArea) TimeGrid[0].y1 = r.top + TitleHeight;
  if (TimeLabelCount > 0) TimeLabels[0].x -= 1;
  if (lastOfArea) TimeGrid[TimeGridCount - 1].y1 = r.top + TitleHeight;

  // Every k-th label, with k the smallest step that keeps labels apart.
  int k = 1;
  for (; k < TimeLabelCount; ++k) {
    bool apart = true;
    for (int j = k; j < TimeLabelCount && apart; j += k) {
      apart = TimeGrid[j].x1 - TimeGrid[j - k].x1 >= TimeLabelWidth + 5;
    }
    if (apart) break;
  }
  // Moves on by one when the step would land on a different minute: half-hour labels from 9:00
  // with k 3 would show 10:30 next, while 4 shows 11:00.
  if (k > 1 && k < TimeLabelCount && TimeLabels[k].minute != TimeLabels[0].minute) ++k;
  for (int j = 0; j < TimeLabelCount; ++j) TimeLabels[j].shown = j % k == 0;
}

void TickData::LayoutVolumes(const TrendAttr& attr) {
  const int top = VolumeRect.top + TitleHeight;
  const int bottom = VolumeRect.bottom - TimeAxisHeight;
  const int h = bottom - top;
  if (h < 1) return;
  CaptionPos[16] = DayRect.left + LeftMargin + 2;
  CaptionPos[17] = VolumeRect.top + 4;
  // An even number of intervals guarantees a middle line, where the open-interest scale ends.
  int n = 2 * (h / 60);
  if (n == 0) n = 2;
  n = std::min(n, kTrendGridLines - 1);
  const int half = n / 2;
  for (int i = 0; i <= n; ++i) {
    GridLine& g = VolumeGrid[i];
    g.y1 = g.y2 = top + h * i / n;
    g.x1 = VolumeRect.left + LeftMargin;
    g.x2 = VolumeRect.right - RightMargin;
    // Without volume the lines simply count down to 0, so their values still fall from line to
    // line as the interpolation expects.
    g.value = MaxVolume != 0 ? MaxVolume - i * MaxVolume / n : static_cast<float>(n - i);
    g.percent = static_cast<float>(100 - i * (100 / n));
    // Futures spread open interest over the upper half only: with 4 intervals and a range of 1000
    // to 1200, the first three lines carry 1200, 1100 and 1000.
    if (attr.IsFutures() && i <= half) g.value2 = (half - i) * (MaxOI - MinOI) / half + MinOI;
    g.labelShown = 1;
  }
  VolumeGrid[n].x1 = VolumeRect.left;
  VolumeGrid[n].x2 = VolumeRect.right;
  VolumeGridCount = n + 1;
  if (VolumeGrid[1].y1 - VolumeGrid[0].y1 < kMinLabelSpacing) {
    for (int i = 0; i <= n; ++i) VolumeGrid[i].labelShown = 0;
  }

  const int count = std::min(PointCount(), kTrendPoints);
  if (!EnsureChartPoints(VolumePoints, kTrendPoints)) return;
  for (int k = 0; k < count; ++k) {
    VolumePoints[k].x = PricePoints[k].x;
    // The largest volume stops two pixels below the pane's top: with bottom 300 and h 100 it
    // reaches y 202. An all-zero day or a pane under 3 pixels keeps every point on the bottom
    // line.
    VolumePoints[k].y = MaxVolume == 0 || h < 3 ? bottom
                                                : static_cast<int>(bottom - Records[k].volume * (h - 2) / MaxVolume);
  }
  if (!attr.IsFutures()) return;
  if (!EnsureChartPoints(OiPoints, kTrendPoints)) return;
  for (int k = 0; k < count; ++k) {
    OiPoints[k].x = std::min(PricePoints[k].x, DayRect.right - RightMargin - 1);
    OiPoints[k].y = OpenInterestToY(Records[k].amount);
  }
}

}  // namespace zenterm
