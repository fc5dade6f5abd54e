// Page items with a fake millisecond clock against a recording host; the ticket field places and
// the transparency rule.
#include "onlinetrade/main/navigation.h"
#include "onlinetrade/main/pages/frame_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace deltrex {
namespace {

// The calls are recorded by the pages' object names.
std::string Named(TradeView view) { return PageObjectName(*PageOfView(view)); }

// Stands in for the window: the Show calls change the stored page and ticket, so later Active
// calls answer with the new state, and the host calls that act go into one list in the order they
// came. Tests can therefore check both the outcome and the sequence.
struct RecordingHost : NavigationHost {
  TradeView page = TradeView::FundsAndHoldings, ticket = TradeView::NormalTicket;
  bool bankAllowed = true;
  std::vector<std::string> calls;
  std::string help;

  TradeView ActivePage() override { return page; }
  void ShowPage(TradeView p) override {
    page = p;
    calls.push_back("page " + Named(page));
  }
  TradeView ActiveTicketPage() override { return ticket; }
  void ShowTicketPage(TradeView p) override {
    ticket = p;
    calls.push_back("ticket " + Named(ticket));
  }
  void TicketPageChanged() override { calls.push_back("ticket change"); }
  void ClearNormalTicket() override { calls.push_back("clear"); }
  bool BankTransferAllowed() override { return bankAllowed; }
  void ShowHelp(const std::string& text) override {
    help = text;
    calls.push_back("help");
  }
  void RefreshActivePage() override { calls.push_back("refresh " + Named(page)); }
  void ShowTooFast() override { calls.push_back("too fast"); }
};

class Navigation : public ::testing::Test {
 protected:
  std::uint32_t now = 100000;
  RecordingHost host;
  // The lambda reads now at each call, so adding to now is all a test does to let time pass. nav
  // stays below host because members are built in declaration order and it is given the host.
  PageNavigator nav{host, [this] { return now; }};
};

// With the first press at 0 ms, the one at 200 ms is refused with a warning and the one at 340 ms
// passes. Run returns whether the press was accepted.
TEST_F(Navigation, TwoRefreshesWithinAThirdOfASecondRefreshOnceAndWarnOnce) {
  EXPECT_TRUE(nav.Run(NavItem::Flash));
  now += 200;
  EXPECT_FALSE(nav.Run(NavItem::Flash));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"refresh TabsHold", "too fast"}));
  // The refused press does not move the clock: 340 ms after the first one passes again.
  now += 140;
  EXPECT_TRUE(nav.Run(NavItem::Flash));
  EXPECT_EQ(host.calls.back(), "refresh TabsHold");
}

// Every case starts on FillQuery, so the two cases that expect FillQuery without naming it show
// items that leave the page alone: BankZz without the bank right, and Flash. Both still refresh.
TEST_F(Navigation, PageItemsSwitchTheirPageAndRefreshIt) {
  struct Case {
    NavItem item;
    bool bankAllowed;
    TradeView page;
  } cases[] = {
      {NavItem::Entrust, true, TradeView::Tickets},       {NavItem::QueryEntrust, true, TradeView::OrderQuery},
      {NavItem::QueryReal, true, TradeView::FillQuery},   {NavItem::AssetHold, true, TradeView::FundsAndHoldings},
      {NavItem::Currents, true, TradeView::CashFlow},      {NavItem::PreEntrust, true, TradeView::PreEntered},
      {NavItem::BankZz, true, TradeView::BankTransfer},         {NavItem::BankZz, false, TradeView::FillQuery},
      {NavItem::ModiPass, true, TradeView::Passwords},     {NavItem::Config, true, TradeView::Settings},
      {NavItem::ClientReport, true, TradeView::Statement}, {NavItem::Flash, true, TradeView::FillQuery},
  };
  for (const Case& c : cases) {
    host.page = TradeView::FillQuery;
    host.bankAllowed = c.bankAllowed;
    host.calls.clear();
    // Without this step the second case would come at the same clock reading as the first and be
    // refused as too fast.
    now += 1000;
    ASSERT_TRUE(nav.Run(c.item));
    EXPECT_EQ(host.page, c.page) << static_cast<int>(c.item);
    // Only the last call is compared, because a page switch is recorded before the refresh.
    EXPECT_EQ(host.calls.back(), std::string("refresh ") + Named(c.page));
  }
}

TEST_F(Navigation, EscClearsTheShownNormalTicketOrBringsItForward) {
  host.page = TradeView::Tickets;
  host.ticket = TradeView::NormalTicket;
  nav.Run(NavItem::NormalEntrust);
  // The whole list is compared, so clearing the ticket must not bring a page switch or a refresh
  // with it.
  EXPECT_EQ(host.calls, std::vector<std::string>{"clear"});

  // Each pair breaks one of the two conditions for clearing: first another ticket on the order
  // page, then the normal ticket behind another page. Either one is enough to bring the ticket
  // forward.
  for (auto [page, ticket] : {std::pair{TradeView::Tickets, TradeView::BatchOrders}, std::pair{TradeView::FundsAndHoldings, TradeView::NormalTicket}}) {
    host.page = page;
    host.ticket = ticket;
    host.calls.clear();
    now += 1000;
    nav.Run(NavItem::NormalEntrust);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"page TabsEntrust", "ticket TabsNormalEntrust", "ticket change"}));
  }
}

