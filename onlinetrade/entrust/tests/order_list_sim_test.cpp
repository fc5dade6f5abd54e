// Cancel-and-replace against the simulated "2006" back end: the replacement reaches the back end
// only after its order query has shown the old order cancelled, and the pushed returns of the
// back end update the list once each.
#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/entrust/returns_apply.h"
#include "onlinetrade/entrust/tests/back_end_fixture.h"

namespace deltrex {
namespace {

using testing::G;
// One second on the host's clock, which counts in days.
constexpr double kSecond = 1.0 / 86400;

struct AcceptingHost : OrderListHost {
  bool ContractSteps(std::string_view, double&, double&) override { return false; }
  // The test's callback edits the dialog first; it is then accepted only if its own check finds no
  // error, so an invalid price acts like a dismissed dialog.
  bool ShowModiPrice(ModiPriceDialog& d) override {
    if (onShow) onShow(d);
    return d.ConfirmError().empty();
  }
  std::function<void(ModiPriceDialog&)> onShow;
};

class ReplaceAgainstTheBackEnd : public testing::WithOrderList<testing::TicketAgainstTheBackEnd, AcceptingHost> {
 protected:
  // The hook runs before the book serves a request. For each new order (5202) it notes whether the
  // old one had stopped working at that moment, which could no longer be told afterwards.
  ReplaceAgainstTheBackEnd() {
    beforeServe = [this](int fn) {
      if (fn == 5202) replacementsServed.push_back(OldOrderSettled());
    };
  }
  bool OldOrderSettled() {
    for (const sim::deltrex::Order& o : book.Orders())
      if (o.no == oldNo) return !o.Working();
    // An order missing from the book counts as not settled, so a wrong oldNo makes the test fail
    // rather than pass.
    return false;
  }

  int oldNo = 0;
  std::vector<bool> replacementsServed;
};

TEST_F(ReplaceAgainstTheBackEnd, TheReplacementFollowsTheConfirmedCancel) {
  const sim::deltrex::Contract* resting = nullptr;
  // The loop has no break, so the last match wins. Twenty ticks of room below the upper limit keep
  // both prices used later, 10 and 12 ticks above the last, valid.
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.exchange == '3' && c.last > 0 && c.last + 20 * c.tick < c.LimitUp()) resting = &c;
  ASSERT_NE(resting, nullptr);
  // A sell above the last price rests on the book.
  sim::deltrex::Order o;
  // oldNo must be set before the timer runs, because the hook finds the old order by it.
  o.no = oldNo = 900001;
  o.client = 10001;
  o.code = resting->code;
  o.side = '2';
  o.price = resting->last + 10 * resting->tick;
  o.amount = 5;
  o.date = "20261218";
  book.Orders().push_back(o);

  list.QueryTodayEntrust();
  Pump();
  auto& rows = model.ticket.orders.rows.Rows;
  // Stays -1 if the order is not listed, which the assertion below catches before it is used as a
  // selection.
  int at = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (TrimText(GetField(rows[i], entrust_row::EntrustNo)) == std::to_string(oldNo)) at = static_cast<int>(i);
  ASSERT_GE(at, 0) << rows.size();
  model.ticket.orders.rows.Selected = at;

  char price[32];
  std::snprintf(price, sizeof price, "%.4f", resting->last + 12 * resting->tick);
  listHost.onShow = [&](ModiPriceDialog& d) {
    Pump();   // the contract's limits
    d.ReadLimits(model);
    d.Price = price;
    EXPECT_EQ(d.ConfirmError(), "") << d.UpLimited << " " << d.PriceTickX100;
  };
  list.mnuEntrustModiPriceClick();
  ASSERT_EQ(state.PendingList.size(), 1u);
  EXPECT_EQ(GetField(state.PendingList[0], 10), "0");

