// The value of a quote-list column item for one instrument, shared by the quote list, the
// ranking and the chart info panel, and the rise/fall colour of a price.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "platform/gdi.h"

namespace zenterm {

struct UtilSettings;

class TMarketData;

// Item ids 0-39 as the quote list's column titles number them, of the instrument in store (its
// market's; null: no value). 1 with *value set when the item has a value for the instrument; 0
// when it does not apply (value then untouched unless the item says otherwise). Item 31 writes
// the time-of-day word into the first 4 bytes of *value.
int GetQuoteItemValue(const TMarketData* store, STKPTR stock, int item, double* value);

// The colour of CompareColorIndex(value, reference): COLOR19 above, COLOR21 below, COLOR20
// when equal or either is 0. Mind the order: the reference comes first.
plat::COLORREF GetPriceColor(const UtilSettings& settings, std::int32_t reference, std::int32_t value);

}  // namespace zenterm
