// The minute-trend model of the trend view: the trading days shown side by side (today alone or
// with up to nine earlier days), their common price, volume and open-interest scales, the
// reference price on the centre line, one rectangle per day and the cursor lookups by x.
// GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/charts/trend_day.h"

namespace zenterm {

class CMultiTrend {
 public:
  // Reads the day bar of date and the one before it (pair[0]); the registry's ReadDayBar by
  // default. Tests put their own in.
  using DayBarReader = std::function<bool(const TrendAttr& attr, PackedTime date, BarRecord pair[2])>;

  // markets: where the day bars are read (borrowed; it outlives the model).
  explicit CMultiTrend(const MarketRegistry& markets);
  ~CMultiTrend();
  CMultiTrend(const CMultiTrend&) = delete;
  CMultiTrend& operator=(const CMultiTrend&) = delete;

  void Clear();
  void RemoveOldestDay();
  void KeepNewestDay();

  // Today's minute series into the newest day (nothing while a past day is shown).
  void SetToday(const MinuteRecord* records, int count, const TrendAttr& attr);
  // An older day in front of the others; false (after telling the user) when it cannot be made.
  bool PrependDay(const MinuteRecord* records, int count, const TrendAttr& attr);

  void SetArea(const plat::RECT& rect);
  void Layout(const TrendAttr& attr, const TimeZoneTable& zones, int valueWidth, int percentWidth, int titleHeight,
              int timeLabelWidth, int timeAxisHeight);
  // The centre-line price; makes MinPrice/MaxPrice symmetric around it.
  std::int32_t ReferencePrice(const TrendAttr& attr);
  plat::RECT PlotRect() const;

  int YToPrice(int y) const;
  int YToVolume(int y) const;

  void TrackX(int x);
  const ChartPoint* PointAtX(int x, std::uint8_t& isHistory) const;
  float AverageAtX(int x) const;
  const ChartPoint* NextPoint(int& x);
  const ChartPoint* PrevPoint(int& x);

  void SetPriceRatio(float ratio);
  // The first day's share of the plot height for prices; 0.7 with no days.
  float DayPriceRatio() const;
  // The first day's price/volume divider; 0 with no days.
  int DividerY() const;
  void SetDividerDrag(std::uint8_t drag) { DividerDrag = drag; }
  bool IsDividerDrag() const { return DividerDrag != 0; }

  int DayCount() const { return static_cast<int>(Days.size()); }
  TickData* Day(int i) const { return i >= 0 && i < DayCount() ? Days[i].get() : nullptr; }
  TickData* NewestDay() const { return Days.empty() ? nullptr : Days.back().get(); }

  std::int32_t TitleHeight = 18;
  std::int32_t ValueWidth = 0;
  std::int32_t PercentWidth = 0;
  std::int32_t TimeAxisHeight = 16;
  std::int32_t TimeLabelWidth = 0;
  std::int32_t CursorDay = 0;
  std::int32_t CursorPoint = 0;
  std::int32_t CursorX = 0;
  std::vector<std::unique_ptr<TickData>> Days;   // oldest first
  std::vector<plat::RECT> DayRects;
  float PriceRatio = 0.7f;
  plat::RECT Area{};
  std::uint8_t DividerDrag = 0;
  std::int32_t MinPrice = 0;
  std::int32_t MaxPrice = 0;
  float MaxVolume = 0;
  float MaxOI = 0;
  float MinOI = 0;
  std::int32_t RefPrice = 0;

  DayBarReader readDayBar;

 private:
  struct PriceGrid {
    int halfCount = 0;
    std::int32_t priceStep = 0;
  };
  // The day and point index under x; false when none.
  bool FindAtX(int x, int& day, int& point) const;
  // Layout steps: the days' rectangles, the extremes over the days and the quote, the price
  // grid (the reference price set) and the volume and open-interest scales.
  void PlaceDays();
  void GatherExtremes(const TrendAttr& attr);
  PriceGrid ScalePrices(const TrendAttr& attr, int priceHeight);
  void ScaleVolumes(const TrendAttr& attr, int priceHeight);
};

}  // namespace zenterm
