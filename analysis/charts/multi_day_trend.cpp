/*
 * Keeps the trading days of a minute-trend view, oldest first, and gives them one common scale.
 * Days come in through SetToday and PrependDay; Layout then places a rectangle for each, gathers
 * the extremes, fits prices and volumes to the grid and writes the results into each day before
 * laying it out. The price, volume and open-interest extremes are shared working values that those
 * steps hand on, so their order matters, and 0 serves as "no value yet". The cursor methods search
 * the days' price points and find nothing in a day that has none.
 */
#include "analysis/charts/multi_day_trend.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "analysis/core/date_util.h"
#include "analysis/core/market_registry.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {


bool IsWeekend(PackedTime t) {
  const int weekday = WeekdayOfDate(t);
  return weekday == 0 || weekday == 6;
}

// Lowers low and raises high to the values given, where non-zero; an unset (0) bound takes them.
void Widen(std::int32_t& low, std::int32_t& high, std::uint32_t byLow, std::uint32_t byHigh) {
  if (byLow != 0 && (low == 0 || static_cast<std::int32_t>(byLow) < low)) low = static_cast<std::int32_t>(byLow);
  if (byHigh != 0 && static_cast<std::int32_t>(byHigh) > high) high = static_cast<std::int32_t>(byHigh);
}

}  // namespace

CMultiTrend::CMultiTrend(const MarketRegistry& markets)
    : readDayBar([&markets](const TrendAttr& attr, PackedTime date, BarRecord pair[2]) {
        // attr.code has to be zero-terminated, as its length is found by scanning.
        const std::string_view code(attr.code, std::char_traits<char>::length(attr.code));
        return markets.ReadDayBar(attr.stock.market, code, date, pair) != 0;
      }) {}

CMultiTrend::~CMultiTrend() = default;

void CMultiTrend::Clear() { Days.clear(); }

void CMultiTrend::RemoveOldestDay() {
  if (!Days.empty()) Days.erase(Days.begin());
}

void CMultiTrend::KeepNewestDay() {
  if (Days.size() >= 2) Days.erase(Days.begin(), Days.end() - 1);
}

void CMultiTrend::SetToday(const MinuteRecord* records, int count, const TrendAttr& attr) {
  if (!Days.empty() && Days.back()->IsHistory) return;
  if (Days.empty()) {
    auto* day = new (std::nothrow) TickData;
    if (!day) {
      ReportChartMemoryShortage();
      return;
    }
    Days.emplace_back(day);
  }
  TickData& today = *Days.back();
  // A quote without a last price loads the day with a count of 0, whatever count was passed.
  today.LoadFromSeries(records, attr.quote.last != 0 ? count : 0, attr);

  PackedTime date = attr.marketDate;
  // A weekend date, or one that differs from the group's, moves back at least one day and on to a
  // weekday: a differing Monday passes Sunday and Saturday and stops on Friday.
  if (IsWeekend(date) || CompareDateOnly(date, attr.groupDate) != 0) {
    // At most a week back: an invalid date does not move.
    for (int step = 0; step < 7; ++step) {
      const PackedTime before = date;
      PackedTimePrevDay(&date);
      if (date == before || !IsWeekend(date)) break;
    }
  }
  today.TradeDate = PackedDateOf(date);
}

