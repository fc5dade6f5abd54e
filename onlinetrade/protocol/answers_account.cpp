/*
 * Turns the answers to account queries into the labels, list rows and totals the pages show, and
 * keeps waiting cancel-and-replace jobs in step with their orders. The registered handler builds a
 * short-lived AccountAnswers, whose Handle picks a step by function number; that step cuts the
 * answer body into rows and writes the session model. Paged lists go through PagedRefresh, which
 * clears the list's Tag, so totals that depend on the Tag are reset before that call. An answer
 * can start the next request: Funds may ask for the holdings (5303), Orders may send 5506.
 */
#include "onlinetrade/protocol/answers_account.h"

#include <cmath>
#include <cstdio>

#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {

// Selection and top row are read before the rows are cleared. The selection is kept by index, not
// content: index 7 with 5 rows afterwards becomes 0, and so does -1. Tag returns to 0 after each
// answer, so a request for a further page must set it again or its rows replace the list.
void PagedRefresh(SessionModel::List& list, const std::function<void()>& add) {
  int selected = list.Selected, top = list.TopRow;
  bool firstPage = list.Tag == 0;
  if (firstPage) list.Rows.clear();
  add();
  if (!list.Rows.empty()) {
    list.Selected = selected >= 0 && selected < static_cast<int>(list.Rows.size()) ? selected : 0;
    if (firstPage) list.TopRow = top;
    else list.ScrolledToEnd = true;
  }
  list.Tag = 0;
}

namespace {

struct CodeText {
  const char* code;
  const char* text;
};

// Compares the code exactly, without trimming, and converts the matched UTF-8 table text to GBK.
// Without `other`, an unmatched code comes back unchanged.
std::string Lookup(std::string_view code, std::initializer_list<CodeText> table, const char* other = nullptr) {
  for (const CodeText& t : table)
    if (code == t.code) return plat::Utf8ToGbk(t.text);
  return other ? plat::Utf8ToGbk(other) : std::string(code);
}

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
double Num(std::string_view text) { return TextToFloat(text, 0); }
std::string Money(std::string_view text) { return FormatMoney(Num(text), false); }
std::string Grouped(double x) { return FormatGroupedInt(x); }
// Digits without grouping, because UpdatePending writes the result back into a job field and later
// reads it as a number. The clamp keeps a value beyond the range of long long from an undefined
// conversion.
std::string Plain(double x) { return std::to_string(plat::FloatToIntegerClamped<long long>(x)); }
std::string Fixed2(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}
// Puts '|' after each field, the last one too: {a, b} gives "a|b|". HoldRow relies on this to
// append further columns.
std::string Row(std::initializer_list<std::string> fields) {
  std::string row;
  for (const std::string& f : fields) row += f + '|';
  return row;
}

}  // namespace

std::string TicketOpenCloseText(std::string_view c) { return Lookup(c, {{"1", "开仓"}, {"2", "平仓"}, {"4", "平今仓"}}); }
std::string TicketBuySellText(std::string_view c) { return Lookup(c, {{"1", "买入"}, {"2", "卖出"}}); }
// The query texts for closing and selling begin with a space, the ticket texts do not, so texts of
// the two kinds must not be compared with each other.
std::string QueryOpenCloseText(std::string_view c) { return Lookup(c, {{"1", "开仓"}, {"2", " 平仓"}, {"4", " 平今仓"}}); }
std::string QueryBuySellText(std::string_view c) { return Lookup(c, {{"1", "买入"}, {"2", " 卖出"}}); }
std::string QueryHedgeText(std::string_view c) { return Lookup(c, {{"1", "投机"}, {"2", "套保"}}); }
std::string OrderSourceText(std::string_view c) {
  return Lookup(c,
                {{"0", "普通单"}, {"1", "代理委托单"}, {"2", "止损止盈单"}, {"3", "行情触发单"}, {"4", "成交触发单"},
                 {"5", "套利单"}, {"6", "批量委托"}, {"7", "抄盘委托"}},
                "未知委托");
}

