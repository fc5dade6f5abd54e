// The texts and sizes of the trend view's two lists: the full-page trade detail (成交明细) and
// the price-volume distribution (价量分布). The cells are painted by TRendForm; what a cell says
// is decided here so that it can be checked without a window.
#pragma once

#include <cstdint>
#include <string>

namespace zenterm {

// The nature of one trade (column 6 of the detail list) from its open-interest change and its
// volume, both in whole lots, and its direction byte (0 active buy). UTF-8.
const char* TradeNatureText(int oiChange, int volume, std::uint8_t direction);

// Opened and closed lots of a trade (columns 4 and 5): half of volume plus and minus the change,
// whole for group 3 whose exchange counts one side only.
double OpenedVolume(double volume, double oiChange, bool halve);
double ClosedVolume(double volume, double oiChange, bool halve);

// The bid ratio of a distribution level (column 2): buy share of the level's trades.
std::string BidRatioText(std::uint32_t sell, std::uint32_t buy);
// The level's share of the day's volume (in column 1).
std::string VolumeShareText(double volume, double total);

// The distribution grid's three column widths for a grid width.
struct DistributionColumns {
  int price = 50;
  int volume = 0;
  int ratio = 50;
};
DistributionColumns DistributionColumnWidths(int gridWidth);
// Rows of the distribution grid: the header, the levels and, for futures (market type 2), an
// empty row and the eight trade natures.
int DistributionRowCount(int levels, int marketType);

}  // namespace zenterm
