// Picking quote rows into the tickets: the clicked column from the drawn cell edges, page
// switching, code, sell and buy picks per ticket, default hands and the over-price within limits.
#include <gtest/gtest.h>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/main/quote_picks.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Runs the pick logic against a fake host, with no window. A test sets the front page, the options
// and the default hands, then clicks at an x position on a quote row. QuotePicks turns the x into
// a column by the recorded cell edges and writes code, side, price and amount into the ticket in
// front. The session model then shows the filled fields and the focus, and the fake's call list
// shows what was asked of the host, in order.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// A quote row as the board builds it from a record.
std::string Row(const std::string& code, const std::string& last, const std::string& bid, const std::string& ask,
                const std::string& up = "4000", const std::string& down = "2000", const std::string& kind = "3") {
  // All 47 fields start as "1", so a test sets just those a pick reads: code at 0, last at 3, bid
  // at 4, ask at 7, upper and lower limit at 17 and 18, exchange at 19.
  std::vector<std::string> f(47, "1");
  f[0] = code, f[3] = last, f[4] = bid, f[7] = ask, f[17] = up, f[18] = down, f[19] = kind;
  return BuildQuoteRow(f, "name");
}

// The normal ticket's field by its role, for the calls' record.
std::string RoleOf(const TicketField& field) {
  // The order has to match kNormalTicketFields, because a role is found by its index there.
  const char* roles[] = {"code", "side", "openClose", "price", "amount"};
  for (std::size_t i = 0; i < std::size(roles); ++i)
    if (kNormalTicketFields[i] == field) return roles[i];
  return "other";
}

// Page switches go straight into the model and are not recorded, so an empty call list does not
// mean that the page stayed. The other requests are written down without being carried out.
struct FakePickHost : QuotePickHost {
  SessionModel& Model() override { return m; }
  void ShowPage(TradeView page) override { m.ActivePage = page; }
  void ShowEntrustPage(TradeView page) override { m.ActiveEntrustPage = page; }
  void ShowEntrustHoldPage(TradeView page) override { m.ActiveEntrustHoldPage = page; }
  void NormalEntrustCodeChange(const TicketField& control) override {
    calls.push_back("change:" + RoleOf(control));
  }
  void CheckNormalEntrustCode() override { calls.push_back("check"); }
  void QueryHold() override { calls.push_back("hold"); }
  bool GeneralFormOpen() override { return generalOpen; }
  void FillGeneralForm(const GeneralFormPick& p) override { general.push_back(p); }
  void PickCombination(const std::string& row) override { calls.push_back("combination:" + row); }
  SessionModel m;
  std::vector<std::string> calls;
  bool generalOpen = false;
  std::vector<GeneralFormPick> general;
};

class QuotePicksTest : public ::testing::Test {
 protected:
  QuotePicksTest() {
    // Both edges belong to the cell: column 1 covers x 0 to 49, column 4 covers 200 to 249, and
    // columns 4 to 7 join up to 399. The gap from 50 to 199 has no recorded cell, so a click there
    // picks nothing.
    for (auto [tag, left] : {std::pair{1, 0}, {4, 200}, {5, 250}, {6, 300}, {7, 350}})
      picks.CellRects.Record(tag, left, left + 49);
    host.m.ActivePage = TradeView::Tickets;
    host.m.ActiveEntrustPage = TradeView::NormalTicket;
    TicketModel& t = host.m.ticket;
    // The four tickets get the same choices. Open/close starts on index 2, "4 平今仓", so a pick that
    // should change it cannot pass by finding the right value already there.
    for (auto [bs, hd] : {std::pair{&t.normal.side, &t.normal.openClose},
                          {&t.pre.side, &t.pre.openClose},
                          {&host.m.agent.ticket.side, &host.m.agent.ticket.openClose},
                          {&t.batch.side, &t.batch.openClose}}) {
      bs->Items = {G("1 买入"), G("2 卖出")};
      hd->Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")};
      hd->ItemIndex = 2;
    }
    // Ticket field order: code, side, open/close, price, amount.
    host.m.ticket.normal.code.TabOrder = 0;
    host.m.ticket.normal.price.TabOrder = 3;
    host.m.ticket.normal.amount.TabOrder = 4;
  }
  // Click reads the column from MouseX, so the position has to be set first. The list number
  // matters just to the general form's test, hence the default.
  void Click(int x, const std::string& row, int list = 1) {
    picks.MouseX = x;
    picks.Click(host, options, list, row, defaults);
  }

