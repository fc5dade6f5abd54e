// Geometry and texts of the trend view's picture that do not need a window: the chart rectangle
// beside the info panel, the load-progress strip, the right margin when the percent scale does
// not fit, and the title and quote-header texts. The painters in trend_form_paint.cpp draw with
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/wintypes.h"

namespace zenterm {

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

}  // namespace zenterm
