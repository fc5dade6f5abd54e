// Position records and single-position answers for the list tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "analysis/trading/trade_records.h"

namespace zenterm {

// Fields without a parameter stay zero, among them prices and frozen volume. The code must fit the
// record's field, because strcpy does not check.
inline InvestorPosition_Lite Position(const char* code, char direction, std::uint8_t kind, int volume) {
  InvestorPosition_Lite p{};
  std::strcpy(p.ContractCode, code);
  p.PosiDirection = direction;
  p.HedgeFlag = '1';
  p.DateKind = kind;
  p.Volume = volume;
  return p;
}

// The mode is stored beside the prices, so a test can pair any mode with any of them. Profit and
// reference price default to 0 for tests that do not use them.
inline CZentrikPositionField Answer(const char* code, char direction, int volume, std::uint8_t mode, double open,
                                    double profit = 0, double reference = 0) {
  CZentrikPositionField a{};
  std::strcpy(a.ContractCode, code);
  a.PosiDirection = direction;
  a.HedgeFlag = '1';
  a.PriceMode = mode;
  a.Volume = volume;
  a.OpenAvgPrice = open;
  a.PositionProfit = profit;
  a.ReferencePrice = reference;
  return a;
}

}  // namespace zenterm
