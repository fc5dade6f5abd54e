#include "analysis/charts/trend_paint.h"

#include <cstdio>

#include "analysis/core/packed_time.h"

namespace zenterm {

plat::RECT ChartRectOf(int clientWidth, int clientHeight, bool panelVisible, bool panelOnLeft, int panelWidth) {
  plat::RECT r{0, 0, clientWidth, clientHeight};
  if (panelVisible) {
    if (panelOnLeft) {
      r.left = panelWidth;
    } else {
      r.right = clientWidth - panelWidth;
    }
  }
  return r;
}

std::optional<plat::RECT> LoadProgressStrip(const plat::RECT& chart, std::uint32_t percent) {
  if (percent >= 100 || chart.right - chart.left < 4) return std::nullopt;
  const int width = static_cast<int>(static_cast<long long>(chart.right - chart.left) * percent / 100);
  return plat::RECT{chart.left, chart.top, chart.left + width, chart.top + 18};
}

std::string LoadProgressText(std::uint32_t percent) {
  char text[16];
  std::snprintf(text, sizeof text, "%u%%", percent);
  return text;
}

int PercentMargin(int valueWidth, int percentWidth, int chartWidth) {
  return valueWidth + percentWidth >= chartWidth - 10 ? 2 : percentWidth;
}

std::string HeaderPriceText(std::uint32_t value, std::uint32_t divisor, int decimals) {
  if (value == 0) return "---";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value) / (divisor ? divisor : 1));
  return text;
}

std::string HeaderLastText(std::uint32_t last, std::uint32_t previousClose, std::uint32_t divisor, int decimals) {
  if (last == 0 || previousClose == 0) return "---";
  const double change = (static_cast<double>(last) - previousClose) * 100.0 / previousClose;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %+.2f%%", decimals, static_cast<double>(last) / (divisor ? divisor : 1),
                change);
  return text;
}

std::string TrendTitle(const std::string& nameUtf8, const std::string& code, int dayCount, bool history,
                       std::uint32_t packedDate) {
  char text[128];
  if (dayCount > 1) {
    std::snprintf(text, sizeof text, "%s(%s) 最近%u日", nameUtf8.c_str(), code.c_str(), static_cast<unsigned>(dayCount));
  } else if (history) {
    std::snprintf(text, sizeof text, "%s(%s) %u年%u月%u日", nameUtf8.c_str(), code.c_str(), PackedYear(packedDate),
                  PackedMonth(packedDate), PackedDay(packedDate));
  } else {
    std::snprintf(text, sizeof text, "%s(%s)", nameUtf8.c_str(), code.c_str());
  }
  return text;
}

int QuoteHeaderOffset(int dayCount, bool history) {
  if (dayCount > 1) return 160;
  return history ? 195 : 106;
}

}  // namespace zenterm
