/*
 * Works out where the depth window opens, which code it follows and what texts it shows, without
 * touching a widget. ActiveEntrustCode takes the code from the model, FindQuoteRow looks a code up
 * in the quote lists, and DepthFromRow turns a row into labels. DepthFromRecord builds the same
 * labels from a quote record, whose fields have other positions. Both builders give empty text for
 * a field the input is too short to hold.
 */
#include "onlinetrade/main/depth_window.h"

#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string At(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

}  // namespace

DepthPlacement PlaceDepthWindow(int screenWidth, const DepthRect& main, int depthWidth, int tradePanelTop) {
  DepthPlacement p;
  p.MainLeft = main.Left;
  // Example: screen 1920, main window at 500 and 1200 wide, depth window 300 wide. 1620 is less
  // than 1700, so the main window moves to 1620 - 1200 - 2 = 418 and the depth window opens at
  // 1619, ending at 1919.
  if (screenWidth - depthWidth < main.Left + main.Width) p.MainLeft = screenWidth - depthWidth - main.Width - 2;
  p.Left = p.MainLeft + main.Width + 1;
  p.Top = main.Top + tradePanelTop + 20;
  return p;
}

std::string ActiveEntrustCode(SessionModel& m) {
  // A dialog's code counts only while that dialog is open; its model field may still hold text
  // when it is closed.
  auto dialog = [&](TradeDialog form, const ControlState& code) {
    return m.IsDialogOpen(form) ? code.Text : std::string();
  };
  if (m.ActivePage == TradeView::PreEntered) return m.ticket.pre.code.Text;
  if (m.ActivePage != TradeView::Tickets) return {};
  const TradeView sub = m.ActiveEntrustPage;
  if (sub == TradeView::NormalTicket) return m.ticket.normal.code.Text;
  if (sub == TradeView::AgentTicket) return m.agent.ticket.code.Text;
  if (sub == TradeView::StopOrders) return dialog(TradeDialog::StopOrder, m.dialogs.stop.code);
  if (sub == TradeView::PriceTrigger)
    return dialog(TradeDialog::PriceTrigger, m.dialogs.priceTrigger.code);
  if (sub == TradeView::FillTrigger) return dialog(TradeDialog::FillTrigger, m.dialogs.fillTrigger.code);
  if (sub == TradeView::Arbitrage) return dialog(TradeDialog::Arbitrage, m.dialogs.arbitrage.code);
  if (sub == TradeView::BatchOrders) return m.ticket.batch.code.Text;
  return {};
}

DepthLabels DepthFromRow(std::string_view row, bool averageCaption) {
  const std::vector<std::string_view> v = SplitFields(row);
  auto f = [&v](std::size_t i) { return i < v.size() ? std::string(v[i]) : std::string(); };
  DepthLabels l;
  l.Code = f(0) + "(" + f(1) + ")";
  // Row positions: best bid 3/4, best ask 5/6, levels 2-5 of bids from 15, of asks from 23.
  l.SellPrice[0] = f(5);
  l.SellAmount[0] = f(6);
  l.BuyPrice[0] = f(3);
  l.BuyAmount[0] = f(4);
  // Price and amount alternate, hence the step of 2: level 4, the fifth price, reads the bid from
  // 21/22 and the ask from 29/30.
  for (std::size_t level = 1; level < 5; ++level) {
    l.BuyPrice[level] = f(15 + 2 * (level - 1));
    l.BuyAmount[level] = f(16 + 2 * (level - 1));
    l.SellPrice[level] = f(23 + 2 * (level - 1));
    l.SellAmount[level] = f(24 + 2 * (level - 1));
  }
  l.LastPrice = f(2);
  l.UpDown = f(9);
  l.SquareCaption = plat::Utf8ToGbk(averageCaption ? "均价" : "前结算");
  l.Square = f(13);
  l.BusinAmount = f(7);
  return l;
}

DepthLabels DepthFromRecord(const std::vector<std::string>& f, const DepthLabels& shown) {
  DepthLabels l;
  l.Code = shown.Code;
  l.SellPrice[0] = At(f, 7);
  l.SellAmount[0] = At(f, 8);
  l.BuyPrice[0] = At(f, 4);
  l.BuyAmount[0] = At(f, 5);
  // Level 1 reads the bid from 30/31 and the ask from 38/39; level 4 reads them from 36/37 and
  // 44/45.
  for (std::size_t level = 1; level < 5; ++level) {
    l.BuyPrice[level] = At(f, 30 + 2 * (level - 1));
    l.BuyAmount[level] = At(f, 31 + 2 * (level - 1));
    l.SellPrice[level] = At(f, 38 + 2 * (level - 1));
    l.SellAmount[level] = At(f, 39 + 2 * (level - 1));
  }
  l.LastPrice = At(f, 3);
  l.UpDown = At(f, 13);
  const std::string kind = At(f, 19);
  // Caption and value must switch together: kinds "1" to "3" show field 12, while any other or
  // missing kind shows field 1.
  const bool average = kind == "1" || kind == "2" || kind == "3";
  l.SquareCaption = plat::Utf8ToGbk(average ? "均价" : "前结算");
  l.Square = At(f, average ? 12 : 1);
  l.BusinAmount = At(f, 14);
  return l;
}

std::optional<std::string> FindQuoteRow(const std::vector<const StringList*>& lists, std::string_view code) {
  // Without this, an empty code would match a row whose first field is empty.
  if (code.empty()) return std::nullopt;
  for (const StringList* rows : lists) {
    if (!rows) continue;
    for (const std::string& row : *rows)
      if (GetField(row, 0) == code) return row;
  }
  return std::nullopt;
}

}  // namespace deltrex
