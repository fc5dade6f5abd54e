/*
 * Carries requests from the query page's widgets to the trading library and brings the answers
 * back. A query copies the page's dates into the part, passes the shared gate and puts the outcome
 * in the hint; the report itself comes later through Refresh or ShowStatement. The part's
 * reportText and hint hold the answer, and the widgets' model holds what is on screen, so each
 * change is copied into the model before Render.
 */
#include "analysis/trading/trade_query_page_part.h"

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/text.h"
#include "platform/clock.h"

namespace zenterm {

QueryPagePart::QueryPagePart(QWidget* place, QueryPagePartHost& host) : place_(place), host_(host) {}

QueryPagePart::~QueryPagePart() = default;

// The widgets' constructor chooses a tab and so calls TradeDate and HasCfmmc here while widgets_
// is still null. Nothing it calls may come back to Widgets(), which would start building a second
// page.
QueryPageWidgets& QueryPagePart::Widgets() {
  if (!widgets_) widgets_ = std::make_unique<QueryPageWidgets>(place_, *this);
  return *widgets_;
}

int QueryPagePart::ShowBox(std::string_view text, std::string_view caption, unsigned flags) {
  return host_.ShowBox(text, caption, flags);
}

void QueryPagePart::ReturnFocus() { host_.ReturnFocus(); }

void QueryPagePart::FocusCurrentPassword() { Widgets().XPEdit8->setFocus(); }

std::string QueryPagePart::TradeDate() const { return host_.Library().TradeDate(); }

const TradeAdapterTable& QueryPagePart::Table() const { return host_.Library().Table(); }

bool QueryPagePart::HasCfmmc() const { return host_.Library().Table().QueryCFMMC != nullptr; }

// Not limited by the query interval: the centre's site is not the trade server.
int QueryPagePart::QueryCfmmc() {
  const auto query = host_.Library().Table().QueryCFMMC;
  return query ? query() : -1;
}

bool QueryPagePart::RunQuery(int tab, bool dailyStatement, bool tradingTime) {
  const QueryPageResult r =
      RunQueryPage(host_.Gate(), host_.Library().Table(), plat::TickCount(), tab, startDate, endDate, dailyStatement, tradingTime);
  resultText = r.text;
  resultError = r.error;
  // The old report goes only when the query passed; a refused one leaves it in place.
  if (r.passed) reportText.clear();
  return r.passed;
}

// On a click of 查询 page is the widgets' own model, so its dates are copied out before anything is
// written back. No futures market counts as not trading, and an empty resultText leaves the
// earlier hint standing.
void QueryPagePart::RunQuery(int tab, const QueryPageModel& page) {
  QueryPageWidgets& w = Widgets();
  startDate = page.startDate;
  endDate = page.endDate;
  // The history queries are refused while the futures market (slot 3) trades.
  const TMarketData* futures = host_.Library().Markets().GetMarket(3);
  if (RunQuery(tab, !page.monthly, futures && futures->IsTradingTime())) w.model.result.clear();
  w.model.startDate = startDate;
  w.model.endDate = endDate;
  if (!resultText.empty()) {
    w.model.hint = resultText;
    w.model.hintColor = resultError ? 0x0000FF : kQueryBlue;
  }
  w.Render();
}

void QueryPagePart::PrintResult(const std::string& text) {
  plat::Printer printer;
  if (!PrintQueryResult(printer, text)) ShowBox("打印失败。  ", "错误", plat::MB_ICONERROR);
}

// Prepares the tab in w.tab again, so its fields follow the current trading day.
void QueryPagePart::Open() {
  QueryPageWidgets& w = Widgets();
  w.ChooseTab(w.tab);
}

// Before the widgets exist there is nothing to draw, and the answer stays in the members.
void QueryPagePart::Refresh() {
  if (!widgets_) return;
  QueryPageWidgets& w = *widgets_;
  w.model.result = reportText;
  if (!hint.empty()) {
    w.model.hint = hint;
    w.model.hintColor = hintColor;
  }
  w.Render();
}

void QueryPagePart::ShowStatement(const std::string& file, const std::string& failure) {
  QueryPageWidgets& w = Widgets();
  if (file.empty()) {
    hint = failure;
    hintColor = 0x0000FF;
  } else {
    // Cleared first, so a file that yields no bytes shows an empty report instead of the previous
    // one.
    reportText.clear();
    if (const auto bytes = plat::ReadFileBytes(file, 16u << 20)) reportText = plat::GbkToUtf8(*bytes);
    plat::RemoveFile(file);
    // As the kind's radio button does: the date box is emptied, its caption and hint follow the kind.
    ChooseStatementKind(w.model, w.model.monthly);
    // Refresh copies hint over the model's, so the new hint must be taken from the model first or
    // the old one would return.
    hint = w.model.hint;
    hintColor = w.model.hintColor;
  }
  Refresh();
}

}  // namespace zenterm
