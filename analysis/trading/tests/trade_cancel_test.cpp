/*
 * Checks the actions of the order and position lists: cancelling, changing an order, and preparing
 * a closing order by double click. The fixture's tests fill the tables, call an action with a fake
 * host that records boxes and hints, and compare the cancels that reached the fake back end. An
 * action that leads to a new order fills a PreparedOrder, which LoadPreparedOrder puts into the
 * panel. After ModifyOrder has cancelled a working order, ModifyReplacementVolume must be asked
 * before sending, because fills can still arrive in between.
 */
#include <gtest/gtest.h>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/list_host_fake.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/tests/order_panel_host_fake.h"
#include "analysis/trading/trade_order_panel.h"

namespace zenterm {
namespace {

class ListActionTest : public testing::OrderFixture {
 protected:
  // Returns the row index, which the actions take as their selection. An index holds until a row
  // before it is removed. The defaults describe an untraded order with no cancel requested.
  int AddOrder(const char* no, char status, char submit = '3', int traded = 0) {
    CZentrikOrderField o = Order(no, status);
    o.SubmitStatus = submit;
    o.VolumeTraded = traded;
    o.Direction = '0';
    o.OffsetFlag = '0';
    o.HedgeFlag = '1';
    return tables.orders.Add(o);
  }
  // A pending order has status p and is kept locally, so cancelling it deletes its row and sends
  // nothing to the back end.
  int AddPending() {
    CZentrikOrderField o = Order("10000001", 'p');
    return tables.orders.Add(o);
  }
  testing::FakeListHost host{tradeLibrary};
};

TEST_F(ListActionTest, CancelAllSkipsFinishedOrders) {
  AddOrder("1", '0');
  AddOrder("2", '5');
  AddOrder("3", '3', '1');   // a cancel already requested
  CancelAllOrders(tables, host);
  EXPECT_TRUE(backEnd.cancels.empty());
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(host.hint, "");

  AddOrder("4", '3');
  AddPending();
  CancelAllOrders(tables, host);
  EXPECT_EQ(backEnd.cancels, (std::vector<std::string>{"4"}));
  EXPECT_TRUE(Logged("手工撤单: 委托号-4"));
  // Five rows less the pending one leave four; the cancelled order keeps its row.
  EXPECT_EQ(tables.orders.GetCount(), 4) << "the pending order is deleted locally";
}

TEST_F(ListActionTest, CancelSelected) {
  const int unnumbered = AddOrder("", '3');
  const int filled = AddOrder("2", '0');
  host.state = 13;
  CancelSelectedOrders(tables, host, {});
  // Neither order can be cancelled, one for its empty number and one for being filled, so the
  // message reports complete failure.
  CancelSelectedOrders(tables, host, {unnumbered, filled});
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0], "请先选择需要撤单的委托。  |提示");
  EXPECT_EQ(host.shown[1], "撤单失败，委托号为空或处于不可撤状态。  |失败");

  const int working = AddOrder("7", '3');
  const int pending = AddPending();
  // One selection mixes both kinds: the pending row is deleted and the working order is sent,
  // leaving three of four rows.
  CancelSelectedOrders(tables, host, {pending, working});
  EXPECT_EQ(host.shown.size(), 2u) << "no failure box";
  EXPECT_EQ(backEnd.cancels, (std::vector<std::string>{"7"}));
  EXPECT_EQ(tables.orders.GetCount(), 3);

  // One cancel succeeds and one fails, which selects the partial failure text.
  CancelSelectedOrders(tables, host, {working, unnumbered});
  EXPECT_EQ(host.shown.back(), "部分委托撤单失败，委托号为空或处于不可撤状态。  |失败");

  // A refusal by the back end stops the loop at the first order, so the box shows code 42 and not
  // the partial failure text.
  backEnd.cancelResult = 42;
  host.state = 12;
  CancelSelectedOrders(tables, host, {working, unnumbered});
  EXPECT_EQ(host.hint, "撤单出错 (42) ");
  EXPECT_EQ(host.shown.back(), "撤单出错 (42) |提示") << "the rest of the selection is left alone";
}

TEST_F(ListActionTest, DoubleClickCancelsOrPreparesAClose) {
  const int working = AddOrder("5", '3');
  const int filledOpen = AddOrder("6", '0', '3', 3);
  PreparedOrder close;
  host.replies = {plat::IDNO};
  EXPECT_FALSE(OrderListDoubleClick(tables, host, working, false, true, close));
  EXPECT_TRUE(backEnd.cancels.empty());
  EXPECT_EQ(host.focusReturns, 1) << "a No still returns the focus";
  // The fourth argument set to true skips the question, so the cancel goes out without a reply
  // from the host.
  EXPECT_FALSE(OrderListDoubleClick(tables, host, working, true, true, close));
  EXPECT_EQ(backEnd.cancels.size(), 1u);

  // A filled opening order turns into its opposite: buy becomes sell, open becomes close, and the
  // volume is the 3 traded.
  ASSERT_TRUE(OrderListDoubleClick(tables, host, filledOpen, true, true, close));
  EXPECT_EQ(close.contract, "CF1601");
  EXPECT_EQ(close.direction, '1');
  EXPECT_EQ(close.offset, '1') << "CZCE takes no close-today orders";
  EXPECT_EQ(close.volume, 3);
  // With the fifth argument false no close is prepared, and a filled order is reported as not
  // cancellable.
  EXPECT_FALSE(OrderListDoubleClick(tables, host, filledOpen, true, false, close));
  EXPECT_EQ(host.shown.back(), "撤单失败，委托处于不可撤状态。  |失败");

  const int pending = AddPending();
  EXPECT_FALSE(OrderListDoubleClick(tables, host, pending, true, true, close));
  EXPECT_EQ(tables.orders.GetCount(), 2);
  EXPECT_TRUE(Logged("预埋单 10000001 已被删除。"));
}

