// How the order, fill and position lists paint their rows (alternating shades, the selection in
// the highlight colours only while the list has the focus, coloured direction, offset and profit
// cells), the side tabs of the order and position panels, and the averages and profit cells of a
// position after a single-position answer. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/trading/trade_lists.h"
#include "platform/gdi.h"

class QPainter;
class QRect;

namespace zenterm {

class TXPListView;
struct CContractInfo;

// Review: the login-time review of the automatic items, whose last column holds a 删除 link.
enum class TradeListKind { Orders, Trades, Positions, Review };

// Colours 0x00BBGGRR, system colours already resolved.
struct RowPaint {
  plat::COLORREF background = 0;
  plat::COLORREF text = 0;
};
// The row's background and plain text colour. row: the row's index; fontColor: the list's.
RowPaint RowColours(int row, bool selected, bool focused, plat::COLORREF fontColor);
// The colour of one cell (column 0 is the caption), given the row's plain text colour.
plat::COLORREF CellColour(TradeListKind kind, int column, std::string_view text, bool selected, bool focused,
                          plat::COLORREF rowText);

// Paints an area of a widget through a device context of its own and puts the result on the painter.
void PaintThroughDc(QPainter& painter, const QRect& area, const std::function<void(plat::HDC)>& paint);

// Takes over the painting of a list's rows; lives as long as the list (a child of its view).
void InstallTradeListPainter(TXPListView& list, TradeListKind kind);
// The same for the review list, leaving its font and selection as they are.
void InstallReviewListPainter(TXPListView& list);

// The side tabs in page state 12: "委托"/"可撤" of the orders, the chosen filter's half light;
// "持仓" of the positions.
void DrawOrderSideTab(plat::HDC dc, int height, bool cancellableOnly);
void DrawPositionSideTab(plat::HDC dc, int height);
constexpr int kSideTabWidth = 30;
// The order tab's half under a click: true the lower ("可撤单").
inline bool OrderTabLowerHalf(int y, int height) { return y >= height / 2; }

// A single-position answer: when the records of its contract, direction and hedge add up to its
// volume and the contract is tradable, the averages go into the record of the whole position
// (kind 0) or, where the exchange has close-today orders, into yesterday's record (kind 1), today's
// opening fills taken out; the refresh flags of that side go. The record changed, -1 for none.
int UpdatePositionAverages(EArray<InvestorPosition_Lite>& positions, const EArray<Trade_Lite>& trades,
                           const CZentrikPositionField& answer, const CContractInfo* contract, bool closeToday);

}  // namespace zenterm
