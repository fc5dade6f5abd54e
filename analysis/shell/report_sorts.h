// Row sorts of the quote list and the ranking's partial sort. The shaker sorts swap only a
// strictly out-of-order pair, so rows with equal keys keep their order.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

class MarketRegistry;

#pragma pack(push, 1)
// One row of a quote list.
struct ReportRow {
  StkField stock;
  std::uint16_t sequence;   // the member's position in its block
  std::uint16_t key16;      // the list's own sort key
  std::uint32_t key32;
};
#pragma pack(pop)
static_assert(sizeof(ReportRow) == 12);

// By sequence number; returns the final upper bound of the shaker passes.
int SortReportRowsByIndex(ReportRow* rows, int count, bool ascending);
// By market, group and code (the name and code columns), the rows' instruments looked up in
// markets. Stops at once, leaving the rows as they are, when a row names no instrument.
void SortReportRowsByName(const MarketRegistry& markets, ReportRow* rows, int count, bool ascending);
// By the parallel values, moving rows and values together.
void CocktailSortReportRowsByValue(ReportRow* rows, double* values, int count, bool ascending);
// Gapped passes of single compares, then the shaker sort finishes the order.
void ShellSortReportRows(ReportRow* rows, double* values, int count, bool ascending);
// Brings the best top entries to the front, in order; the rest stay in no particular order.
void SortTopStocksByValue(STKPTR* stocks, double* values, int count, int top, bool descending);

}  // namespace zenterm