TEST_F(ListActionTest, ModifyWaitsForTheCancelBeforeTheReplacement) {
  const int working = AddOrder("9", '1', '3', 1);   // 1 of 3 traded
  PreparedOrder order;
  ASSERT_TRUE(ModifyOrder(tables, host, {working}, order));
  EXPECT_EQ(backEnd.cancels, (std::vector<std::string>{"9"}));
  EXPECT_TRUE(Logged("改单撤单: 委托号-9"));
  // Of 3 ordered 1 is traded, so 2 are prepared. The old order's number is kept so that its row
  // can be found again later.
  EXPECT_EQ(order.volume, 2);
  EXPECT_EQ(order.replacesOrderNo, "9");
  EXPECT_EQ(ModifyReplacementVolume(tables, order), -1) << "still working";

  // A fill arrives before the cancel: only what is left may be sent again.
  tables.orders.GetData()[working].VolumeTraded = 2;
  tables.orders.GetData()[working].OrderStatus = '5';
  EXPECT_EQ(ModifyReplacementVolume(tables, order), 1);
  tables.orders.GetData()[working].VolumeTraded = 3;
  tables.orders.GetData()[working].OrderStatus = '0';
  EXPECT_EQ(ModifyReplacementVolume(tables, order), 0);
}

TEST_F(ListActionTest, ModifyOtherStates) {
  // A default above 32767 shows the cap on the prepared volume.
  const_cast<CContractInfo*>(tradeLibrary.FindContract("CF1601"))->DefaultVolume = 40000;
  const int filled = AddOrder("1", '0', '3', 3);
  const int unnumbered = AddOrder("", '3');
  PreparedOrder order;
  ASSERT_TRUE(ModifyOrder(tables, host, {filled}, order));
  EXPECT_TRUE(backEnd.cancels.empty());
  EXPECT_EQ(order.volume, 32767) << "nothing left: the default volume";
  // No order was cancelled for this one, so there is nothing to wait for and the prepared volume
  // is returned as it is.
  EXPECT_EQ(ModifyReplacementVolume(tables, order), 32767);

  host.replies = {plat::IDNO};
  EXPECT_FALSE(ModifyOrder(tables, host, {unnumbered}, order));
  EXPECT_EQ(host.shown.back(), "需要修改的委托编号为空，无法撤单。是否继续修改？  | 确认");

  const int pending = AddPending();
  ASSERT_TRUE(ModifyOrder(tables, host, {pending}, order));
  // The single box is the earlier question about the empty number.
  EXPECT_EQ(host.shown.size(), 1u) << "a pending order is dropped without asking";
  EXPECT_EQ(tables.orders.GetCount(), 2);

  EXPECT_FALSE(ModifyOrder(tables, host, {}, order));
  EXPECT_EQ(host.shown.back(), "请先选择需要修改的委托。  |提示");
}

TEST_F(ListActionTest, PositionDoubleClickLoadsTheFreeVolume) {
  // Both rows hold 3. The first has 1 frozen by closing orders and leaves 2 free; the second has
  // all 3 frozen and nothing to close.
  tables.positions.Add(testing::MakePosition("TA1601", '2', 2, 3, 1));
  tables.positions.Add(testing::MakePosition("TA1601", '2', 2, 3, 3));

  PreparedOrder order;
  // The result tells the caller what happened: 1 for an order to load, 0 for a refusal, 2 for a
  // close queued as a script.
  ASSERT_EQ(PositionDoubleClick(tables, host, 0, false, order), 1);
  EXPECT_EQ(SendButtonText(order.direction, order.offset, false), "卖平今");
  EXPECT_EQ(order.volume, 2);
  testing::FakeOrderPanelHost stub{tradeLibrary};
  // With an empty quote the panel has no figure to fill in, so the price box holds the words for
  // the current price.
  stub.quote = {};
  OrderPanel panel(stub);
  panel.simpleUI = false;
  LoadPreparedOrder(panel, order);
  EXPECT_EQ(panel.main.contract, "TA1601");
  EXPECT_EQ(panel.main.volume, "2");
  EXPECT_EQ(panel.quick.volume, "2");
  EXPECT_EQ(panel.main.price, "当前价");

  EXPECT_EQ(PositionDoubleClick(tables, host, 1, false, order), 0);
  EXPECT_EQ(host.shown.back(), "现有的平仓委托还未成交，持仓被冻结，不可平仓。|提示");
  EXPECT_EQ(PositionDoubleClick(tables, host, 0, true, order), 2);
  ASSERT_EQ(tables.scripts.GetCount(), 1) << "fast close queues instead of loading";
  EXPECT_EQ(tables.scripts.GetData()[0].volume, 2u);
}

// The simple interface names just the direction, so the offset does not change its text.
TEST(SendButtons, ByDirectionAndOffset) {
  const struct {
    char direction, offset;
    bool simple;
    const char* text;
  } cases[] = {{'0', '0', false, "买开仓"}, {'0', '3', false, "买平今"}, {'0', '1', false, "买平仓"},
               {'1', '0', false, "卖开仓"}, {'1', '3', false, "卖平今"}, {'1', '1', false, "卖平仓"},
               {'0', '3', true, "买入"},    {'1', '0', true, "卖出"}};
  for (const auto& c : cases) EXPECT_EQ(SendButtonText(c.direction, c.offset, c.simple), c.text);
}

}  // namespace
}  // namespace zenterm
