// The text and colour of a quote-list cell for every column id of the catalogue, from the
// instrument's live quote and GetQuoteItemValue. GUI thread.
#pragma once

#include <string>

#include "analysis/core/market_records.h"
#include "platform/gdi.h"

namespace zenterm {

class MarketRegistry;
struct UtilSettings;

struct QuoteCell {
  std::string text;             // UTF-8; "---" where the column does not apply
  plat::COLORREF color = 0;
  bool pair = false;            // 买价/卖价 and 买量/卖量: text " / " rightText
  std::string rightText;
  plat::COLORREF rightColor = 0;
};

// rowNumber: the grid row the 序 column shows; the quote is the one in markets.
QuoteCell QuoteCellOf(const UtilSettings& settings, const MarketRegistry& markets, const STKPTR& stock, int id,
                      int rowNumber);

// An amount in 万亿, 亿 and 万 with two decimals.
std::string ScaledAmountText(double value);

}  // namespace zenterm
