// The tick chart (闪电图) model: one point per trade of the day at a fixed spacing, a window of
// visible ticks that follows the newest trade or is paged by the user, the price, volume and
// open-interest scales and grids, the previous-close line and the point lists the painter
// reads. The ticks are the model's own copy: filling open-interest gaps never touches the
// series the other views share. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/charts/trend_day.h"

namespace zenterm {

class Tick {
 public:
  Tick() = default;
  ~Tick();
  Tick(const Tick&) = delete;
  Tick& operator=(const Tick&) = delete;

  // Copies the tick series' records; false (after telling the user) when the copy cannot be had.
  bool SetTicks(const TickRecord* records, int count, const TrendAttr& attr);
  void SetArea(const plat::RECT& rect, int valueWidth, int percentWidth, int titleHeight, int timeAxisHeight);
  void Layout(const TrendAttr& attr);

  int PriceToY(double value, int unit) const;
  int OpenInterestToY(double value) const;
  int ValueAtY(int y, bool atCursor) const;
  int VolumeAtY(int y) const;
  const TickRecord* PointAtX(int x);
  const TickRecord* NextPoint(int& x, int& y);
  const TickRecord* PrevPoint(int& x, int& y);
  int AverageAtX(int x) const;

  plat::RECT PlotBounds() const;
  plat::RECT PlotRect() const;
  // The volume pane without margins and time strip.
  plat::RECT VolumePlotRect() const;
  void VolumeSpan(int& top, int& bottom) const;
  plat::RECT TimeAxisRect() const;

  float Spacing = 4.0f;
  std::int32_t Decimals = 0;
  std::uint32_t PriceDivisor = 0;
  std::int32_t FirstIndex = -1;      // -1: follow the newest tick
  std::int32_t EndIndex = -1;
  float PriceRatio = 0.7f;
  std::int32_t DividerY = -1;        // -10 without a volume pane
  std::int32_t CursorIndex = 0;
  std::int32_t CursorX = 0;
  std::int32_t CursorY = 0;
  std::int32_t DragX = 0;
  std::uint8_t DividerDrag = 0;
  std::uint8_t Panning = 0;
  std::int32_t CaptionPos[24] = {};  // title (0, 1), price legend (8, 9), volume legend (16, 17)
  TickData::Border Borders[2];
  TickData::Border RefLine;          // all 0 when the previous close lies outside the grid
  std::uint8_t FollowNewest = 1;
  std::int32_t VisibleCount = 0;
  std::int32_t LeftMargin = 0;
  std::int32_t RightMargin = 0;
  std::int32_t TitleHeight = 18;
  std::int32_t TimeAxisHeight = 16;
  std::int32_t ShowAverage = 1;
  TickRecord* Ticks = nullptr;       // own copy, MemAlloc
  std::int32_t TickCount = 0;
  ChartPoint* PricePoints = nullptr; // one per visible tick, MemAlloc, owned
  ChartPoint* AveragePoints = nullptr;
  ChartPoint* VolumePoints = nullptr;
  GridLine PriceGrid[kTrendGridLines]{};
  GridLine VolumeGrid[kTrendGridLines]{};
  ChartPoint* OiPoints = nullptr;    // futures only
  std::int32_t SlotCount = 0;
  plat::RECT PriceRect{};
  plat::RECT VolumeRect{};
  plat::RECT Area{};
  std::int32_t MaxPrice = 0;
  std::int32_t MinPrice = 0;
  float MaxVolume = 0;
  float MaxOI = 0;
  float MinOI = 0;
  std::int32_t PriceGridCount = 0;
  std::int32_t VisibleTicks = 0;
  std::int32_t VolumeGridCount = 0;

 private:
  void FillOpenInterestGaps();
  // Layout steps: the panes' rectangles over a divider, the visible window of ticks, the
  // visible ranges with the running average, the pane sizes a small area allows.
  void SetPanes(int divider);
  void PlaceWindow();
  void GatherRanges(int unit);
  void LayoutPanes(const TrendAttr& attr, int divider, bool noVolume);
  bool LayoutPrices(const TrendAttr& attr);
  // The price grid's interval count, the range widened to whole intervals.
  int FitPriceGrid(int unit, int height);
  void PlacePriceGrid(int intervals, int gridTop, int height, std::int32_t reference, int unit);
  bool PlacePricePoints(int unit, std::int32_t divisor);
  void LayoutVolumes(const TrendAttr& attr);
  // Index among the visible points of the point at x or the next one right of it; -1 when none.
  int VisiblePointAt(int x) const;
  const TickRecord* StepCursor(int by, int& x, int& y);
  int pointCapacity_ = 0;
  int tickCapacity_ = 0;
  int savedTitleHeight_ = 18;
  int savedTimeAxisHeight_ = 16;
  bool anyVolume_ = false;
  std::vector<double> averages_;   // running average at each visible tick
};

}  // namespace zenterm