  FakePickHost host;
  QuotePicks picks;
  // As constructed, these pick on a single click and have the quote link on; tests change what
  // they need.
  PickOptions options;
  // One line per code: code, buy hands, sell hands, over-price and a further field. Empty means
  // that no code has default hands.
  StringList defaults;
};

TEST_F(QuotePicksTest, TheColumnComesFromTheDrawnCellEdges) {
  struct Case {
    int x;
    bool link;
    PickKind want;
  } cases[] = {{0, true, PickKind::Code},    {49, true, PickKind::Code},   {50, true, PickKind::None},   // 合约名称
               {120, true, PickKind::None},  {200, true, PickKind::Sell},  {299, true, PickKind::Sell},
               {300, true, PickKind::Buy},   {399, true, PickKind::Buy},   {400, true, PickKind::None},
               {210, false, PickKind::None}, {310, false, PickKind::None}, {10, false, PickKind::Code}};
  // Columns 4 and 5 sell and 6 and 7 buy, as a trader hits the bid or lifts the ask. Without the
  // link those four give None, while the code column still picks.
  for (const Case& c : cases) {
    picks.MouseX = c.x;
    EXPECT_EQ(picks.KindAt(c.link), c.want) << c.x;
  }
}

TEST_F(QuotePicksTest, AClickOutsideThePickColumnsOnlySwitchesPages) {
  host.m.ActivePage = TradeView::OrderQuery;
  host.m.ActiveEntrustPage = TradeView::StopOrders;
  Click(120, Row("cu0901", "3000", "2999", "3001"));   // 最新价
  EXPECT_EQ(host.m.ActivePage, TradeView::Tickets);
  EXPECT_EQ(host.m.ActiveEntrustPage, TradeView::NormalTicket);
  EXPECT_EQ(host.m.ticket.normal.code.Text, "");
  // x 210 is a sell column, but without the link it counts like a click beside the pick columns.
  options.QuoteLink = false;
  Click(210, Row("cu0901", "3000", "2999", "3001"));   // 买价 without the quote link
  EXPECT_EQ(host.m.ticket.normal.code.Text, "");
  EXPECT_TRUE(host.calls.empty());
  // The pre-entered page stays in front.
  host.m.ActivePage = TradeView::PreEntered;
  Click(120, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ActivePage, TradeView::PreEntered);
}

TEST_F(QuotePicksTest, WithDoubleClickPickingASingleClickDoesNothing) {
  options.DoubleClickPickPrice = true;
  host.m.ActivePage = TradeView::OrderQuery;
  Click(10, Row("cu0901", "3000", "2999", "3001"));
  // Even the page switch is left out, not just the pick.
  EXPECT_EQ(host.m.ActivePage, TradeView::OrderQuery);
  EXPECT_EQ(host.m.ticket.normal.code.Text, "");
  for (int list = 0; list < 5; ++list) {
    // Cleared for every list, so each round has to fill the code itself instead of finding it from
    // the round before.
    host.m.ticket.normal.code.Text.clear();
    picks.MouseX = 10;
    picks.DoubleClick(host, options, list, Row("cu0901", "3000", "2999", "3001"), defaults);
    EXPECT_EQ(host.m.ticket.normal.code.Text, "cu0901") << list;
    EXPECT_FALSE(picks.DoubleClickPending);
  }
}

TEST_F(QuotePicksTest, AnAskPickFillsABuyWithTheDefaultBuyHands) {
  // The upper-case code still matches the row's cu0901. Ask picks take the 7 as buy hands, bid
  // picks the 3 as sell hands; the over-price 0 leaves the price as quoted.
  defaults = {"CU0901|7|3|0|1|"};
  Click(310, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.normal.code.Text, "cu0901");
  EXPECT_EQ(host.m.ticket.normal.side.Text, G("1 买入"));
  EXPECT_EQ(host.m.ticket.normal.openClose.Text, G("1 开仓"));
  EXPECT_EQ(host.m.ticket.normal.price.Text, "3001");
  EXPECT_EQ(host.m.ticket.normal.amount.Text, "7");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket[ticket::Price]));
  EXPECT_TRUE(host.m.ticket.normal.price.TextSelected);
  // The order counts: the code is checked before the change of side is reported.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"check", "change:side"}));
  // A bid pick sells with the sell hands.
  Click(260, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.normal.side.Text, G("2 卖出"));
  EXPECT_EQ(host.m.ticket.normal.price.Text, "2999");
  EXPECT_EQ(host.m.ticket.normal.amount.Text, "3");
}

