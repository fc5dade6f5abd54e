// Orders from a holding: a double click on a holdings cell fills the normal ticket (or the agent
// ticket) with a closing order for the hands of that cell, "反向开仓" fills the ticket with a
// reverse-open order, and "行情触发" sends a price-triggered closing order through its dialog.
// Rows are the GBK texts of the holdings lists. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/price_trigger.h"

namespace deltrex {

// Field positions of a holdings row; the ticket's list has no account column before the
// exchange.
struct HoldingFields {
  int Code = 0, Bs = 1, TodayOpen = 2, HisOpen = 3, Total = 4, ExchType = 12;
  static HoldingFields HoldsPage() { return {}; }
  static HoldingFields TicketList() { return {0, 1, 2, 3, 4, 11}; }
};

// Design positions (first column 1) of the amount columns the double click tells apart.
inline constexpr int kTodayOpenColumn = 3, kHisOpenColumn = 4, kTotalColumn = 5;

struct HoldingClose {
  std::string Word;   // "平仓" or "平今仓" (UTF-8)
  std::string Hands;  // without thousands separators
  bool Exchange3 = false;
};
// The closing kind and hands for a click in `column` of a holding.
HoldingClose ChooseHoldingClose(std::string_view row, const HoldingFields& f, int column);

// A merged holdings row (both sides of a contract in one row): code, today's buy and sell
// available, total buy and sell available, ..., exchange; its columns by design position.
namespace merged_hold {
inline constexpr int Code = 0, TodayBuy = 1, TodaySell = 2, TotalBuy = 3, TotalSell = 4, ExchType = 8;
inline constexpr int kTodayBuyColumn = 2, kTodaySellColumn = 3, kTotalBuyColumn = 4, kTotalSellColumn = 5;
}  // namespace merged_hold
// The closing side (GBK word), kind and hands for a click in `column` of a merged row; no Word
// for a column that closes nothing.
struct MergedClose {
  std::string SideGbk;
  HoldingClose Close;
};
MergedClose ChooseMergedClose(std::string_view row, int column);

class HoldingsHost {
 public:
  virtual ~HoldingsHost() = default;
  virtual void ShowNormalTicket() = 0;
  // Whether the agent ticket may take the order (the agent page is in use).
  virtual bool AgentPageInUse() = 0;
  virtual void ShowAgentTicket() = 0;
  virtual void ShowPriceSpringPage() = 0;
  virtual bool ShowPriceSpringEntrust(PriceSpringEntrustDialog& dialog) = 0;
  virtual void QueryHold() = 0;
};

class CloseFromHoldings {
 public:
  CloseFromHoldings(AnswerContext& context, NormalTicket& ticket, HoldingsHost& host)
      : c_(context), ticket_(ticket), host_(host) {}

  // The lists' double click on `row` (none: no selection) in design column `column`.
  bool dxTreeListHoldsInfoDblClick(const std::string* row, const HoldingFields& f, int column);
  // The merged lists' double click: a closing order for one side of the contract.
  bool lstCombineholdDblClick(const std::string* row, int column);
  // The holdings page's buttons on dxTreeListHoldsInfo.
  bool btnDropOpenClick();
  bool btnPriceSpringClick();

 private:
  const std::string* SelectedHolding();
  bool CloseHolding(const std::string& code, const std::string& sideGbk, const HoldingClose& close);
  void FillNormalTicket(std::string_view code, std::string_view side, std::string_view openCloseItem, bool byFirstWord,
                        std::string_view hands);
  void FocusPriceOrAmount();

  AnswerContext& c_;
  NormalTicket& ticket_;
  HoldingsHost& host_;
};

}  // namespace deltrex
