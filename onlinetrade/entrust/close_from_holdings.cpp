/*
 * Turns a row of the holdings lists into a filled closing order on the opposite side.
 * ChooseHoldingClose and ChooseMergedClose only decide, from the exchange and the clicked column,
 * which close word and how many hands to use; CloseHolding then fills the normal ticket or, when
 * the holdings shown belong to one selected client, the agent ticket. The two buttons start from
 * the selected row instead: btnDropOpenClick fills the normal ticket with a reverse open, while
 * btnPriceSpringClick goes through a dialog and sends its 5442 request itself.
 */
#include "onlinetrade/entrust/close_from_holdings.h"

#include <algorithm>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Close words and sides are written here as UTF-8 literals but matched against GBK control items,
// so they are converted before SelectBy sees them.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// "1,200" becomes "1200", so that the tests against "0" and the number parsing work on displayed
// amounts.
std::string Plain(std::string_view amount) {
  std::string s = TrimText(amount);
  std::erase(s, ',');
  return s;
}

// At most 1000 hands go into a ticket.
std::string Capped(std::string_view hands) { return IntOr(hands, 0) > 1000 ? "1000" : std::string(hands); }

// A "买入" holding is closed by a sell, every other by a buy (GBK word).
std::string ClosingSide(std::string_view bsGbk) { return G(TrimText(bsGbk) == G("买入") ? "卖出" : "买入"); }

// For the item "1 买入", `first` compares "1", otherwise the text after the first blank. The whole
// word must match, so "平仓" does not pick "平今仓". Without a match the previous selection stays.
void SelectBy(SessionModel::Control& c, std::string_view wordGbk, bool first) {
  const std::string w = TrimText(wordGbk);
  for (std::size_t i = 0; i < c.Items.size(); ++i) {
    const std::string item = TrimText(c.Items[i]);
    const std::size_t blank = item.find(' ');
    const std::string word = first ? FirstWord(item)
                                   : (blank == std::string::npos ? std::string() : TrimText(item.substr(blank + 1)));
    if (word == w) {
      c.ItemIndex = static_cast<int>(i);
      return;
    }
  }
}

}  // namespace

// Exchange "3" keeps today's hands and earlier hands apart, with a close word for each. With 2
// opened today and 5 before, the today column gives "平今仓" 2, the earlier column "平仓" 5, and any
// other column today's 2 first. On other exchanges the word is "平仓" throughout, and any other
// column takes the total. When the clicked part is "0", the other part is used.
HoldingClose ChooseHoldingClose(std::string_view row, const HoldingFields& f, int column) {
  const std::string today = Plain(GetField(row, f.TodayOpen)), his = Plain(GetField(row, f.HisOpen));
  HoldingClose out;
  out.Exchange3 = TrimText(GetField(row, f.ExchType)) == "3";
  auto todayFirst = [&] {
    if (!out.Exchange3) return today == "0" ? HoldingClose{"平仓", his} : HoldingClose{"平仓", today};
    return today == "0" ? HoldingClose{"平仓", his, true} : HoldingClose{"平今仓", today, true};
  };
  if (column == kTodayOpenColumn) return todayFirst();
  if (column == kHisOpenColumn) {
    if (his != "0") return {"平仓", his, out.Exchange3};
    return {out.Exchange3 ? "平今仓" : "平仓", today, out.Exchange3};
  }
  if (!out.Exchange3) return {"平仓", Plain(GetField(row, f.Total)), false};
  return todayFirst();
}

// Of price and amount, the one that comes first in the tab order gets the focus, with its text
// selected so that typing replaces it.
void CloseFromHoldings::FocusPriceOrAmount() {
  SessionModel& m = c_.model;
  const bool priceFirst = m.ticket.normal.price.TabOrder < m.ticket.normal.amount.TabOrder;
  const TicketField& field = priceFirst ? ticket::Price : ticket::Amount;
  m.Focused = m.ticket[field];
  m.ticket[field].TextSelected = true;
}

