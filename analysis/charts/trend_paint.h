// Geometry and texts of the trend view's picture that do not need a window: the chart rectangle
// beside the info panel, the load-progress strip, the right margin when the percent scale does
// not fit, and the title and quote-header texts. The painters in trend_form_paint.cpp draw with
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/charts/trend_day.h"
#include "platform/gdi.h"

namespace zenterm {

class CMultiTrend;
class Tick;
struct UtilSettings;

// The chart area: the client area without the info panel (when shown, left or right of it).
plat::RECT ChartRectOf(int clientWidth, int clientHeight, bool panelVisible, bool panelOnLeft, int panelWidth);

// The strip over the chart's top that shows a running load: percent of the chart's width,
// 18 pixels high. None when the load is complete or the chart is narrower than 4 pixels.
std::optional<plat::RECT> LoadProgressStrip(const plat::RECT& chart, std::uint32_t percent);
std::string LoadProgressText(std::uint32_t percent);

// The right margin of the price scale: the percent labels' width, or 2 when the value and the
// percent labels together leave less than 10 pixels of the chart.
int PercentMargin(int valueWidth, int percentWidth, int chartWidth);

// A price of the quote header: value / divisor with the decimals, "---" for 0.
std::string HeaderPriceText(std::uint32_t value, std::uint32_t divisor, int decimals);
// The last price with its change in percent against the previous close ("---" unless both are
// known).
std::string HeaderLastText(std::uint32_t last, std::uint32_t previousClose, std::uint32_t divisor, int decimals);

// The trend title: name and code, with the date of a single history day or the number of days.
std::string TrendTitle(const std::string& nameUtf8, const std::string& code, int dayCount, bool history,
                       std::uint32_t packedDate);
// Where the quote header starts after the title: a live day, a history day, several days.
int QuoteHeaderOffset(int dayCount, bool history);
inline constexpr int kTickQuoteHeaderOffset = 103;

// What the painters need beside the model: the chart area, the instrument and where the info
// panel stands (a separator is drawn toward it).
struct ChartPaintInput {
  const UtilSettings& settings;   // the theme's fonts
  plat::RECT chart{};
  const TrendAttr* attr = nullptr;
  std::string nameUtf8;
  std::string code;
  bool panelVisible = false;
  bool panelOnLeft = false;
  int clientWidth = 0;
  std::uint32_t loadProgress = 100;
};

// The minute trend of every shown day, its grids, lines, bars, labels, title and legend, the
// quote header after the title and the load strip.
void PaintTrend(plat::HDC dc, const CMultiTrend& trend, const ChartPaintInput& in);
// The tick chart laid out by its model.
void PaintTick(plat::HDC dc, const Tick& tick, const ChartPaintInput& in);
// The strip of a running load over the chart's top with its percent (nothing at 100).
void PaintLoadProgress(const UtilSettings& settings, plat::HDC dc, const plat::RECT& chart, std::uint32_t percent);
// "[hh:mm:ss] 最新:" and the day's prices from x to the client's right edge, from the live quote.
void PaintQuoteHeader(const UtilSettings& settings, plat::HDC dc, int x, int clientWidth, const TrendAttr& attr);

}  // namespace zenterm
