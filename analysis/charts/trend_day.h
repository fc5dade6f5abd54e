// One trading day of the minute trend (分时) of an instrument: its minute records and every
// coordinate the trend painter and the cross-hair read — price and volume grids, time axis and
// the points of the price, average, volume and open-interest lines. Plain data, no widgets.
// GUI thread.
#pragma once

#include <cstdint>

#include "analysis/core/market_data.h"
#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"
#include "platform/wintypes.h"

namespace zenterm {

// A full 24-hour day: 1440 minutes and the closing stamp.
constexpr int kTrendRecords = 1441;
constexpr int kTrendPoints = 1450;
constexpr int kTrendGridLines = 60;
constexpr int kTrendTimeLabels = 50;
// A caption anchor that is not drawn.
constexpr int kCaptionHidden = -16;
// Trend and tick panes show labels only when their grid lines are at least this far apart.
constexpr int kMinLabelSpacing = 18;

class MarketRegistry;
struct TimeZoneTable;

// What the trend and tick models read of the instrument shown and of its view: a snapshot taken
// from the market registry before each load or layout, so the models never reach the registry
// themselves and tests can state it directly.
struct TrendAttr {
  STKPTR stock;
  std::uint32_t Property = 0;     // the pane's property flags (8: centre on the range, not the close)
  int marketType = 0;             // 1, 6 stock-like (amount at byte 8); 2 futures (open interest)
  int decimals = 0;
  std::uint32_t priceDivisor = 1;
  std::uint32_t volumeUnit = 1;
  char code[8] = {};
  int group = 0;
  MarketGroupRecord groupRecord{};  // sessions, trading minutes, no-detail flag
  RealQuote quote{};
  float previousOpenInterest = 0;   // 0: unknown
  PackedTime marketDate = 0;        // the market's current date (time bits may be set)
  PackedTime groupDate = 0;         // the current date of the instrument's group

  bool IsStockLike() const { return marketType == 1 || marketType == 6; }
  bool IsFutures() const { return marketType == 2; }
  // Trading minutes of the group + 1, bounded by the day buffers.
  int SlotCount() const;
  // The group has no tick detail: no tick chart, detail or distribution list.
  bool NoTickDetail() const { return groupRecord.noBook != 0; }
};

// The registry's facts about stock (an all-default snapshot when it is unknown).
TrendAttr TrendAttrOf(const MarketRegistry& markets, const STKPTR& stock, std::uint32_t property = 0);

// 10 to the power (digits of the divisor - decimals - 1), at least 1: raw price / unit is the
// price in units of the last decimal shown.
int PriceUnit(std::uint32_t priceDivisor, int decimals);
int PriceUnit(const TrendAttr& attr);

struct ChartPoint {
  int x = 0;
  int y = 0;
  float value = 0;        // price / divisor for price points, raw average for average points
  int hour = 0;
  int minute = 0;
  std::uint32_t price = 0;
  float volume = 0;
  float amount = 0;       // open interest or amount
};

struct GridLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float value = 0;        // display units for prices, volume units for volume
  float percent = 0;
  float value2 = 0;       // open-interest label of volume lines
  std::uint8_t colorKind = 0;   // 1 above the reference, 2 the reference, 3 below
  std::uint8_t labelShown = 0;
};

struct TimeLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int time = 0;           // hour * 100 + minute * 100 / 60
  std::uint8_t drawn = 0;
};

struct TimeLabel {
  int x = 0, y = 0;
  char text[7] = {};      // "%02d:%02d"
  std::uint8_t shown = 0;
  int minute = 0;
};

class TickData {
 public:
  TickData();
  ~TickData();
  TickData(const TickData&) = delete;
  TickData& operator=(const TickData&) = delete;

  // Today's records from a minute series (cumulative volumes); count 0 or no records leaves
  // RecordCount 0. False (after telling the user) when the buffer cannot be had.
  bool LoadFromSeries(const MinuteRecord* records, int count, const TrendAttr& attr);
  // count ready per-minute records of a past day (at most kTrendRecords are taken).
  bool LoadRecords(const MinuteRecord* records, int count, const TrendAttr& attr);
  // A stored trend day: each 12-byte record into the front of a zeroed minute record.
  bool LoadTrendFile(const TrendRecord* records, int count, const TrendAttr& attr);

  void SetMargins(int left, int right, int titleHeight, int timeLabelWidth, int timeAxisHeight);
  void SetDayRect(const plat::RECT& rect);
  // Lays the day out in DayRect with the common scales set by the multi-day trend. gridHalfCount:
  // price intervals per half, 0 = choose from the height.
  // zones: the display time zones the time axis is labelled in.
  void Layout(const TrendAttr& attr, const TimeZoneTable& zones, float priceRatio, int gridHalfCount);