// The enter and change handlers are called by hand, since writing to the model does not run them.
// The amount is written after the last handler, so nothing they do to the ticket can overwrite the
// hands.
void CloseFromHoldings::FillNormalTicket(std::string_view code, std::string_view side, std::string_view openCloseItem,
                                         bool byFirstWord, std::string_view hands) {
  SessionModel& m = c_.model;
  host_.ShowNormalTicket();
  ticket_.ComboBoxNormalEntrustCodeEnter(ticket::Code);
  m.ticket.normal.code.Text = std::string(code);
  SelectBy(m.ticket.normal.side, side, false);
  ticket_.ComboBoxNormalEntrustCodeChange(ticket::Side);
  SelectBy(m.ticket.normal.openClose, openCloseItem, byFirstWord);
  ticket_.ComboBoxNormalEntrustCodeChange(ticket::Code);
  m.ticket.normal.amount.Text = Capped(hands);
  FocusPriceOrAmount();
}

// A merged row holds both sides, so the column also decides the side: buy columns are closed by a
// sell. Any other column returns an empty Word, which lstCombineholdDblClick takes as nothing to
// close. On exchange "3", the total buy column with 2 hands of today and 6 in total gives "平今仓" 2;
// with none of today it gives "平仓" 6.
MergedClose ChooseMergedClose(std::string_view row, int column) {
  namespace h = merged_hold;
  const bool exchange3 = TrimText(GetField(row, h::ExchType)) == "3";
  const bool buys = column == h::kTodayBuyColumn || column == h::kTotalBuyColumn;
  if (!buys && column != h::kTodaySellColumn && column != h::kTotalSellColumn) return {};
  MergedClose out{G(buys ? "卖出" : "买入"), {}};
  out.Close.Exchange3 = exchange3;
  const std::string today = Plain(GetField(row, buys ? h::TodayBuy : h::TodaySell));
  if (column == h::kTodayBuyColumn || column == h::kTodaySellColumn) {
    out.Close.Word = exchange3 ? "平今仓" : "平仓";
    out.Close.Hands = today;
  } else if (exchange3 && IntOr(today, 0) > 0) {
    out.Close.Word = "平今仓";   // Shanghai closes today's hands first
    out.Close.Hands = today;
  } else {
    out.Close.Word = "平仓";
    out.Close.Hands = Plain(GetField(row, buys ? h::TotalBuy : h::TotalSell));
  }
  return out;
}

bool CloseFromHoldings::dxTreeListHoldsInfoDblClick(const std::string* row, const HoldingFields& f, int column) {
  if (!row || c_.op.PasswordKind != 1) return false;
  return CloseHolding(GetField(*row, f.Code), ClosingSide(GetField(*row, f.Bs)), ChooseHoldingClose(*row, f, column));
}

bool CloseFromHoldings::lstCombineholdDblClick(const std::string* row, int column) {
  if (!row || c_.op.PasswordKind != 1) return false;
  const MergedClose m = ChooseMergedClose(*row, column);
  if (m.Close.Word.empty()) return false;
  return CloseHolding(GetField(*row, merged_hold::Code), m.SideGbk, m.Close);
}

