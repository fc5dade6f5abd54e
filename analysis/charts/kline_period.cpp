/*
 * Describes the chart periods through two constant tables and turns a user's choice of period into
 * an action. ChooseCycle looks the code up with FindCycleControls, asks for a count where the
 * period needs one, reads it with ParseCycleCount and only reports what to do; switching is left
 * to the caller. Nothing here keeps state.
 */
#include "analysis/charts/kline_period.h"

#include <charconv>
#include <cstdio>

#include "analysis/core/data_agent.h"

namespace zenterm {

namespace {

// Rows are found by code, so their order is free. kCycleNow has no row, hence ChooseCycle keeps
// the current period for it and CyclePeriodName names it separately.
constexpr CycleControls kCycles[] = {
    {kCycle1Min, "1分", "N16", "1分钟       1", "N28", "Cycle6", "1分钟"},
    {kCycle3Min, "3分", "N31", "3分钟", "N31", "Cycle7", "3分钟"},
    {kCycleAnyMin, "任意分", "N22", "任意分      M", "N29", "Cycle12", "任意分钟"},
    {kCycle5Min, "5分", "N51", "5分钟       2", "MenuItem122", "Cycle8", "5分钟"},
    {kCycle15Min, "15分", "N151", "15分钟      3", "MenuItem123", "Cycle9", "15分钟"},
    {kCycle30Min, "30分", "N301", "30分钟      4", "MenuItem124", "Cycle10", "30分钟"},
    {kCycle60Min, "60分", "N601", "60分钟      5", "MenuItem125", "Cycle11", "60分钟"},
    {kCycleDay, "日线", "N12", "日线        6", "MenuItem119", "Cycle1", "日线"},
    {kCycleWeek, "周线", "N13", "周线        7", "MenuItem120", "Cycle2", "周线"},
    {kCycleMonth, "月线", "N14", "月线        8", "MenuItem121", "Cycle3", "月线"},
    {kCycleQuarter, "季线", "N17", "季线        9", "N23", "Cycle4", "季线"},
    {kCycleAnyDay, "任意天", "N21", "任意天      D", "N27", "Cycle5", "任意天"},
    {kCycle120Min, "120分", "N1201", "120分钟", "N1201", "Cycle13", "120分钟"},
    {kCycle240Min, "240分", "N2401", "240分钟", "N241", "Cycle14", "240分钟"},
};

constexpr KLineHotkeyCaption kCaptions[] = {
    {"N29", "商品叠加      %s", 67}, {"N20", "套利分析      %s", 68}, {"NLine", "画线工具      %s", 69},
    {"N37", "启用          %s", 73}, {"N30", "指标管理      %s", 72}, {"N12", "日线      %s", 10},
    {"N13", "周线      %s", 11},     {"N14", "月线      %s", 12},     {"N17", "季线      %s", 13},
    {"N21", "任意天    %s", 15},     {"N16", "1分钟     %s", 2},      {"N31", "3分钟     %s", 3},
    {"N51", "5分钟     %s", 4},      {"N151", "15分钟    %s", 5},     {"N301", "30分钟    %s", 6},
    {"N601", "60分钟    %s", 7},     {"N1201", "120分钟   %s", 8},    {"N2401", "240分钟   %s", 9},
    {"N22", "任意分    %s", 14},     {"N27", "前复权      %s", 70},   {"N28", "后复权      %s", 71},
};

}  // namespace

void KLinePeriod::SeriesType(std::uint8_t& kind, std::uint32_t& multiplier) const {
  CycleToDataType(cycle, count, kind, multiplier);
}

const CycleControls* FindCycleControls(int code) {
  for (const CycleControls& c : kCycles)
    if (c.code == code) return &c;
  return nullptr;
}

std::string CyclePeriodName(int code, std::uint32_t count) {
  // Large enough for any int: 11 characters, 3 bytes of UTF-8 and the terminator.
  char text[32];
  if (code == kCycleAnyMin) {
    std::snprintf(text, sizeof text, "%d分", static_cast<int>(count));
    return text;
  }
  if (code == kCycleAnyDay) {
    std::snprintf(text, sizeof text, "%d天", static_cast<int>(count));
    return text;
  }
  if (code == kCycleNow) return "即时";
  const CycleControls* c = FindCycleControls(code);
  return c ? c->periodName : "";
}

std::span<const KLineHotkeyCaption> KLineHotkeyCaptions() { return kCaptions; }

std::string FormatKLineCaption(const char* format, std::string_view keyText) {
  std::string out(format);
  // Only the first %s is replaced and the key text goes in literally, so a percent sign in it has
  // no effect.
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, keyText);
  return out;
}

int ParseCycleCount(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus, so "+5" is read as 5 only because of this
  // step.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "5x" stops early and gives 0, as do empty text and a value
  // too large for int.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

CycleChoice ChooseCycle(int current, int code, const std::function<std::optional<std::string>()>& askCount) {
  if (!FindCycleControls(code)) return {};
  const bool counted = code == kCycleAnyMin || code == kCycleAnyDay;
  // Choosing the current period again does nothing, except for the counted ones, which ask again
  // so that the count can change.
  if (code == current && !counted) return {};
  if (!counted) return {CycleChoice::kSwitch, 0};
  const std::optional<std::string> text = askCount();
  const int count = text ? ParseCycleCount(*text) : 0;
  // A cancelled prompt, unreadable text, 0 and negative numbers all end here, so a counted switch
  // carries at least 1.
  if (count <= 0) return {CycleChoice::kRestore, 0};
  return {CycleChoice::kSwitch, count};
}

}  // namespace zenterm
