// The K-line chart periods (ChartCycle codes 0-14): names, the controls that show the current
// period, the hot-key captions of the chart's menu and the count asked for 任意分 and 任意天.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zenterm {

enum ChartCycle : std::uint8_t {
  kCycleNow = 0,
  kCycle1Min = 1,
  kCycle3Min = 2,
  kCycleAnyMin = 3,
  kCycle5Min = 4,
  kCycle15Min = 5,
  kCycle30Min = 6,
  kCycle60Min = 7,
  kCycleDay = 8,
  kCycleWeek = 9,
  kCycleMonth = 10,
  kCycleQuarter = 11,
  kCycleAnyDay = 12,
  kCycle120Min = 13,
  kCycle240Min = 14,
};

// Codes 8-12: bars carry dates only; times are compared and printed by date.
constexpr bool IsDayBasedCycle(int code) { return code >= kCycleDay && code <= kCycleAnyDay; }
// The low 11 bits (minute and hour) of a packed time cleared for day-based periods.
constexpr std::uint32_t CycleTimeKey(int code, std::uint32_t time) {
  return IsDayBasedCycle(code) ? time & ~0x7FFu : time;
}

// The view's period: its code and the count of 任意分 (minutes) or 任意天 (days), 1 elsewhere.
struct KLinePeriod {
  std::uint8_t cycle = kCycleDay;
  std::uint32_t count = 1;

  bool IsDay() const { return IsDayBasedCycle(cycle); }
  // Series kind and multiplier of the period.
  void SeriesType(std::uint8_t& kind, std::uint32_t& multiplier) const;
};

// The controls of one period: the chart's menu item, the main window's menu item and tool button.
struct CycleControls {
  int code;
  const char* periodName;     // title: "日线"; 任意分/任意天 print their count
  const char* chartItem;      // "N301"
  const char* chartCaption;   // "30分钟      4"
  const char* frameItem;      // "MenuItem124"
  const char* frameButton;    // "Cycle10"
  const char* buttonHint;     // "30分钟"
};
// Null for code 0 and unknown codes.
const CycleControls* FindCycleControls(int code);
// "日线", "%d分" / "%d天" for 任意分 and 任意天 with the count.
std::string CyclePeriodName(int code, std::uint32_t count);

// One caption of the chart's menu rebuilt from the hot-key table.
struct KLineHotkeyCaption {
  const char* item;     // "N29"
  const char* format;   // "商品叠加      %s"
  int command;          // command number of the frame's dispatcher
};
std::span<const KLineHotkeyCaption> KLineHotkeyCaptions();
// The format with its %s replaced by the key text.
std::string FormatKLineCaption(const char* format, std::string_view keyText);

// The count typed for 任意分 or 任意天: trimmed, read as a decimal integer; text that is not a
// number reads as 0.
int ParseCycleCount(std::string_view text);

// What choosing a period code does while the chart shows current: nothing, re-check the current
// period (a cancelled or non-positive count), or switch (count: the typed minutes or days for 3
// and 12). askCount runs the prompt: nothing when cancelled.
struct CycleChoice {
  enum Kind { kKeep, kRestore, kSwitch } kind = kKeep;
  int count = 0;
};
CycleChoice ChooseCycle(int current, int code, const std::function<std::optional<std::string>()>& askCount);

}  // namespace zenterm