  // The timer works the job before and after the back end has seen the cancel.
  for (int i = 0; i < 20 && replacementsServed.empty(); ++i) {
    host.now += 0.2 * kSecond;
    timer.Tick();
    op.ReadyToSend = true;
    if (i >= 1) Pump();
    op.ReadyToSend = true;
  }
  // Exactly one replacement was served, and the old order was already settled when it arrived.
  ASSERT_EQ(replacementsServed, std::vector<bool>{true});
  EXPECT_TRUE(state.PendingList.empty());
  // New orders are appended, so the last one should be the replacement; the number check rules out
  // the old order itself.
  const sim::deltrex::Order& placed = book.Orders().back();
  EXPECT_NE(placed.no, oldNo);
  EXPECT_EQ(placed.amount, 5);
  EXPECT_EQ(placed.side, '2');
  EXPECT_NEAR(placed.price, resting->last + 12 * resting->tick, 1e-6);
}

TEST_F(ReplaceAgainstTheBackEnd, TheBackEndsReturnsCountOnceAndConfirmTheClosingTicket) {
  std::vector<std::string> records;
  book.SetReturnSink([&](const sim::deltrex::ReturnEvent& e) { records.push_back(plat::Utf8ToGbk(e.newer)); });
  const sim::deltrex::Contract* shanghai = nullptr;
  // Ten ticks of room above the lower limit keep the bid, 5 ticks below the last price, valid.
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.exchange == '3' && c.last > 0 && c.last - 10 * c.tick > c.LimitDown()) shanghai = &c;
  ASSERT_NE(shanghai, nullptr);
  const std::string code = shanghai->code;
  const double bid = shanghai->last - 5 * shanghai->tick;
  sim::deltrex::Order o;
  o.client = 10001, o.code = code, o.exchange = '3', o.side = '1', o.open_close = '1', o.price = bid, o.amount = 3;
  sim::deltrex::Book::Placed placed = book.Place(o, "10:00:00");
  ASSERT_TRUE(placed.error.empty()) << placed.error;
  list.QueryTodayEntrust();
  Pump();
  ASSERT_EQ(model.ticket.orders.rows.Rows.size(), 1u);

  apply.PrefillCloseOption = true;
  // The last price falls to the bid, which fills the resting buy and makes the book push a return
  // for it.
  book.SetLast(code, bid, "10:00:05");
  ASSERT_GE(records.size(), 2u);
  // The datagram arrives twice; the fill counts once and the ticket waits for the back end.
  for (int twice = 0; twice < 2; ++twice) apply.ProcessRealBackRecord(records.back(), true);
  const std::string& row = model.ticket.orders.rows.Rows[0];
  EXPECT_EQ(GetField(row, entrust_row::BusinAmount), "3");
  EXPECT_EQ(GetField(row, entrust_row::Status), OrderStatusText('8', "2006"));
  // The fill is already in the list, but the ticket stays empty until a fresh order query has
  // confirmed it.
  EXPECT_EQ(model.ticket.normal.amount.Text, "");

  list.QueryTodayEntrust();
  Pump();
  EXPECT_EQ(model.ticket.normal.code.Text, code);
  const ControlState &side = model.ticket.normal.side, &openClose = model.ticket.normal.openClose;
  // The opening buy is closed by the opposite side, 2, with open/close code 4, closing a position
  // of the same day. The leading word of the item is compared, not its index.
  EXPECT_EQ(FirstWord(side.Items.at(side.ItemIndex)), "2");
  EXPECT_EQ(FirstWord(openClose.Items.at(openClose.ItemIndex)), "4");
  EXPECT_EQ(model.ticket.normal.amount.Text, "3");
  std::int64_t shown = 0, expected = 0;
  // Both prices are compared as fixed-point integers, so a different number of decimals in the
  // text does not matter.
  ASSERT_TRUE(ParseFixedPrice(model.ticket.normal.price.Text, shown));
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bid);
  ASSERT_TRUE(ParseFixedPrice(text, expected));
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace deltrex
