// The texts the K-line view writes besides its panes: the title and period, the real-time quote
// line, the indicator titles and values of the pane headers, the cross-hair labels, the bar-info
// window's values and the load progress. Pure text building; the view draws them. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/theme_colors.h"
#include "analysis/formula/indicator.h"

namespace zenterm {

// "%s(%s)<%s %s>" with the ex-rights state (1 前复权, 2 后复权), "%s(%s)<%s>" without (UTF-8).
std::string KLineTitleText(const std::string& name, const std::string& code, const std::string& period, int exRights);

// One caption and its value on the quote line. valueColor: the colour-table index of the value.
struct QuoteLineItem {
  std::string caption;   // UTF-8
  std::string value;
  int valueColor = ColorIndex(colour::kUnchanged);
};
// 最新, 今开, 最高, 最低 and 昨收 of the quote; hour is the quote's hour already in the market's
// zone. A 0 price (and a last price without a previous close) shows "---".
std::vector<QuoteLineItem> QuoteLineItems(const RealQuote& quote, int hour, std::uint32_t divisor, int decimals);

// An output named prefix_P_ with P a parameter of the indicator (case-insensitive): the
// parameter's index and the prefix; -1 otherwise.
int ParamPlaceholder(const CZkIndex& index, const char* outputName, std::string& prefix);
// Whether the indicator's title gives way to such an output of a line-like style.
bool TitleHiddenByPlaceholder(const CZkIndex& index);
// Line-like output styles carry a value in the header: not KSTICK, BARSTICK, TOWERSTICK,
// POINTFIGURE nor the styles above 11.
bool IsLineLikeStyle(std::uint8_t style);
// "NAME(p1,p2)" with the parameter values "%.0f", the name alone without parameters (GBK).
std::string IndexTitleText(const CZkIndex& index);

// One value of a pane header (GBK text); ownColor: the output's colour, else COLOR13.
struct HeaderValue {
  std::string text;
  bool ownColor = false;
  std::uint32_t color = 0;
};
// The values of the indicator's shown outputs at bar (0 when bar is -1 or not evaluated), outputs
// coloured with the background left out.
std::vector<HeaderValue> IndexHeaderValues(const UtilSettings& theme, const CZkIndex& index, int bar,
                                           std::uint32_t background);

// The cross-hair value of row y in a pane (top .. bottom with its 17-row header) for min .. max.
double CrossHairValue(const plat::RECT& pane, double min, double max, int y, bool reversed);
std::string CrossHairValueText(double value, int decimals);
// "%02u-%02u %02u:%02u" for minute periods, "%u-%02u-%02u(%s)" with the weekday otherwise.
std::string CrossHairTimeText(PackedTime zoneTime, int cycle);

// Fill and frame/text colours of the cross-hair labels for the chart background.
struct LabelColors {
  std::uint32_t fill = 0;
  std::uint32_t ink = 0;
};
LabelColors CrossHairLabelColors(std::uint32_t background);

// The bar-info window's values for a bar and its reference price.
struct BarInfoTexts {
  std::string date, change, changePercent, close, open, high, low, volume, amount;
  int closeColor = ColorIndex(colour::kUnchanged);   // colour-table index against the reference
  int openColor = ColorIndex(colour::kUnchanged);
  int highColor = ColorIndex(colour::kUnchanged);
  int lowColor = ColorIndex(colour::kUnchanged);
};
BarInfoTexts BarInfoTextsOf(const BarRecord& bar, std::uint32_t reference, std::uint32_t divisor, int decimals,
                            PackedTime zoneTime, int cycle, bool futures);
// The amount field: open interest "%.0f" for futures, else 万亿 / 亿 / 万 or "%8.2f".
std::string BarAmountText(float value, bool futures);

}  // namespace zenterm
