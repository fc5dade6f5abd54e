/*
 * Turns clicks on a quote list into filled order ticket fields. Click brings up a ticket page,
 * takes the kind of pick from the column under the mouse, reads the row and hands both to the
 * routine of the active ticket. The column decides the side: bid columns sell, ask columns buy,
 * and the code column fills in only the contract. Default amounts and over-prices come from the
 * default-hands rows, for the normal and pre-entered tickets. In double-click mode DoubleClick
 * sets a flag that lets a single Click through.
 */
#include "onlinetrade/main/quote_picks.h"

#include "onlinetrade/entrust/default_hands.h"
#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/answers_system_base.h"

namespace deltrex {
namespace {

using Control = SessionModel::Control;

// Keeps the text in step with the index; an index outside the items empties the text.
void SetIndex(Control& c, int index) {
  c.ItemIndex = index;
  c.Text = index >= 0 && index < static_cast<int>(c.Items.size()) ? c.Items[static_cast<std::size_t>(index)]
                                                                  : std::string();
}

// The one of two fields that comes first in the tab order; the second on a tie.
const TicketField& FirstOf(SessionModel& m, const TicketField& first, const TicketField& second) {
  return m.ticket[first].TabOrder < m.ticket[second].TabOrder ? first : second;
}

// The code field when it comes before both others, else whichever of price and amount comes first.
const TicketField& CodeOrFirst(SessionModel& m, const TicketField& code, const TicketField& price,
                               const TicketField& amount) {
  const int at = m.ticket[code].TabOrder;
  if (at < m.ticket[price].TabOrder && at < m.ticket[amount].TabOrder) return code;
  return FirstOf(m, amount, price);
}

void SelectAndFocus(SessionModel& m, const TicketField& field) {
  m.ticket[field].TextSelected = true;
  m.FocusIfEnabled(field);
}

int ListExchangeIndex(int list) {
  switch (list) {
    case 3: return 0;   // 郑州
    case 2: return 1;   // 大连
    case 1: return 2;   // 上海
    case 4: return 3;   // 中金
    default: return 0;
  }
}

struct Pick {
  PickKind kind;
  int list;
  QuotePickRow row;
  std::string price;   // sell and buy picks
  bool buy() const { return kind == PickKind::Buy; }
  // Index 0 is buy and 1 is sell. A Code pick also yields 1, so the tickets set their side only
  // for the other kinds.
  int side() const { return buy() ? 0 : 1; }
};

GeneralFormPick ForGeneralForm(const Pick& p) {
  GeneralFormPick g;
  g.Code = p.row.Code;
  double kind = 0;
  // The row counts exchanges from 1 and the form from 0, so "4" becomes 3. Text that is no number
  // leaves the form's default index.
  if (TryTextToFloat(p.row.ExchangeKind, kind)) g.ExchangeIndex = static_cast<int>(kind) - 1;
  g.ListExchangeIndex = ListExchangeIndex(p.list);
  g.SideIndex = p.side();
  if (p.kind != PickKind::Code) g.Price = p.price;
  return g;
}

// The general form can take over at two points: at once when PickToGeneral is set, or at the end
// of a buy or sell pick whose contract has a default-hands row, then with amount and over-priced
// price.
void NormalTicketPick(QuotePickHost& host, const PickOptions& o, const Pick& p, const StringList& defaults) {
  SessionModel& m = host.Model();
  if (o.AutoOrderToHold) {
    host.ShowEntrustHoldPage(TradeView::TicketHoldings);
    host.QueryHold();
  }
  if (o.PickToGeneral && host.GeneralFormOpen()) {
    host.FillGeneralForm(ForGeneralForm(p));
    return;
  }
  Control& code = m.ticket.normal.code;
  if (p.kind == PickKind::Code) {
    code.Text = p.row.Code;
    code.TextSelected = true;
    host.NormalEntrustCodeChange(ticket::Code);
    Control& openClose = m.ticket.normal.openClose;
    if (openClose.ItemIndex == 2) SetIndex(openClose, 1);   // "4 平今仓" becomes "2 平仓"
    m.FocusIfEnabled(ticket::Side);
    // Cleared after the code handler has run, so nothing it may have put there survives.
    m.ticket.normal.price.Text.clear();
    m.ticket.normal.amount.Text.clear();
    m.FocusIfEnabled(CodeOrFirst(m, ticket::Code, ticket::Price, ticket::Amount));
    return;
  }
  code.Text = p.row.Code;
  host.CheckNormalEntrustCode();
  SetIndex(m.ticket.normal.openClose, 0);
  SetIndex(m.ticket.normal.side, p.side());
  host.NormalEntrustCodeChange(ticket::Side);
  // Set after the side handler for the same reason: the picked price has the last word.
  m.ticket.normal.price.Text = p.price;

  const int at = FindRowByField(defaults, 0, '|', p.row.Code);
  // Without a default row the amount stays as it was.
  if (at < 0) {
    m.ticket.normal.price.TextSelected = true;
    m.FocusIfEnabled(FirstOf(m, ticket::Amount, ticket::Price));
    return;
  }
  const DefaultHandsRow hands = ParseDefaultAmountLine(defaults[static_cast<std::size_t>(at)]);
  // An empty or "-" default becomes "0".
  const std::string amount = DashToZero(p.buy() ? hands.AmountBuy : hands.AmountSell);
  const std::string price = OverPricedPick(p.row, p.buy(), hands.OverPrice, p.price);
  if (host.GeneralFormOpen()) {
    GeneralFormPick g = ForGeneralForm(p);
    g.Amount = amount;
    g.Price = price;
    host.FillGeneralForm(g);
    return;
  }
  m.ticket.normal.amount.Text = amount;
  m.ticket.normal.price.Text = price;
  SelectAndFocus(m, ticket::Price);
}

// Each kind of pick ends with the focus on the code; default hands are not used here.
void AgentTicketPick(SessionModel& m, const Pick& p) {
  Control& code = m.agent.ticket.code;
  if (p.kind != PickKind::Code) {
    SetIndex(m.agent.ticket.openClose, 0);
    SetIndex(m.agent.ticket.side, p.side());
    code.Text = p.row.Code;
    m.agent.ticket.price.Text = p.price;
    m.agent.ticket.price.TextSelected = true;
  } else {
    code.Text = p.row.Code;
    code.TextSelected = true;
  }
  m.FocusIfEnabled(code);
}

void BatchTicketPick(SessionModel& m, const Pick& p) {
  Control& code = m.ticket.batch.code;
  code.Text = p.row.Code;
  if (p.kind == PickKind::Code) {
    code.TextSelected = true;
    m.FocusIfEnabled(FirstOf(m, batch_ticket::Amount, batch_ticket::Price));
    return;
  }
  SetIndex(m.ticket.batch.openClose, 0);
  SetIndex(m.ticket.batch.side, p.side());
  m.ticket.batch.price.Text = p.price;
  m.FocusIfEnabled(batch_ticket::Code);
}

// Unlike the normal ticket, a contract without a default row has its amount cleared here, and the
// over-price is not applied in either case.
void PreEnteredPick(SessionModel& m, const Pick& p, const StringList& defaults) {
  const TicketField &code = pre_ticket::Code, &price = pre_ticket::Price, &amount = pre_ticket::Amount;
  m.ticket[code].Text = p.row.Code;
  if (p.kind == PickKind::Code) {
    m.ticket[code].TextSelected = true;
    m.ticket[price].Text.clear();
    m.ticket[amount].Text.clear();
    m.FocusIfEnabled(CodeOrFirst(m, code, price, amount));
    return;
  }
  SetIndex(m.ticket.pre.openClose, 0);
  SetIndex(m.ticket.pre.side, p.side());
  m.ticket[price].Text = p.price;
  const int at = FindRowByField(defaults, 0, '|', p.row.Code);
  if (at >= 0) {
    const DefaultHandsRow hands = ParseDefaultAmountLine(defaults[static_cast<std::size_t>(at)]);
    m.ticket[amount].Text = DashToZero(p.buy() ? hands.AmountBuy : hands.AmountSell);
    SelectAndFocus(m, price);
    return;
  }
  m.ticket[amount].Text.clear();
  if (m.ticket[amount].TabOrder < m.ticket[price].TabOrder)
    m.FocusIfEnabled(amount);
  else
    SelectAndFocus(m, price);
}

}  // namespace

// The positions are those BuildQuoteRow writes: 3 bid, 5 ask, 2 last price, 31 and 32 the limits,
// 33 the exchange kind. The values fill the struct by order, so its members must keep this
// sequence.
QuotePickRow ReadPickRow(std::string_view row) {
  return {GetField(row, 0), GetField(row, 3), GetField(row, 5), GetField(row, 2), GetField(row, 31), GetField(row, 32),
          GetField(row, 33)};
}

// A buy takes the ask and a sell the bid. A best price that does not convert gives way to the last
// price, and an empty or "-" last price to "0".
std::string PickPrice(const QuotePickRow& row, bool buy) {
  const std::string& best = buy ? row.SalePrice : row.BuyPrice;
  double v = 0;
  return DashToZero(TryTextToFloat(best, v) ? best : row.LastPrice);
}

std::string OverPricedPick(const QuotePickRow& row, bool buy, std::string_view overPrice, const std::string& plain) {
  const std::optional<long long> over = ToPriceUnits(TrimText(overPrice));
  const std::optional<long long> best = ToPriceUnits(DashToZero(buy ? row.SalePrice : row.BuyPrice));
  const std::optional<long long> limit = ToPriceUnits(TrimText(buy ? row.UpLimit : row.DownLimit));
  // Without a best price there is nothing to make more aggressive.
  if (!over || !best || *best <= 0 || !limit) return plain;
  // For a sell at a bid of 3012.5 with an over-price of 1, 30125000 - 10000 gives "3011.5". Only
  // the limit on the side the price moves towards is tested, and reaching it exactly already falls
  // back to the plain price.
  const long long p = buy ? *best + *over : *best - *over;
  const bool inside = buy ? *limit > p : *limit < p;
  return inside ? FixedText(p) : plain;
}

// Without quoteLink only the code column picks anything.
PickKind QuotePicks::KindAt(bool quoteLink) const {
  switch (CellRects.ColumnAt(MouseX)) {
    case 1: return PickKind::Code;
    case 4:
    case 5: return quoteLink ? PickKind::Sell : PickKind::None;
    case 6:
    case 7: return quoteLink ? PickKind::Buy : PickKind::None;
    default: return PickKind::None;
  }
}

void QuotePicks::Click(QuotePickHost& host, const PickOptions& o, int list, const std::optional<std::string>& row,
                       const StringList& defaults) {
  if (o.DoubleClickPickPrice) {
    // In this mode a plain click does nothing; the flag set by DoubleClick is used up by one
    // click.
    if (!DoubleClickPending) return;
    DoubleClickPending = false;
  }
  SessionModel& m = host.Model();
  // Pages are switched before the row is looked at, so a click beside the rows still brings up a
  // ticket. The pre-entered page is left in place.
  if (m.ActivePage != TradeView::Tickets && m.ActivePage != TradeView::PreEntered) host.ShowPage(TradeView::Tickets);
  if (m.ActivePage == TradeView::Tickets && m.ActiveEntrustPage != TradeView::NormalTicket &&
      m.ActiveEntrustPage != TradeView::AgentTicket && m.ActiveEntrustPage != TradeView::BatchOrders)
    host.ShowEntrustPage(TradeView::NormalTicket);
  if (!row) return;
  if (list == kCombinationQuoteList) {
    host.PickCombination(*row);
    return;
  }
  Pick p{KindAt(o.QuoteLink), list, ReadPickRow(*row), {}};
  if (p.kind == PickKind::None) return;
  if (p.kind != PickKind::Code) p.price = PickPrice(p.row, p.buy());
  // The model is read again here because the page calls above may have changed the active page.
  if (m.ActivePage == TradeView::PreEntered) return PreEnteredPick(m, p, defaults);
  if (m.ActiveEntrustPage == TradeView::NormalTicket) return NormalTicketPick(host, o, p, defaults);
  if (m.ActiveEntrustPage == TradeView::AgentTicket) return AgentTicketPick(m, p);
  if (m.ActiveEntrustPage == TradeView::BatchOrders) return BatchTicketPick(m, p);
}

void QuotePicks::DoubleClick(QuotePickHost& host, const PickOptions& o, int list, const std::optional<std::string>& row,
                             const StringList& defaults) {
  if (o.DoubleClickPickPrice) {
    // Must be set before the call, or Click would return at once.
    DoubleClickPending = true;
    Click(host, o, list, row, defaults);
    return;
  }
  SessionModel& m = host.Model();
  auto focus = [&m](const TicketField& code, const TicketField& price, const TicketField& amount) {
    // An empty code field gets the focus first; otherwise amount or price, whichever comes first
    // in the tab order.
    m.FocusIfEnabled(TrimText(m.ticket[code].Text).empty() ? code : FirstOf(m, amount, price));
  };
  if (m.ActivePage == TradeView::PreEntered) return focus(pre_ticket::Code, pre_ticket::Price, pre_ticket::Amount);
  if (m.ActivePage != TradeView::Tickets) return;
  if (m.ActiveEntrustPage == TradeView::NormalTicket) return focus(ticket::Code, ticket::Price, ticket::Amount);
  if (m.ActiveEntrustPage == TradeView::BatchOrders)
    return focus(batch_ticket::Code, batch_ticket::Price, batch_ticket::Amount);
}

}  // namespace deltrex
