// The panel's part in the stop-loss/take-profit engine and the condition orders: every
// real-time quote runs both, the positions list gets its marks and floating profits, the
// settings are dumped to the trade log, and the stop items follow the position list.
#include <QTimer>

#include <algorithm>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/msgbox.h"

namespace zenterm {

void TTradePanel::LoadStopWiring(const std::string& accountIni) {
  stopSettings_ = LoadStopEngineSettings(accountIni);
  // Kept for the per-quote checks, which must not build paths.
  stopSettings_.accountDir = TradeAccountDir();
  stopProblems_.clear();
  stopProblemsShown_ = 0;
}

void TTradePanel::TakeEngineSettings() {
  const TradeSessionSettings& s = settings;
  stopSettings_.triggerMethodL = s.StopTriggerMethodL;
  stopSettings_.triggerMethodP = s.StopTriggerMethodP;
  stopSettings_.trigger = s.StopTrigger;
  stopSettings_.triggerP = s.StopTriggerP;
  stopSettings_.lossAtPrice = s.StopLossPrice != 0;
  stopSettings_.profitAtPrice = s.StopProfitPrice != 0;
  OrderScriptSettings& o = scriptSettings_;
  o.priceOffset[0] = s.PriceOffset, o.priceOffset[1] = s.PriceOffsetS;
  o.timeOut[0] = s.TimeOut, o.timeOut[1] = s.TimeOutS;
  o.reInputOrder[0] = s.ReInputOrder != 0, o.reInputOrder[1] = s.ReInputOrderS != 0;
  o.actionOnLimit[0] = s.ActionOnLimit != 0, o.actionOnLimit[1] = s.ActionOnLimitS != 0;
  o.autopending3 = s.Autopending3 != 0 && TradeSystemNumber() == 1;
}

void TTradePanel::StopOrderEngine(const STKPTR& stock, const RealQuote& quote) {
  if (stopSettings_.accountDir.empty()) return;   // no session
  zenterm::StopOrderEngine(tables, TradableContracts(), stopSettings_, *this, stock, quote);
}

void TTradePanel::TestConditionOrders(const STKPTR& stock, const RealQuote& quote) {
  CheckConditionOrders(tables, stopSettings_.accountDir, stock, quote, *this);
}

void TTradePanel::RunOrderScripts(bool startRun) {
  if (startRun) StartOrderScripts(tables, Scripts());
  else OrderScriptTick(tables, Scripts());
}

// Sub-items 6, 7 and 8 of the positions list: columns 7, 8 and 9. A list that does not show the
// positions array row for row is left to its next rebuild.
void TTradePanel::SetStopMark(int row, bool hasItems) {
  TXPListView& list = Lists().XPListView3();
  if (list.ItemCount() == tables.positions.GetCount()) TradeListViews::SetCell(list, row, 9, hasItems ? "√" : "");
}

void TTradePanel::SetFloatingProfit(int row, const std::string& byOpen, const std::string& byPosition) {
  TXPListView& list = Lists().XPListView3();
  if (list.ItemCount() != tables.positions.GetCount()) return;
  TradeListViews::SetCell(list, row, 7, byOpen);
  TradeListViews::SetCell(list, row, 8, byPosition);
}

void TTradePanel::StopItemsChanged(const InvestorPosition_Lite& position) {
  if (onStopItemsChanged) onStopItemsChanged(position);
}

void TTradePanel::ReportStopProblem(const std::string& text) {
  // The engine runs inside the quote handler: the box waits until the quote is done, and a
  // failure that repeats on every quote is shown once per session (the trade log has them all).
  if (std::find(stopProblems_.begin(), stopProblems_.end(), text) != stopProblems_.end()) return;
  stopProblems_.push_back(text);
  if (stopProblems_.size() - stopProblemsShown_ > 1) return;   // a box is already on its way
  QTimer::singleShot(0, w_->Panel7, [this] {
    while (stopProblemsShown_ < stopProblems_.size()) {
      const std::string text = stopProblems_[stopProblemsShown_++];
      ShowBox(text, "错误", plat::MB_ICONWARNING);
    }
  });
}

void TTradePanel::LogStopOrders() {
  TradeLogWrite('s', "当前止损止盈设置:", true);
  for (int i = 0; i < tables.positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = tables.positions.GetAt(i);
    if (!p.stops) continue;
    // A list the today's and the earlier record share is written once, at the today's part.
    if (p.DateKind == 1 && p.stops->shareCount > 1) continue;
    const std::string code(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode));
    const char* direction = p.PosiDirection == '2' ? "买" : "卖";
    const char* hedge = p.HedgeFlag == '3' ? "保" : "投";
    for (int k = 0; k < p.stops->items.GetCount(); ++k) {
      const StopItem& item = p.stops->items.GetAt(k);
      TradeLogWrite('s',
                    TradeFormat("%s%s%s %i手，止损:%.2f、浮动止损:%.2f、止盈:%.2f、参考价:%.2f，有效期：%s。", code.c_str(),
                                direction, hedge, item.volume, item.stopLoss, item.trailing, item.takeProfit,
                                item.reference, item.expiry != 0 ? "当日" : "永久"),
                    false);
    }
  }
}

bool TTradePanel::OnPositionListComplete() {
  if (stopSettings_.accountDir.empty()) return false;
  return LoadStopStores(tables.positions, stopSettings_.accountDir, TradeDateNumber(), this) != 0;
}

void TTradePanel::BeforePositionListRebuild() { FreeStopStores(tables.positions); }

}  // namespace zenterm
