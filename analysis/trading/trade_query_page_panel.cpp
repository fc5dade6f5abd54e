// The trading panel's query page: its widgets inside the page's place, over the panel's query,
// print and password calls.
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_query_page_widgets.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace zenterm {

class TTradePanel::QueryPageGlue : public QueryPageWidgetsHost {
 public:
  explicit QueryPageGlue(TTradePanel& panel) : p(panel), widgets(panel.w_->XPTabControl2, *this) {}

  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  void ReturnFocus() override { p.ReturnFocusToPanel(); }
  void FocusCurrentPassword() override { widgets.XPEdit8->setFocus(); }
  std::string TradeDate() const override { return TradeDateText(); }
  bool HasCfmmc() const override { return TradeAdapter().QueryCFMMC != nullptr; }
  // Not limited by the query interval: the centre's site is not the trade server.
  int QueryCfmmc() override { return TradeAdapter().QueryCFMMC ? TradeAdapter().QueryCFMMC() : -1; }
  void RunQuery(int tab, const QueryPageModel& page) override {
    p.queryStart = page.startDate;
    p.queryEnd = page.endDate;
    // The history queries are refused while the futures market (slot 3) trades.
    const TMarketData* futures = GetMarket(3);
    if (p.XPButton27Click(tab, !page.monthly, futures && futures->IsTradingTime())) widgets.model.result.clear();
    widgets.model.startDate = p.queryStart;
    widgets.model.endDate = p.queryEnd;
    if (!p.label22.empty()) {
      widgets.model.hint = p.label22;
      widgets.model.hintColor = p.label22Error ? 0x0000FF : kQueryBlue;
    }
    widgets.Render();
  }
  void PrintResult(const std::string& text) override {
    plat::Printer printer;
    if (!PrintQueryResult(printer, text)) p.ShowBox("打印失败。  ", "错误", plat::MB_ICONERROR);
  }

  TTradePanel& p;
  QueryPageWidgets widgets;
};

QueryPageWidgets& TTradePanel::QueryPage() {
  if (!queryPage_) queryPage_ = std::make_shared<QueryPageGlue>(*this);
  return queryPage_->widgets;
}

void TTradePanel::OpenQueryPage() {
  QueryPageWidgets& w = QueryPage();
  w.ChooseTab(w.tab);
}

void TTradePanel::RefreshQueryPage() {
  if (!queryPage_) return;
  QueryPageWidgets& w = queryPage_->widgets;
  w.model.result = reportText;
  if (!queryHint.empty()) {
    w.model.hint = queryHint;
    w.model.hintColor = queryHintColor;
  }
  w.Render();
}

void TTradePanel::ShowQueryStatement(const std::string& file, const std::string& failure) {
  QueryPageWidgets& w = QueryPage();
  if (file.empty()) {
    queryHint = failure;
    queryHintColor = 0x0000FF;
  } else {
    reportText.clear();
    if (const auto bytes = plat::ReadFileBytes(file, 16u << 20)) reportText = plat::GbkToUtf8(*bytes);
    plat::RemoveFile(file);
    // As the kind's radio button does: the date box is emptied, its caption and hint follow the kind.
    ChooseStatementKind(w.model, w.model.monthly);
    queryHint = w.model.hint;
    queryHintColor = w.model.hintColor;
  }
  RefreshQueryPage();
}

}  // namespace zenterm