  // Open interest <= 0 takes the next minute's, from the second-last record down.
  void FillOpenInterestGaps();
  std::uint32_t RecordMaxPrice() const;
  std::uint32_t RecordMinPrice() const;
  float RecordMaxVolume() const;
  float MaxOpenInterest() const;
  float MinOpenInterest() const;

  // Conversions over the laid-out grids (display units for prices).
  int PriceToY(double value) const;
  int OpenInterestToY(double value) const;
  int YToPrice(int y) const;
  int YToVolume(int y) const;
  // The volume plot's top and bottom; -1, -1 without a volume pane.
  void VolumeSpan(int& top, int& bottom) const;
  // VolumeRect without the time strip.
  void VolumeArea(plat::RECT& rect) const;

  std::int32_t Decimals = 0;
  std::uint32_t PriceDivisor = 0;
  struct Border {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  } Borders[2];
  float PriceRatio = 0.7f;
  std::int32_t MaxPrice = 0;
  std::int32_t MinPrice = 0;
  float MaxVolume = 0;
  float MaxOI = 0;
  float MinOI = 0;
  std::int32_t RefPrice = 0;
  std::int32_t VolumeTop = 0;
  std::int32_t DayRole = 0;       // 1 only day, 2 first, 3 last, 4 middle
  char DateText[10] = {};
  plat::RECT PriceRect{};
  plat::RECT VolumeRect{};
  std::uint8_t IsHistory = 0;
  std::int32_t PriceStep = 0;
  float DayMaxOI = 0;
  float DayMinOI = 0;
  PackedTime TradeDate = 0;
  MinuteRecord* Records = nullptr;      // kTrendRecords entries, MemAlloc, owned
  std::int32_t RecordCount = 0;         // -1 while a past day waits for its file
  std::int32_t TimeLabelCount = 0;
  ChartPoint* PricePoints = nullptr;    // kTrendPoints each, MemAlloc, owned
  ChartPoint* VolumePoints = nullptr;
  ChartPoint* AveragePoints = nullptr;  // null when no minute has volume
  GridLine PriceGrid[kTrendGridLines]{};
  GridLine VolumeGrid[kTrendGridLines]{};
  TimeLine TimeGrid[kTrendGridLines]{};
  ChartPoint* OiPoints = nullptr;       // futures only
  std::int32_t SlotCount = 0;
  std::int32_t LeftMargin = 0;
  std::int32_t RightMargin = 0;
  std::int32_t TitleHeight = 0;
  std::int32_t TimeAxisHeight = 0;
  std::int32_t PriceGridCount = 0;
  std::int32_t TimeGridCount = 0;
  std::int32_t VolumeGridCount = 0;
  plat::RECT DayRect{};
  TimeLabel TimeLabels[kTrendTimeLabels]{};
  std::int32_t TimeLabelWidth = 0;
  std::int32_t CaptionPos[24] = {};     // title (0, 1), price legend (8, 9), volume legend (16, 17)

  // Points laid out (one per record).
  int PointCount() const { return RecordCount > 0 ? RecordCount : 0; }

 private:
  bool EnsureRecords();
  bool LayoutPrices(const TrendAttr& attr, const TimeZoneTable& zones, int gridHalfCount);
  // Price layout steps: the grid around the reference price, the minutes' points (their
  // count), the running average's points (dropped when no minute has volume).
  void PlacePriceGrid(int gridHalfCount, int plotHeight, int unit);
  int PlacePricePoints(int plotWidth, int unit);
  void PlaceAveragePoints(int count, int unit);
  void LayoutTimeAxis(const TrendAttr& attr, const TimeZoneTable& zones, int plotWidth);
  void LayoutVolumes(const TrendAttr& attr);
};

// Grid conversions the trend day and the tick chart share. Grid lines run from the top down
// with falling values; y is the line's y1.
// y of value v; beyond the grid one pixel below the top line or two above the bottom line.
int GridValueToY(const GridLine* grid, int count, double v);
// The value at y by integer interpolation; -1 outside the grid.
int GridYToValue(const GridLine* grid, int count, int y);
// y of an open interest over the upper half of a volume grid (the lines with a second value);
// the last of those lines beyond the range. wholeDifference truncates the value's distance to
// the lower line before scaling (the tick chart's rule).
int GridOpenInterestToY(const GridLine* grid, int count, double value, bool wholeDifference);

// Makes list a zeroed MemAlloc block of capacity points, reusing one that is large enough;
// false (after telling the user) when it cannot be had.
bool EnsureChartPoints(ChartPoint*& list, int capacity);

// Tells the user that a chart buffer could not be had ("内存不足，图形无法显示。").
void ReportChartMemoryShortage();

}  // namespace zenterm