// Value 350000 over 10 lots with multiplier 10 gives 350000 / 10 / 10 = 3500, shown as "3500.00".
// Lots that cannot be read count as 1, as does a multiplier that is unreadable or 0.
std::string AverageFillPrice(std::string_view filledValue, std::string_view filledLots, std::string_view multiplier) {
  double lots = 0, mult = 0;
  if (!TryTextToFloat(TrimText(filledLots), lots)) lots = 1;
  // Zero or negative lots end here, ahead of the division below.
  if (lots <= 0) return Fixed2(0);
  if (!TryTextToFloat(TrimText(multiplier), mult) || mult == 0) mult = 1;
  double avg = std::round(Num(filledValue) / lots / mult * 10000) / 10000;
  return Fixed2(avg);
}

namespace {

// Holds references only, so the context must outlive the object; whatever has to last from one
// answer to the next is kept in the context's model and state.
class AccountAnswers {
 public:
  explicit AccountAnswers(AnswerContext& c) : c_(c), m_(c.model) {}

  // Funds and Fills run on a good answer only. Orders and Holdings check for themselves, because
  // they have a step to do on a failed answer as well.
  void Handle(TFunctionNumber fn) {
    switch (fn) {
      case 5300: if (AnswerOk(c_.op)) Funds(); break;
      case 5301: Orders(); break;
      case 5302: if (AnswerOk(c_.op)) Fills(); break;
      case 5303: Holdings(); break;
      case 5304: Journal(); break;
      default: break;
    }
  }

 private:
  std::vector<std::string> Rows() const { return AnswerRows(c_.op.AnswerBody); }
  void Enable(SessionModel::List& l) {
    l.Enabled = true;
    m_.Focused = l;
  }