bool CMultiTrend::PrependDay(const MinuteRecord* records, int count, const TrendAttr& attr) {
  auto* day = new (std::nothrow) TickData;
  if (!day) {
    plat::MessageBox(0, "内存不足，无法显示更多数据。", "提示", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
    return false;
  }
  day->LoadRecords(records, count, attr);
  day->IsHistory = 1;
  // Inserting at the front keeps Days oldest first only if the caller adds past days from the
  // newest back.
  Days.emplace(Days.begin(), day);
  return true;
}

void CMultiTrend::SetArea(const plat::RECT& rect) { Area = rect; }

plat::RECT CMultiTrend::PlotRect() const {
  return {Area.left + ValueWidth, Area.top + 2 * TitleHeight, Area.right - PercentWidth, Area.bottom - TimeAxisHeight};
}

// Picks a price, replaces it when it is unusable, then moves MinPrice or MaxPrice until the price
// lies in the middle. It expects GatherExtremes to have filled both, and leaves the result in
// RefPrice as well.
std::int32_t CMultiTrend::ReferencePrice(const TrendAttr& attr) {
  const std::int32_t divisor = static_cast<std::int32_t>(attr.priceDivisor ? attr.priceDivisor : 1);
  std::int32_t r = 0;
  if (Days.size() == 1 && Days[0]->IsHistory) {
    const TickData& day = *Days[0];
    BarRecord pair[2] = {};
    if (readDayBar && readDayBar(attr, day.TradeDate, pair)) {
      // pair[0] is the bar before the shown day; its close stands in when it has no settlement.
      r = static_cast<std::int32_t>(pair[0].settlement != 0 ? pair[0].settlement : pair[0].close);
    } else {
      r = day.PointCount() > 0 ? static_cast<std::int32_t>(day.Records[0].price) : (MaxPrice + MinPrice) / 2;
    }
  } else {
    r = static_cast<std::int32_t>(attr.quote.previousClose);
  }

  if (r == 0 && MaxPrice == 0 && MinPrice == 0) {
    r = 100 * divisor;
  } else if (r == 0 || (attr.Property & 8) != 0) {
    r = (MaxPrice + MinPrice) / 2;
  }
  const int unit = PriceUnit(attr);
  // Only a remainder of at least half a unit changes the price: with a unit of 5, 1003 leaves 3
  // and becomes 1005, while 1001 leaves 1 and stays.
  if (unit != 1 && r % unit >= unit * 5 / 10) r = (r / unit + 1) * unit;
  if (MaxPrice == 0 && MinPrice == 0) {
    MaxPrice = static_cast<std::int32_t>(r + r * 0.1);
    MinPrice = static_cast<std::int32_t>(r - r * 0.1);
  }
  if (r < 1) {
    if (MaxPrice == 0 || MinPrice == 0) {
      MaxPrice = 2 * divisor;
      MinPrice = 0;
      r = divisor;
    } else {
      r = (MaxPrice + MinPrice) / 2;
    }
  }

  if (r == MaxPrice && r == MinPrice) {
    MaxPrice = static_cast<std::int32_t>(r * 1.1);
    MinPrice = static_cast<std::int32_t>(r * 0.9);
  } else if (r >= MaxPrice) {
    MaxPrice = 2 * r - MinPrice;
  } else if (MinPrice >= r) {
    MinPrice = 2 * r - MaxPrice;
  } else if (MaxPrice - r >= r - MinPrice) {
    // The farther extreme is kept and the nearer one mirrored: with r = 1000 and a range of 990 to
    // 1030, MinPrice becomes 2000 - 1030 = 970.
    MinPrice = 2 * r - MaxPrice;
  } else {
    MaxPrice = 2 * r - MinPrice;
  }
  if (r != 0 && static_cast<double>(MaxPrice - r) / r < 0.0001) {
    MaxPrice = static_cast<std::int32_t>(r + r * 0.0001);
    MinPrice = static_cast<std::int32_t>(r - r * 0.0001);
  }
  RefPrice = r;
  return r;
}

void CMultiTrend::Layout(const TrendAttr& attr, const TimeZoneTable& zones, int valueWidth, int percentWidth,
                         int titleHeight, int timeLabelWidth, int timeAxisHeight) {
  // The extremes restart at 0 because the gathering step mostly widens them and would otherwise
  // keep values of days since removed.
  MinPrice = MaxPrice = RefPrice = 0;
  MaxVolume = MaxOI = MinOI = 0;
  ValueWidth = valueWidth;
  PercentWidth = percentWidth;
  TitleHeight = titleHeight;
  TimeLabelWidth = timeLabelWidth;
  TimeAxisHeight = timeAxisHeight;
  PlaceDays();
  GatherExtremes(attr);
  const int plotHeight = Area.bottom - Area.top - 2 * TitleHeight - TimeAxisHeight;
  const int priceHeight = static_cast<int>(std::floor(plotHeight * PriceRatio));
  const PriceGrid grid = ScalePrices(attr, priceHeight);
  ScaleVolumes(attr, priceHeight);

  const int n = DayCount();
  for (const auto& day : Days) {
    // The common scale has to be in the day before its own Layout runs, or the days would not
    // share it.
    day->MaxPrice = MaxPrice;
    day->MinPrice = MinPrice;
    day->RefPrice = RefPrice;
    day->MaxVolume = MaxVolume;
    day->MaxOI = MaxOI;
    day->MinOI = MinOI;
    day->PriceStep = grid.priceStep;
    day->Layout(attr, zones, PriceRatio, grid.halfCount);
    for (int t = 0; t < day->TimeGridCount; ++t) {
      day->TimeGrid[t].drawn = n == 1 || t == 0 || t == day->TimeGridCount - 1;
    }
  }
}

void CMultiTrend::PlaceDays() {
  // One rectangle per day: the first carries the value labels, the last the percent labels.
  const int n = DayCount();
  const int w = Area.right - Area.left - ValueWidth - PercentWidth;
  DayRects.clear();
  for (int i = 0; i < n; ++i) {
    TickData& day = *Days[i];
    plat::RECT rect{0, Area.top, 0, Area.bottom};
    if (n == 1) {
      day.SetMargins(ValueWidth, PercentWidth, TitleHeight, TimeLabelWidth, TimeAxisHeight);
      rect.left = Area.left + 1;
      rect.right = Area.right;
      // DayRole is 1 for a lone day, 2 for the first of several, 3 for the last and 4 for those
      // between.
      day.DayRole = 1;
    } else if (i == 0) {
      day.SetMargins(ValueWidth, 0, TitleHeight, TimeLabelWidth, TimeAxisHeight);
      rect.left = Area.left + 1;
      rect.right = Area.left + ValueWidth + w / n;
      day.DayRole = 2;
    } else {
      const bool last = i == n - 1;
      day.SetMargins(0, last ? PercentWidth : 0, TitleHeight, TimeLabelWidth, TimeAxisHeight);
      // Multiplying before dividing keeps rounding errors from adding up: for three days and w =
      // 1000 the right edges lie at 333, 666 and 1000 plus the margins, and each later day starts
      // one pixel after its neighbour.
      rect.left = Area.left + ValueWidth + w * i / n + 1;
      rect.right = last ? Area.left + ValueWidth + PercentWidth + w : Area.left + ValueWidth + w * (i + 1) / n;
      day.DayRole = last ? 3 : 4;
    }
    DayRects.push_back(rect);
    day.SetDayRect(rect);
  }
}

void CMultiTrend::GatherExtremes(const TrendAttr& attr) {
  // Common extremes over the days' non-zero values.
  for (const auto& day : Days) {
    day->FillOpenInterestGaps();
    day->DayMaxOI = day->MaxOpenInterest();
    day->DayMinOI = day->MinOpenInterest();
    Widen(MinPrice, MaxPrice, day->RecordMinPrice(), day->RecordMaxPrice());
    MaxVolume = std::max(MaxVolume, day->RecordMaxVolume());
    if (day->DayMaxOI != 0) {
      if (MaxOI == 0) {
        MaxOI = day->DayMaxOI;
        MinOI = day->DayMinOI;
      } else {
        MaxOI = std::max(MaxOI, day->DayMaxOI);
        if (day->DayMinOI != 0) MinOI = MinOI == 0 ? day->DayMinOI : std::min(MinOI, day->DayMinOI);
      }
    }
  }

  // The day's quote widens the range: the day bar of a past day, the live quote otherwise.
  const int n = DayCount();
  const RealQuote& q = attr.quote;
  if (n == 1 && Days[0]->IsHistory) {
    BarRecord pair[2] = {};
    if (readDayBar && readDayBar(attr, Days[0]->TradeDate, pair)) Widen(MinPrice, MaxPrice, pair[1].low, pair[1].high);
  } else if (q.low != 0 && q.high != 0) {
    if (n > 1) {
      Widen(MinPrice, MaxPrice, q.low, q.high);
    } else if (n == 1) {
      // Today alone takes the quote's range as it stands, replacing the extremes of the minutes;
      // several days are only widened by it.
      MinPrice = static_cast<std::int32_t>(q.low);
      MaxPrice = static_cast<std::int32_t>(q.high);
    }
  }
}

// Looks for a count of grid intervals per half that divides the price span evenly, between about
// 45 pixels each (k0) and 35 (j). With priceHeight 630 a half has 315 pixels, so k0 is 7 and j is
// 9; a span of 24 units does not divide by 7 but does by 8, giving 8 intervals of 3 units. If no
// count fits, both grid values stay 0.
CMultiTrend::PriceGrid CMultiTrend::ScalePrices(const TrendAttr& attr, int priceHeight) {
  const int unit = PriceUnit(attr);
  const double half = priceHeight * 0.5;
  int k0 = static_cast<int>(std::floor(static_cast<long double>(half) * (1.0L / 45) + 0.5L));
  PriceGrid grid;
  // The reference price may move the extremes: whether there were any is asked before.
  const bool anyPrice = MinPrice != 0 && MaxPrice != 0;
  RefPrice = ReferencePrice(attr);
  if (!anyPrice) return grid;
  const int top = (MaxPrice + unit * 5 / 10) / unit;
  const int bottom = MinPrice / unit;
  const int span = RefPrice / unit - bottom;
  const int j = std::max(1, static_cast<int>(std::floor(static_cast<long double>(half) * (1.0L / 35) + 0.5L)));
  k0 = std::max(k0, 1);
  const int k = std::max(k0, std::min(j, 7));
  if (k < span) {
    for (int c = k0; c <= j; ++c) {
      if (span % c == 0) {
        grid.halfCount = c;
        grid.priceStep = span / c;
        break;
      }
    }
  } else {
    // The span has no more units than intervals wanted, so each interval is one unit.
    grid.halfCount = k;
    grid.priceStep = 1;
  }
  MaxPrice = top * unit;
  MinPrice = bottom * unit;
  return grid;
}

void CMultiTrend::ScaleVolumes(const TrendAttr& attr, int priceHeight) {
  // Volume scale: whole multiples of the grid's interval count.
  const int volumeHeight = Area.bottom - priceHeight - TimeAxisHeight - 3 * TitleHeight;
  // The count is even and at least 2, so its half, used as a divisor below, is never 0. A height
  // of 200 gives 2 * 3 = 6.
  const int m = std::max(2, 2 * (volumeHeight / 60));
  if (m > MaxVolume) {
    const bool hundreds = attr.marketType == 1 || attr.marketType == 4 || attr.NoTickDetail();
    MaxVolume = static_cast<float>(hundreds ? m * 100 : m);
  }
  const float before = MaxVolume;
  // Rounds up to a multiple of m: 1000 with m = 6 drops to 996 and then becomes 1002.
  MaxVolume = static_cast<float>(m * std::floor(MaxVolume / m));
  if (MaxVolume < before) MaxVolume += m;

  // Open interest over the upper half of the volume grid.
  const int h = m / 2;
  if (MaxOI == MinOI) MaxOI += h;
  if (MaxOI - MinOI < h) MaxOI = MaxOI > h ? 2 * MaxOI - h : h;
  const float range = MaxOI - MinOI;
  const float whole = h * std::floor(range / h);
  // MinOI stays put and the range above it grows to a multiple of h: 1000 to 1010 with h = 3
  // becomes 1000 to 1012.
  MaxOI = MinOI + whole + (range > whole ? h : 0);
}

// The first day can answer for all, as Layout gives them the same price scale and the same top and
// bottom.
int CMultiTrend::YToPrice(int y) const { return Days.empty() ? -1 : Days[0]->YToPrice(y); }

int CMultiTrend::YToVolume(int y) const { return Days.empty() ? -1 : Days[0]->YToVolume(y); }

// The first day whose rectangle holds x decides, both edges included. Between two points the
// right-hand one is taken: with points at 100 and 104, x from 101 to 104 gives the second. Left of
// the first point or right of the last there is no hit, and the outputs stay untouched.
bool CMultiTrend::FindAtX(int x, int& dayIndex, int& point) const {
  for (int d = 0; d < DayCount(); ++d) {
    const TickData& day = *Days[d];
    if (x < day.DayRect.left || x > day.DayRect.right) continue;
    if (!day.PricePoints) return false;
    const int count = std::min(day.PointCount(), kTrendPoints);
    for (int j = 0; j < count; ++j) {
      if (day.PricePoints[j].x == x) {
        dayIndex = d;
        point = j;
        return true;
      }
      if (j + 1 < count && day.PricePoints[j].x < x && x <= day.PricePoints[j + 1].x) {
        dayIndex = d;
        point = j + 1;
        return true;
      }
    }
    return false;
  }
  return false;
}

void CMultiTrend::TrackX(int x) {
  int d = 0, j = 0;
  if (!FindAtX(x, d, j)) return;
  CursorDay = d;
  CursorPoint = j;
  CursorX = x;
}

const ChartPoint* CMultiTrend::PointAtX(int x, std::uint8_t& isHistory) const {
  int d = 0, j = 0;
  if (!FindAtX(x, d, j)) return nullptr;
  isHistory = Days[d]->IsHistory;
  // The pointer leads into the day's own points, so it must not be kept once that day is removed.
  return &Days[d]->PricePoints[j];
}

float CMultiTrend::AverageAtX(int x) const {
  int d = 0, j = 0;
  if (!FindAtX(x, d, j) || !Days[d]->AveragePoints) return 0;
  return Days[d]->AveragePoints[j].value;
}

namespace {
int LaidOutPoints(const TickData& day) { return day.PricePoints ? std::min(day.PointCount(), kTrendPoints) : 0; }
}  // namespace

const ChartPoint* CMultiTrend::NextPoint(int& x) {
  // The cursor can be left on a day that has since been removed or has no points; then it does not
  // move.
  if (CursorDay < 0 || CursorDay >= DayCount() || LaidOutPoints(*Days[CursorDay]) == 0) {
    x = CursorX;
    return nullptr;
  }
  if (CursorPoint + 1 < LaidOutPoints(*Days[CursorDay])) {
    ++CursorPoint;
  } else {
    // After a day's last point the cursor enters the next day that has points; with none left it
    // stays on the last point.
    for (int d = CursorDay + 1; d < DayCount(); ++d) {
      if (LaidOutPoints(*Days[d]) > 0) {
        CursorDay = d;
        CursorPoint = 0;
        break;
      }
    }
  }
  // This also brings back an index beyond a series that has become shorter: 50 in a day of 30
  // points becomes 29.
  CursorPoint = std::min(CursorPoint, LaidOutPoints(*Days[CursorDay]) - 1);
  const ChartPoint* p = &Days[CursorDay]->PricePoints[CursorPoint];
  CursorX = x = p->x;
  return p;
}

const ChartPoint* CMultiTrend::PrevPoint(int& x) {
  if (CursorDay < 0 || CursorDay >= DayCount() || LaidOutPoints(*Days[CursorDay]) == 0) {
    x = CursorX;
    return nullptr;
  }
  if (CursorPoint > 0) {
    --CursorPoint;
  } else {
    for (int d = CursorDay - 1; d >= 0; --d) {
      if (LaidOutPoints(*Days[d]) > 0) {
        CursorDay = d;
        // Going back enters the earlier day at its last point, so stepping stays continuous in
        // time.
        CursorPoint = LaidOutPoints(*Days[d]) - 1;
        break;
      }
    }
  }
  CursorPoint = std::clamp(CursorPoint, 0, LaidOutPoints(*Days[CursorDay]) - 1);
  const ChartPoint* p = &Days[CursorDay]->PricePoints[CursorPoint];
  CursorX = x = p->x;
  return p;
}

void CMultiTrend::SetPriceRatio(float ratio) {
  PriceRatio = ratio;
  // DayPriceRatio answers with the new ratio at once, but the shared price and volume scales
  // follow only at the next Layout.
  for (const auto& day : Days) day->PriceRatio = ratio;
}

float CMultiTrend::DayPriceRatio() const { return Days.empty() ? 0.7f : Days[0]->PriceRatio; }

int CMultiTrend::DividerY() const { return Days.empty() ? 0 : Days[0]->VolumeTop; }

}  // namespace zenterm