TEST_F(QuotePicksTest, TheOverPriceStaysStrictlyInsideTheLimit) {
  // The over-price is added on a buy and subtracted on a sell, and dropped whole when the result
  // would touch the limit. 3450 + 2 = 3452 stays 3450 under a limit of 3452 but goes through under
  // 3453; 3450 - 2 = 3448 needs a lower limit of 3447.
  struct Case {
    int x;
    const char *bid, *ask, *up, *down, *over, *want;
  } cases[] = {
      {310, "3449", "3450", "3452", "3000", "2", "3450"},   // would reach the upper limit
      {310, "3449", "3450", "3453", "3000", "2", "3452"},
      {210, "3450", "3451", "4000", "3448", "2", "3450"},   // would reach the lower limit
      {210, "3450", "3451", "4000", "3447", "2", "3448"},
      {310, "0.2", "0.3", "1", "0", "0.1", "0.4"},          // no binary fractions
      {310, "3449", "3450", "x", "3000", "2", "3450"},      // a limit that is no number
      {310, "3449", "3450", "4000", "3000", "", "3450"},    // no over-price
      {310, "-", "-", "4000", "3000", "2", "3000"},         // no ask: the last price, nothing added
  };
  for (const Case& c : cases) {
    // The over-price is the fourth field, after one hand each for buy and sell.
    defaults = {std::string("cu0901|1|1|") + c.over + "|1|"};
    Click(c.x, Row("cu0901", "3000", c.bid, c.ask, c.up, c.down));
    EXPECT_EQ(host.m.ticket.normal.price.Text, c.want) << c.ask << " + " << c.over << " < " << c.up;
  }
}

TEST_F(QuotePicksTest, ASellPickOnAMissingBidTakesTheLastPriceOrZero) {
  // A bid of "0" counts as missing, like "-", so the last price 3000 steps in. When that is 0 too,
  // the ticket shows "0" rather than staying empty.
  Click(210, Row("cu0901", "3000", "0", "3001"));
  EXPECT_EQ(host.m.ticket.normal.price.Text, "3000");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket[ticket::Price]));   // no default hands: price before amount
  Click(210, Row("cu0901", "0", "0", "3001"));
  EXPECT_EQ(host.m.ticket.normal.price.Text, "0");
}

TEST_F(QuotePicksTest, ACodePickOnTheNormalTicket) {
  // Left over from an earlier order. A code pick has to clear both, so that the old price and
  // amount are not sent with the new code.
  host.m.ticket.normal.price.Text = "3000";
  host.m.ticket.normal.amount.Text = "5";
  host.m.ticket.normal.openClose.ItemIndex = 2;
  Click(10, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.normal.code.Text, "cu0901");
  EXPECT_EQ(host.m.ticket.normal.openClose.ItemIndex, 1);   // "4 平今仓" becomes "2 平仓"
  EXPECT_EQ(host.m.ticket.normal.openClose.Text, G("2 平仓"));
  EXPECT_EQ(host.m.ticket.normal.price.Text, "");
  EXPECT_EQ(host.m.ticket.normal.amount.Text, "");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket[ticket::Code]));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"change:code"}));
  // The code placed after the amount: the first of price and amount.
  host.m.ticket.normal.code.TabOrder = 5;
  Click(10, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket[ticket::Price]));
}

TEST_F(QuotePicksTest, OrderToHoldingsAndTheGeneralForm) {
  options.AutoOrderToHold = true;
  options.PickToGeneral = true;
  host.generalOpen = true;
  Click(310, Row("cu0901", "3000", "2999", "3001", "4000", "2000", "3"), 2);
  EXPECT_EQ(host.m.ActiveEntrustHoldPage, TradeView::TicketHoldings);
  // No "check" or "change" entry: the normal ticket was not touched, and the holdings query is the
  // one recorded request.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"hold"}));
  EXPECT_EQ(host.m.ticket.normal.code.Text, "");   // the general form took the pick alone
  ASSERT_EQ(host.general.size(), 1u);
  EXPECT_EQ(host.general[0].Code, "cu0901");
  // The two indexes differ on purpose: exchange field "3" gives 2, and list number 2 gives 1, so
  // mixing them up would show.
  EXPECT_EQ(host.general[0].ExchangeIndex, 2);
  EXPECT_EQ(host.general[0].ListExchangeIndex, 1);   // 大连
  EXPECT_EQ(host.general[0].SideIndex, 0);
  EXPECT_EQ(host.general[0].Price, std::optional<std::string>("3001"));
}