  void Funds() {
    std::string row = FirstAnswerRow(c_.op.AnswerBody);
    auto f = [&](int n) { return GetField(row, n); };
    BankModel& bank = m_.bank;
    // The hint keeps the true difference while the text stops at 0: field 3 of 5000 with a
    // guarantee fund of 8000 gives a hint of -3000 and a text of "0".
    double drawable = Num(f(3)) - m_.GuaranteeFund;
    SessionModel::Control& can = bank.funds.drawable;
    can.Hint = FormatMoney(drawable, false);
    can.Text = drawable < 0 ? "0" : FormatMoney(drawable, false);
    // The drawable amount above is refreshed whatever page is open; the labels, the funds list and
    // the holdings request below belong to the funds page.
    if (m_.ActivePage != TradeView::FundsAndHoldings) return;

    SessionModel::Control& ratio = bank.funds.riskRatio;
    SessionModel::Control& exch = bank.funds.exchangeRisk;
    double equity = 0, margin = 0;
    bool readable = TryTextToFloat(TrimText(f(1)), equity) && TryTextToFloat(TrimText(f(4)), margin);
    // Equity within 0.001 of zero counts as zero, which keeps it from being the divisor below.
    if (readable && std::fabs(equity) - 0.001 < 0) {
      ratio.Text = exch.Text = "0.00%";
    } else if (!readable) {
      ratio.Text = "0.00%";
    } else {
      // Margin 45000 on equity 50000 is 90, shown as "90.00%" and red, since 90 * 100 reaches
      // 9000. A ratio of 89.996 also shows as 90.00% and rounds to 9000, so text and colour agree
      // at the limit.
      double r = margin / equity * 100;
      ratio.Text = Fixed2(r) + "%";
      // The colour follows the ratio as shown.
      ratio.Color = plat::RoundToIntegerClamped<long long>(r * 100) < 9000 ? TextColor::Blue : TextColor::Red;
      double risk = 0;
      bool hasRisk = TryTextToFloat(TrimText(f(12)), risk);
      exch.Text = hasRisk ? Fixed2(risk) + "%" : "0.00%";
      // Same rounding as the ratio above, but red starts at 100.00%; a value that cannot be read
      // stays blue.
      exch.Color = hasRisk && plat::RoundToIntegerClamped<long long>(risk * 100) >= 10000 ? TextColor::Red : TextColor::Blue;
    }
    // Pairs each label with its field number in the answer row. The funds list below copies
    // several of these texts, so they have to be set first.
    const std::pair<ControlState*, int> labels[] = {
        {&bank.funds.openingEquity, 0}, {&bank.funds.equity, 1},         {&bank.funds.available, 2},
        {&bank.funds.withdrawable, 3}, {&bank.funds.margin, 4},          {&bank.funds.interest, 10},
        {&bank.funds.frozen, 9}, {&bank.funds.fees, 11}, {&bank.funds.pledge, 13}};
    for (const auto& [label, n] : labels) label->Text = Money(f(n));
    // Shows two profits as "a/b" and colours them by the first alone, red for gains and green for
    // losses as is usual on Chinese markets. The 0.0001 keeps a tiny negative rounding remainder
    // from turning a zero green.
    auto profit = [&](SessionModel::Control& l, double a, double b) {
      l.Text = FormatMoney(a, false) + "/" + FormatMoney(b, false);
      l.Color = a + 0.0001 < 0 ? TextColor::Green : TextColor::Red;
    };
    profit(bank.funds.holdingProfit, Num(f(5)), Num(f(6)));
    profit(bank.funds.closingProfit, Num(f(7)), Num(f(8)));
    profit(bank.funds.totalProfit, Num(f(5)) + Num(f(7)), Num(f(6)) + Num(f(8)));

    SessionModel::List& fund = bank.query.funds;
    fund.Rows.clear();
    fund.Rows.push_back(Row({G("资金风险率："), ratio.Text, G("可用资金："), bank.funds.available.Text,
                             G("平仓盈亏(盯/浮)："), bank.funds.closingProfit.Text}));
    fund.Rows.push_back(Row({G("期初权益："), bank.funds.openingEquity.Text, G("可取资金："), can.Text, G("持仓盈亏(盯/浮)："),
                             bank.funds.holdingProfit.Text}));
    fund.Rows.push_back(Row({G("当前权益："), bank.funds.equity.Text, G("挂单冻结："), bank.funds.frozen.Text,
                             G("总盈亏："), bank.funds.totalProfit.Text}));
    // The list gets five rows when both parameters are "1" and four otherwise: BillParam3 puts the
    // fees beside margin and pledge, BillParam1 brings in the exchange risk, in a row of its own
    // if the fees hold its place.
    bool p3 = c_.op.BillParam3 == "1", p1 = c_.op.BillParam1 == "1";
    std::string margin_ = bank.funds.margin.Text, pledge = bank.funds.pledge.Text;
    if (p3) fund.Rows.push_back(Row({G("持仓保证金："), margin_, G("质押金额："), pledge, G("手续费："), bank.funds.fees.Text}));
    if (p3 && p1) fund.Rows.push_back(Row({G("交易所风险率："), exch.Text, "", ""}));
    if (!p3 && p1) fund.Rows.push_back(Row({G("持仓保证金："), margin_, G("质押金额："), pledge, G("交易所风险率："), exch.Text}));
    if (!p3 && !p1) fund.Rows.push_back(Row({G("持仓保证金："), margin_, G("质押金额："), pledge, "", ""}));

    if (bank.query.holdingsSplit.Visible) return;
    std::string body = RequestPrefix(c_.op) + "|||||1|";
    // The agent answers keep the agent state: the page flag and the holdings page's client combo.
    if (m_.agentOrderPageVisible) {
      // Combo items read "client name", so the first word is the client number to look up in
      // AgentClients. With no valid choice it is empty, and a client that is not found gets an
      // empty password field.
      const ComboItems& holdClient = m_.bank.query.holdingClient;
      const bool chosen = holdClient.ItemIndex >= 0 && holdClient.ItemIndex < static_cast<int>(holdClient.Items.size());
      std::string client = chosen ? FirstWord(holdClient.Items[holdClient.ItemIndex]) : std::string();
      int at = FindRowByField(m_.AgentClients, 0, '|', client);
      body += client + '|' + (at >= 0 ? GetField(m_.AgentClients[at], 2) : std::string()) + '|';
    } else {
      // Adds client and password just as the agent branch does, so the fields after them keep
      // their positions.
      body += std::to_string(c_.op.ClientNo) + '|' + c_.op.TradePassword + '|';
    }
    body += '|';
    if (c_.op.ServerVersion != "2006" && m_.CombinedHoldingsOption) body += "1|";
    SendNow(c_, 5303, std::move(body));
  }