// On the order page Help shows its text first and then refreshes. Elsewhere it makes no host call
// at all, not even a refresh.
TEST_F(Navigation, HelpShowsTheActiveTicketsTextOnTheOrderPageOnly) {
  host.page = TradeView::Tickets;
  host.ticket = TradeView::NormalTicket;
  nav.Run(NavItem::Help);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"help", "refresh TabsEntrust"}));
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with these words.
  EXPECT_EQ(host.help.rfind("普通委托：\r\n界面上分三大部分", 0), 0u);
  EXPECT_NE(host.help.find("关联。\r\n\r\n第二部分"), std::string::npos);

  host.page = TradeView::FundsAndHoldings;
  host.calls.clear();
  now += 1000;
  nav.Run(NavItem::Help);
  EXPECT_TRUE(host.calls.empty());
}

TEST(TicketHelp, EveryTicketPageHasItsTextAndOthersNone) {
  struct Case {
    TradeView page;
    const char* start;
    const char* end;
  } cases[] = {
      {TradeView::NormalTicket, "普通委托：", "即时的信息。"},
      {TradeView::AgentTicket, "关联委托：", "所有客户的委托。"},
      {TradeView::StopOrders, "止损止盈委托：", "委托明细。\r\n"},
      {TradeView::PriceTrigger, "行情触发委托：", "自动终止）。\r\n"},
      {TradeView::FillTrigger, "成交触发委托：", "（如果已经触发的话）。\r\n"},
      {TradeView::Arbitrage, "套利委托：", "委托明细。\r\n"},
      {TradeView::BatchOrders, "批量委托：", "切换到别的页面。\r\n"},
  };
  for (const Case& c : cases) {
    std::string text = TicketHelpText(c.page);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << Named(c.page);
    // Sizes are unsigned: for a text shorter than its expected ending, the subtraction below would
    // wrap to a huge position and substr would throw. The assertion ends the test first.
    ASSERT_GE(text.size(), std::string(c.end).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.end).size()), c.end) << Named(c.page);
  }
  // The line holding one blank between the stop-loss and take-profit conditions.
  EXPECT_NE(TicketHelpText(TradeView::StopOrders).find("止损价格：触发止损委托的价格。\r\n \r\n止盈条件有："),
            std::string::npos);
  EXPECT_EQ(TicketHelpText(TradeView::FundsAndHoldings), "");
}

// Upright, the fields stand 25 pixels apart from a top of 2, so the third has top 25 * 2 + 2 = 52.
// Lying flat, each label must start to the right of the control before it.
TEST(TicketArrangement, FieldsFollowTheUsersOrderInBothStyles) {
  std::vector<std::string> order = {"价格", "合约", "手数", "买卖", "开平仓"};
  for (bool horizontal : {false, true}) {
    TicketArrangementInput in;
    in.Order = order;
    in.Horizontal = horizontal;
    in.SubPagesRight = 300;
    std::vector<FieldPlace> places = ArrangeTicketFields(in);
    ASSERT_EQ(places.size(), 5u);
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].Field, order[i]);
      // The tab order stored with a place must agree with FieldTabOrder, which gives the field's
      // zero-based position in the user's order.
      EXPECT_EQ(places[i].TabOrder, FieldTabOrder(order, order[i]));
      if (i == 0) continue;
      if (horizontal)
        EXPECT_GT(places[i].Label.Left, places[i - 1].Control.Left + places[i - 1].Control.Width);
      else
        EXPECT_EQ(places[i].Control.Top, static_cast<int>(25 * i + 2));
    }
    if (horizontal) {
      EXPECT_EQ(places[0].Label, (Place{3, 5, 38}));
    } else {
      EXPECT_EQ(places[0].Label.Left, 300 + 188);   // the price-mode text sits a little further left
      EXPECT_EQ(places[1].Label.Left, 300 + 193);
      // With the sub-pages ending at 300 the control starts 230 further right, at 530, and its top
      // is 25 * 1 + 2 = 27.
      EXPECT_EQ(places[1].Control, (Place{530, 27, 90}));
    }
  }
  TicketArrangementInput narrow{order, false, true, 300};
  // Setting the third member moves the control from 230 to 43 past the same right edge, 300 + 43 =
  // 343, while its row and width stay.
  EXPECT_EQ(ArrangeTicketFields(narrow)[2].Control, (Place{343, 52, 90}));
  EXPECT_EQ(FieldTabOrder(order, "手数"), 2);
  // A name that is not in the order gives -1, which callers must tell apart from position 0.
  EXPECT_EQ(FieldTabOrder(order, "委托"), -1);
}

// While the blend is on and no drag runs, the alpha is 305 minus the position: 50 gives 255, 100
// gives 205 and 255 gives 50. Switched off or dragging, it is 255 whatever the position, which
// makes an opacity of 1.0.
TEST(Transparency, AlphaFollowsTheTrackBarUnlessOffOrDragging) {
  struct Case {
    bool on;
    int position;
    bool dragging;
    int alpha;
  } cases[] = {
      {true, 50, false, 255}, {true, 255, false, 50}, {true, 100, false, 205},
      {true, 100, true, 255}, {false, 200, false, 255}, {false, 200, true, 255},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(WindowOpacity(c.on, c.position, c.dragging), c.alpha / 255.0) << c.position;
}

}  // namespace
}  // namespace deltrex
