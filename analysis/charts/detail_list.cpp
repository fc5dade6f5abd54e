/*
 * Decides the wording and the numbers of the two lists by plain arithmetic on its arguments, with
 * no state kept between calls.
 */
#include "analysis/charts/detail_list.h"

#include <cstdio>

namespace zenterm {

const char* TradeNatureText(int oiChange, int volume, std::uint8_t direction) {
  const bool buy = direction == 0;
  if (oiChange == 0) return buy ? "多头换" : "空头换";
  if (oiChange == volume) return "双开仓";
  if (oiChange + volume == 0) return "双平仓";
  // With 10 lots, a change of 10 or -10 was settled above; -4 means positions were closed, and an
  // active buy then closes shorts.
  if (oiChange < 0) return buy ? "空头平" : "多头平";
  return buy ? "多头开" : "空头开";
}

double OpenedVolume(double volume, double oiChange, bool halve) {
  return halve ? (volume + oiChange) / 2 : volume + oiChange;
}

double ClosedVolume(double volume, double oiChange, bool halve) {
  return halve ? (volume - oiChange) / 2 : volume - oiChange;
}

std::string BidRatioText(std::uint32_t sell, std::uint32_t buy) {
  const double all = static_cast<double>(sell) + static_cast<double>(buy);
  if (all == 0) return "0.00%";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", buy / all * 100);
  return text;
}

std::string VolumeShareText(double volume, double total) {
  char text[32];
  std::snprintf(text, sizeof text, "%.02f%%", total == 0 ? 0.0 : volume / total * 100);
  return text;
}

DistributionColumns DistributionColumnWidths(int gridWidth) {
  DistributionColumns c;
  // A narrow grid takes 30 from each side column for the middle one: at 200 the widths 50, 80, 50
  // become 20, 140, 20.
  c.volume = gridWidth - 50 - 50 - 20;
  if (c.volume <= 80) {
    c.price -= 30;
    c.ratio -= 30;
    c.volume += 60;
  }
  return c;
}

int DistributionRowCount(int levels, int marketType) {
  return marketType == 2 ? levels + 10 : levels + 1;
}

}  // namespace zenterm