  // Status and amount still to order of the cancel-and-replace jobs waiting for this order.
  void UpdatePending(std::string_view row, bool replaceJobsOnly) {
    // Jobs are matched by order number, field 1 of the order row against field 3 of the job. The
    // row's status goes into job field 10 even when no amount changes.
    std::string orderNo = GetField(row, 1), status = GetField(row, 13);
    double filled = Num(GetField(row, 10));
    // The status code that stands for a partly cancelled order depends on the server version.
    const char* partCancelled = c_.op.ServerVersion == "2006" ? "5" : "3";
    for (std::string& job : c_.state.PendingList) {
      if (replaceJobsOnly && GetField(job, 0) != "1") continue;
      if (GetField(job, 3) != orderNo) continue;
      SetFieldInPlace(job, status, 10);
      // --- order list: field 15 holds the fills already taken off the amount, so an order
      // re-priced after part of it filled, or seen in several answers, loses each fill once ---
      double counted = Num(GetField(job, 15));
      // With 10 left, 0 counted and 4 filled, field 8 becomes 6 and field 15 becomes 4. The same
      // answer again finds 4 > 4 false and changes nothing; a later 7 filled takes off 3 more. If
      // the new fills reach the amount left, field 8 keeps its value and just field 15 moves.
      double left = Num(GetField(job, 8));
      if (status == partCancelled && filled > counted) {
        if (left > filled - counted) SetFieldInPlace(job, Plain(left - (filled - counted)), 8);
        SetFieldInPlace(job, Plain(filled), 15);
      }
    }
  }

  // The page that asked decides the use of the rows. With no page recorded, the answer just
  // updates the waiting jobs and touches no list.
  void Orders() {
    std::vector<std::string> rows = AnswerOk(c_.op) ? Rows() : std::vector<std::string>{};
    if (m_.RequestPage == TradeView::None && m_.RequestSubPage == TradeView::None) {
      for (const std::string& r : rows) UpdatePending(r, false);
    } else if (AskedFrom(m_, TradeView::Tickets, TradeView::NormalTicket)) {
      if (AnswerOk(c_.op)) TicketOrders(rows);
    } else if (m_.RequestPage == TradeView::OrderQuery) {
      if (AnswerOk(c_.op)) QueryOrders(rows);
    }
    // While all four offsets are 0, each order answer, a failed one included, sends 5506; one
    // nonzero offset is enough to stop this.
    const auto& offsets = c_.state.ExchangeTimeOffsets;
    if (offsets[0] == 0 && offsets[1] == 0 && offsets[2] == 0 && offsets[3] == 0)
      SendNow(c_, 5506, RequestPrefix(c_.op) + c_.op.PasswordChangeTail + '|');
  }

  void TicketOrders(const std::vector<std::string>& rows) {
    SessionModel::List& list = m_.ticket.orders.rows;
    PagedRefresh(list, [&] {
      for (const std::string& r : rows) {
        auto f = [&](int n) { return GetField(r, n); };
        UpdatePending(r, false);
        list.Rows.push_back(Row({f(1), f(14), f(4), TicketBuySellText(f(6)), TicketOpenCloseText(f(5)),
                                 FormatMoneyText(f(7), false), Grouped(Num(f(8))), Grouped(Num(f(10))), f(20), f(2),
                                 f(3), f(16), f(22), f(23), PriceTypeText(f(25)), f(26), OrderKindText(f(27))}));
        // Overwritten by each row, so the last row's value remains after the loop; an answer
        // without rows leaves the former value.
        m_.EntrustPosition = f(23);
      }
    });
    // Returning here leaves both flags below set, so they wait for an answer that brings rows.
    if (list.Rows.empty()) return;
    // List column 1 holds the answer's field 14. Row 0 is the first of the whole list, also after
    // a further page was appended.
    bool reporting = TrimText(GetField(list.Rows[0], 1)) == G("正报");
    // Both flags are used up by the first answer with rows, whether or not the top order has this
    // status.
    if (m_.OrderJustSent) {
      m_.OrderJustSent = false;
      if (reporting && !m_.ReturnArrived) m_.ticket.orders.returnWait.Tag = 6;
    }
    if (m_.PendingRowUpdate) {
      m_.PendingRowUpdate = false;
      if (reporting) c_.host.UpdateEntrustRow(TradeView::NormalTicket);
    }
  }