TEST_F(QuotePicksTest, PreEnteredPicks) {
  host.m.ActivePage = TradeView::PreEntered;
  // The reverse of the normal ticket's order: amount 3, price 4, code 5. A code pick therefore
  // focuses the amount.
  host.m.ticket.pre.code.TabOrder = 5;
  host.m.ticket.pre.price.TabOrder = 4;
  host.m.ticket.pre.amount.TabOrder = 3;
  host.m.ticket.pre.price.Text = "1";
  Click(10, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.pre.code.Text, "cu0901");
  EXPECT_EQ(host.m.ticket.pre.price.Text, "");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket.pre.amount));
  // A buy without default hands: the amount comes first and is cleared.
  host.m.ticket.pre.amount.Text = "9";
  Click(310, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.pre.side.Text, G("1 买入"));
  EXPECT_EQ(host.m.ticket.pre.openClose.Text, G("1 开仓"));
  EXPECT_EQ(host.m.ticket.pre.price.Text, "3001");
  EXPECT_EQ(host.m.ticket.pre.amount.Text, "");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket.pre.amount));
  // "-" stands for no buy hands; the sell pick below reads the 4. The amount is then filled, so
  // focus moves on to the price although the amount comes first in the tab order.
  defaults = {"cu0901|-|4|2|1|"};
  Click(210, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.pre.amount.Text, "4");
  EXPECT_EQ(host.m.ticket.pre.price.Text, "2999");   // the over-price is the normal ticket's only
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket.pre.price));
}

TEST_F(QuotePicksTest, AgentAndBatchPicks) {
  host.m.ActiveEntrustPage = TradeView::AgentTicket;
  // x 260 lies in column 5, which sells at the bid just as column 4 does.
  Click(260, Row("cu0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.agent.ticket.code.Text, "cu0901");
  EXPECT_EQ(host.m.agent.ticket.side.Text, G("2 卖出"));
  EXPECT_EQ(host.m.agent.ticket.price.Text, "2999");
  // A price pick here leaves the focus on the code box, unlike on the normal ticket; the batch
  // ticket below does the same.
  EXPECT_EQ(host.m.Focused, ModelField(host.m.agent.ticket.code));
  host.m.ActiveEntrustPage = TradeView::BatchOrders;
  host.m.ticket.batch.amount.TabOrder = 1;
  host.m.ticket.batch.price.TabOrder = 2;
  // A code pick focuses the amount, because this ticket now has it at 1 and the price at 2.
  Click(10, Row("if0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.batch.code.Text, "if0901");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket.batch.amount));
  Click(360, Row("if0901", "3000", "2999", "3001"));
  EXPECT_EQ(host.m.ticket.batch.side.Text, G("1 买入"));
  EXPECT_EQ(host.m.ticket.batch.price.Text, "3001");
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket.batch.code));
}

TEST_F(QuotePicksTest, ADoubleClickWithoutDoubleClickPickingOnlyMovesTheFocus) {
  // x 310 would be a buy pick; the code box staying empty shows that nothing was filled in.
  picks.MouseX = 310;
  picks.DoubleClick(host, options, 1, Row("cu0901", "3000", "2999", "3001"), defaults);
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket[ticket::Code]));   // empty code box
  EXPECT_EQ(host.m.ticket.normal.code.Text, "");
  // With a code already entered, the next thing to type is the price, so the focus goes there.
  host.m.ticket.normal.code.Text = "cu0901";
  picks.DoubleClick(host, options, 1, Row("cu0901", "3000", "2999", "3001"), defaults);
  EXPECT_EQ(host.m.Focused, ModelField(host.m.ticket[ticket::Price]));
}

}  // namespace
}  // namespace deltrex
