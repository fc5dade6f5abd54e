// Instruments dragged out of a quote list and dropped on one: the drag text "market folder,code"
// (GBK, at most 63 characters); the list's drop target is the views' common one, which keeps a
// dropped text in this process under the number WM_DROP_CODES carries to its view. GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/core/market_records.h"
#include "analysis/shell/instrument_drop.h"

namespace zenterm {

class MarketRegistry;

inline constexpr char kSystemBlockDropText[] = "不能向系统板块中添加品种。  ";
inline constexpr char kUserBlockFullText[] = "自选品种数量太多，请加至其它自选板块。  ";

// "folder,code" of the instrument; empty when it names none.
std::string ReportDragText(const MarketRegistry& markets, const STKPTR& stock);
// The instrument a drag text names (the folder and the code compared without regard to case).
std::optional<STKPTR> StockOfDragText(const MarketRegistry& markets, std::string_view gbk);
using CReportViewDropTarget = InstrumentDropTarget;

}  // namespace zenterm