  void QueryOrders(const std::vector<std::string>& rows) {
    SessionModel::List& list = m_.bank.query.orders;
    // Must come before PagedRefresh, which sets the Tag to 0. A further page then adds to the
    // totals instead of starting them again.
    if (list.Tag == 0) m_.QueryEntrustAmountTotal = m_.QueryEntrustFilledTotal = 0;
    PagedRefresh(list, [&] {
      for (const std::string& r : rows) {
        // --- query pages: each row is split once (a page may hold a thousand rows of 28 fields) ---
        std::vector<std::string_view> cells = SplitFields(r);
        auto f = [&](int n) { return n < static_cast<int>(cells.size()) ? std::string(cells[n]) : std::string(); };
        UpdatePending(r, true);
        list.Rows.push_back(Row({f(0), f(9), f(1), f(4), QueryBuySellText(f(6)), QueryOpenCloseText(f(5)),
                                 FormatMoneyText(f(7), false), Grouped(Num(f(8))), Grouped(Num(f(10))),
                                 AverageFillPrice(f(18), f(10), f(19)), f(14), Money(f(12)), f(16),
                                 PriceTypeText(f(25)), f(26), OrderKindText(f(27)), f(3), f(15), QueryHedgeText(f(20)),
                                 OrderSourceText(f(21)), f(2), f(22), f(23), f(24)}));
        m_.QueryEntrustAmountTotal += Num(f(8));
        m_.QueryEntrustFilledTotal += Num(f(10));
        m_.EntrustPosition = f(23);
      }
    });
    Enable(list);
    c_.host.ShowQueriedOrder();
  }

  void Fills() {
    SessionModel::List& list = m_.bank.query.fills;
    // Reset for a first page and ahead of PagedRefresh, as in QueryOrders.
    if (list.Tag == 0) m_.QueryBusinAmountTotal = 0;
    std::vector<std::string> rows = Rows();
    PagedRefresh(list, [&] {
      for (const std::string& r : rows) {
        auto f = [&](int n) { return GetField(r, n); };
        // When BillParam2 is not "1" its column is left empty rather than dropped, so field 16
        // keeps its place.
        list.Rows.push_back(Row({f(14), f(0), f(15), f(12), f(3), QueryBuySellText(f(5)), QueryOpenCloseText(f(4)),
                                 Fixed2(Num(f(6))), f(7), f(11), f(2), c_.op.BillParam2 == "1" ? f(8) : std::string(),
                                 f(16)}));
        m_.QueryBusinAmountTotal += Num(f(7));
        m_.BusinPosition = f(16);
      }
    });
    Enable(list);
  }

  // Closable 8 with 3 of today gives the columns 3, 5 and 8. The points column goes in before
  // field 0, so field 0 is column 12 with points and column 11 without; code that reads these rows
  // must know which list it has.
  std::string HoldRow(std::string_view r, bool withPoints) {
    auto f = [&](int n) { return GetField(r, n); };
    double today = Num(f(10)), closable = Num(f(7));
    std::string row = Row({f(2), QueryBuySellText(f(3)), Plain(today), Plain(closable - today), Plain(closable),
                           Plain(Num(f(5))), Money(f(4)), Money(f(8)), Money(f(11)), Money(f(12)), f(1)});
    if (withPoints) row += c_.host.CalcAmountByMoney(f(2), Grouped(Num(f(5))), Money(f(12))) + '|';
    return row + f(0) + '|';
  }
  static std::string CombinedRow(std::string_view r) {
    auto f = [&](int n) { return GetField(r, n); };
    return Row({f(0), f(1), f(2), f(3), f(4), Money(f(5)), Money(f(6)), Money(f(7)), f(8)});
  }