bool CloseFromHoldings::CloseHolding(const std::string& code, const std::string& side, const HoldingClose& close) {
  if (close.Exchange3) c_.op.CurrentExchType = "3";
  if (IntOr(close.Hands, 0) <= 0) {
    c_.host.CenteredMessageBox("没有可平仓量！", BoxType::Information, kButtonsOk);
    return false;
  }
  SessionModel& m = c_.model;
  // Index 0 or no selection uses the normal ticket; a higher index is one client of the agent
  // page.
  if (m.bank.query.holdingClient.ItemIndex <= 0) {
    FillNormalTicket(code, side, G(close.Word), false, close.Hands);
    return true;
  }
  if (!host_.AgentPageInUse()) return false;
  // A single client of the agent ticket: the same client as the holdings shown.
  m.agent.ticket.accountKind.Text = G("资产帐号");
  SessionModel::Control &group = m.agent.ticket.group, &client = m.agent.ticket.client;
  group.Visible = group.Enabled = false;
  client.Visible = client.Enabled = true;
  // The index is carried over unchanged, so both lists must hold the clients in the same order.
  m.orderClientIds.ItemIndex = m.bank.query.holdingClient.ItemIndex;
  host_.ShowAgentTicket();
  m.agent.ticket.code.Text = code;
  SelectBy(m.agent.ticket.side, side, false);
  SelectBy(m.agent.ticket.openClose, G(close.Word), false);
  m.agent.ticket.amount.Text = Capped(close.Hands);
  return true;
}

// The pointer leads into the model's own rows and is good only until that list changes. Null means
// the user has already been told why.
const std::string* CloseFromHoldings::SelectedHolding() {
  const SessionModel::List& list = c_.model.bank.query.holdings;
  if (list.Rows.empty()) {
    c_.host.CenteredMessageBox("没有持仓记录！", BoxType::Information, kButtonsOk);
    return nullptr;
  }
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) {
    c_.host.CenteredMessageBox("请选择一条持仓记录！", BoxType::Information, kButtonsOk);
    return nullptr;
  }
  return &list.Rows[list.Selected];
}

bool CloseFromHoldings::btnDropOpenClick() {
  const std::string* row = SelectedHolding();
  if (!row) return false;
  // Without the option the ticket has no reverse open, and a plain open would go out instead.
  if (!ticket_.Options.ShowDropOpen) return false;
  const HoldingFields f = HoldingFields::HoldsPage();
  const std::string total = Plain(GetField(*row, f.Total));
  if (IntOr(total, 0) <= 0) return false;
  // "5" is matched against the item's leading code, hence byFirstWord; the other callers match by
  // the word after it.
  FillNormalTicket(GetField(*row, f.Code), ClosingSide(GetField(*row, f.Bs)), "5", true, total);
  // The reverse-open order closes from the holdings it needs fresh.
  host_.QueryHold();
  return true;
}

bool CloseFromHoldings::btnPriceSpringClick() {
  const std::string* found = SelectedHolding();
  if (!found) return false;
  // Copied, because the page change and the dialog below could outlast the row the pointer refers
  // to.
  const std::string row = *found;
  const HoldingFields f = HoldingFields::HoldsPage();
  if (IntOr(Plain(GetField(row, f.Total)), 0) <= 0) return false;
  host_.ShowPriceSpringPage();
  PriceSpringEntrustDialog dialog(c_, false);
  namespace d = price_trigger;
  dialog.Text(d::Code) = GetField(row, f.Code);
  SelectBy(dialog.Ctl(d::Side), ClosingSide(GetField(row, f.Bs)), false);
  std::string hands = Plain(GetField(row, f.Total));
  // Exchange "3" cannot close both parts in one order: with 2 hands of today and 5 earlier the
  // dialog starts with item 2 and 2 hands, with none of today it stays on item 1 with the 5.
  int item = 1;
  if (TrimText(GetField(row, f.ExchType)) == "3") {
    const std::string today = Plain(GetField(row, f.TodayOpen));
    if (IntOr(today, 0) > 0) hands = today, item = 2;
    else hands = Plain(GetField(row, f.HisOpen));
  }
  dialog.Select(d::OpenClose, item);
  dialog.Text(d::Amount) = hands;
  if (!host_.ShowPriceSpringEntrust(dialog)) return false;
  // Asked after the dialog, because the user can still change open/close there and the final
  // choice counts.
  if (StatementRefusesOpening(c_, dialog.Code(d::OpenClose))) return false;
  return SendFollowUp(c_, 5442, PriceSpringBody(c_.op, dialog));
}

}  // namespace deltrex
