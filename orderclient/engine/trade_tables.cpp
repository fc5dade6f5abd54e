/*
 * Empties the trading tables for a refresh and builds the two text keys under which fills are
 * grouped into sums.
 */
#include "orderclient/engine/trade_tables.h"

#include <cstdio>

#include "platform/text.h"

namespace corvord {
namespace {

// A zero character gives empty text, so an unset direction or offset puts no NUL into a key.
std::string CharText(char c) { return c ? std::string(1, c) : std::string(); }

}  // namespace

void TTradeTables::ClearTradingData() {
  // The indexes first: they point into Orders.
  WorkingOrders.Clear();
  OrdersBySysNo.Clear();
  Orders.Clear();
  Fills.Clear();
  FillSumsBySide.Clear();
  FillSumsByPrice.Clear();
  Closes.Clear();
  CmbMatch.Clear();
  Positions.Clear();
  CmbPositions.Clear();
  PositionSums.Clear();
  Funds.Clear();
  TotalBuyVolume = 0;
  TotalSellVolume = 0;
}

std::string FillSideKey(const TOrderRec& fill) {
  // Only account plus contract is cut; direction and offset follow the cut, so a long name cannot
  // push them out.
  return plat::GbkTruncate(fill.UserNO.str() + fill.Commodity.str(), kAccountContractWidth) + CharText(fill.Direct) +
         CharText(fill.Offset);
}

std::string FillPriceKey(const TOrderRec& fill) {
  char price[64];
  // Prices that round alike share a sum: 3.139 and 3.141 both give "3.14".
  std::snprintf(price, sizeof price, "%0.2f", fill.CPrice);
  return fill.UserNO.str() + "^" + fill.Commodity.str() + "^" + CharText(fill.Direct) + "^" + CharText(fill.Offset) +
         "^" + price;
}

}  // namespace corvord