  void Holdings() {
    // Cleared first, so a failed, combined or empty answer leaves no earlier reply marked as
    // ready; it becomes 102 only at the end.
    m_.CopyDataReply.Kind = 0;
    if (!AnswerOk(c_.op)) return;
    std::vector<std::string> rows = Rows();
    std::string reply;
    bool combined = m_.CombinedHoldingsOption;
    // Points to the list that took plain holding rows. It stays null for combined rows and on
    // other pages, and then no reply is set.
    const SessionModel::List* filled = nullptr;
    if (m_.ActivePage == TradeView::Tickets) {
      if (!combined) {
        SessionModel::List& list = m_.ticket.orders.holdings;
        list.Rows.clear();
        for (const std::string& r : rows) {
          list.Rows.push_back(HoldRow(r, false));
          TicketMaximum(r);
        }
        filled = &list;
      } else {
        SessionModel::List& list = m_.bank.query.ticketHoldings;
        PagedRefresh(list, [&] {
          for (const std::string& r : rows) list.Rows.push_back(CombinedRow(r));
        });
      }
    } else if (m_.ActivePage == TradeView::FundsAndHoldings || m_.ActivePage == TradeView::HoldingsQuery) {
      SessionModel::List& list = combined ? m_.bank.query.combinedHoldings : m_.bank.query.holdings;
      PagedRefresh(list, [&] {
        for (const std::string& r : rows) {
          list.Rows.push_back(combined ? CombinedRow(r) : HoldRow(r, true));
          if (!combined) m_.HoldPosition = GetField(r, 13);
        }
      });
      if (!combined) filled = &list;
    }
    if (combined) return;
    // Builds one line of six fields per row of this answer, the third always "1". Earlier pages
    // already in the list are not repeated in it.
    for (const std::string& r : rows)
      reply += Row({GetField(r, 2), QueryBuySellText(GetField(r, 3)), "1", Grouped(Num(GetField(r, 7))),
                    Grouped(Num(GetField(r, 5))), Grouped(Num(GetField(r, 10)))}) +
               "\r\n";
    if (filled && !filled->Rows.empty()) {
      m_.CopyDataReply.Text = reply;
      m_.CopyDataReply.Kind = 102;
    }
  }

  // The closable amount of a holding against the ticket's contract, when the ticket closes it.
  void TicketMaximum(std::string_view r) {
    // A holding with side "1" is closed by side "2" and the reverse. Contract, opposite side and
    // an open/close word of "5" or "6" must all match, or both maximum texts stay as they are.
    TicketModel& t = m_.ticket;
    std::string side = GetField(r, 3) == "1" ? "2" : "1";
    std::string hd = SelectedWord(t.normal.openClose);
    if (TrimText(GetField(r, 2)) != TrimText(t.normal.code.Text) ||
        SelectedWord(t.normal.side) != side || (hd != "5" && hd != "6"))
      return;
    t.normal.bar.maxAmount.Text = m_.ticket.normal.maxAmount.Text = Grouped(Num(GetField(r, 7)));
  }

  void Journal() {
    SessionModel::List& list = m_.bank.query.journal;
    std::vector<std::string> rows = Rows();
    bool v2006 = c_.op.ServerVersion == "2006";
    PagedRefresh(list, [&] {
      for (const std::string& r : rows) {
        auto f = [&](int n) { return GetField(r, n); };
        list.Rows.push_back(Row({f(6), f(0), f(5), f(1), f(2), Money(f(7)), Money(f(3)), Money(f(8)), f(4), f(9)}));
        // The field that holds the position differs by server version: 9 for 2006, 5 for the
        // others.
        m_.CurrentPosition = v2006 ? f(9) : f(5);
      }
    });
    Enable(list);
  }

  AnswerContext& c_;
  SessionModel& m_;
};

}  // namespace

void HandleAccountAnswer(AnswerContext& c, TFunctionNumber fn) { AccountAnswers(c).Handle(fn); }

void RegisterAccountAnswers(AnswerReception& reception, AnswerContext& c) {
  // Captures the context by reference, so it must live as long as the reception can call the
  // handler.
  reception.SetHandler(AnswerFamily::AccountQuery, [&c](TFunctionNumber fn) { HandleAccountAnswer(c, fn); });
}

}  // namespace deltrex
