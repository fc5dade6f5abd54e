// A click on a quote list carries the contract into the ticket of the active page: the code
// alone from the code cell; with the quote link also a side, the opposite best price (made more
// aggressive by the contract's over-price within its limits) and the default hands from a bid or
// ask cell. Plain code over the model's ticket controls; the main window supplies the clicked
// column (from the cells' drawn edges), the selected row and the page switching.
// GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/protocol/session_model.h"

namespace deltrex {

enum class PickKind { None, Code, Sell, Buy };

struct PickOptions {
  bool DoubleClickPickPrice = false;   // "双击拾取价格"
  bool QuoteLink = true;               // CheckBoxCombinePrice
  bool AutoOrderToHold = false;        // bAutoOrderToHold
  bool PickToGeneral = false;          // bPickOrderToNewEntrust
};

// What a pick hands to the general order form.
struct GeneralFormPick {
  std::string Code;
  int ExchangeIndex = -1;       // the row's exchange kind - 1; -1 when it is no number
  int ListExchangeIndex = 0;    // by the clicked list when the kind selects nothing: 郑州 0, 大连 1, 上海 2, 中金 3
  int SideIndex = 1;            // 1 for code and sell picks, 0 for buy picks
  std::optional<std::string> Price, Amount;
};

class QuotePickHost {
 public:
  virtual ~QuotePickHost() = default;
  virtual SessionModel& Model() = 0;
  // Page switching of the main page control and of the order page; the model follows.
  virtual void ShowPage(TradeView page) = 0;
  virtual void ShowEntrustPage(TradeView page) = 0;
  virtual void ShowEntrustHoldPage(TradeView page) = 0;
  // The normal ticket's change handling for a control, its contract check and the holdings query.
  virtual void NormalEntrustCodeChange(const TicketField& control) = 0;
  virtual void CheckNormalEntrustCode() = 0;
  virtual void QueryHold() = 0;
  // The general order form: whether it is open, and filling it from a pick.
  virtual bool GeneralFormOpen() = 0;
  virtual void FillGeneralForm(const GeneralFormPick& pick) = 0;
  // A click in the combination list.
  virtual void PickCombination(const std::string& row) = 0;
};

// The values a pick reads from a quote row (GBK).
struct QuotePickRow {
  std::string Code, BuyPrice, SalePrice, LastPrice, UpLimit, DownLimit, ExchangeKind;
};
QuotePickRow ReadPickRow(std::string_view row);
// Sell: the bid, buy: the ask; the last price when that is no number; "-" becomes "0".
std::string PickPrice(const QuotePickRow& row, bool buy);
// The pick price with the over-price added (buy) or taken off (sell) when the result stays
// strictly inside the limit; the plain best price otherwise.
std::string OverPricedPick(const QuotePickRow& row, bool buy, std::string_view overPrice, const std::string& plain);

// The quote lists by page: 0 自选行情, 1 上海, 2 大连, 3 郑州, 4 中金, 5 组合行情.
inline constexpr int kCombinationQuoteList = 5;

class QuotePicks {
 public:
  BoardCellRects CellRects;
  int MouseX = -1;
  bool DoubleClickPending = false;

  // The kind of pick the last mouse position gives.
  PickKind KindAt(bool quoteLink) const;
  // A click on list `list` with its selected row (none when no row is selected).
  void Click(QuotePickHost& host, const PickOptions& options, int list, const std::optional<std::string>& row,
             const StringList& defaultAmounts);
  void DoubleClick(QuotePickHost& host, const PickOptions& options, int list, const std::optional<std::string>& row,
                   const StringList& defaultAmounts);
};

}  // namespace deltrex
