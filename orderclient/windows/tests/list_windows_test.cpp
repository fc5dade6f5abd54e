// The list windows over a fake engine and main window: the filter bar and query dialog, reloads
// with the row cap and the gauge, live updates, hidden rows, the fill-volume colour, the double
// clicks that cancel or fill a ticket, the local orders leaving their list, the positions'
// profits and closing orders, the general query's tabs and layouts, and the windows by kind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "orderclient/windows/general_query_window.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/local_orders_window.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/tests/list_fakes.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace corvord::list_test {
namespace {

// The fixed width makes text order equal number order: No(2) is "000002" and sorts before No(10),
// "000010", which the unpadded numbers would not do. The buffer holds the longest int with its
// sign.
std::string No(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", i);
  return buf;
}

// Puts the grid in the state one plain click leaves: the row has the focus and is the single
// selected one. The old selection is taken away first, so that no row from an earlier step stays
// marked beside it.
void Focus(plat::TreeList& g, int row) {
  g.SetFocusedRow(row);
  for (int r : g.SelectedRows()) g.SelectRow(r, false);
  g.SelectRow(row, true);
}

using ListBase = ListTest;

TEST_F(ListBase, FilterBarQueryAndStatistics) {
  // After the number and the status come direction, offset, volume, contract and account. The
  // three volumes 3, 4 and 5 differ so that the sums in the statistics text show which orders were
  // counted.
  engine.AddOrder(No(1), "2", '1', '1', 3, "SR905", "000150");
  engine.AddOrder(No(2), "2", '3', '2', 4, "SR905", "000150");
  engine.AddOrder(No(3), "2", '3', '1', 5, "SR905", "0002");
  TDownList_Form w(engine, host);
  host.current = &w;
  EXPECT_TRUE(w.FilterBar().QueryButtonVisible && w.FilterBar().StatButtonVisible);
  EXPECT_FALSE(w.FilterBar().RefreshButtonVisible) << "a bar hides its refresh button unless told";
  ListOptions padded;
  // With this option a typed account is filled up to six digits, so the 199 entered below becomes
  // 000199. The accounts of the records stay as they are.
  padded.padAccounts = true;
  w.SetOptions(padded);
  w.DoShow();
  EXPECT_TRUE(w.FilterPanelMade());
  EXPECT_FALSE(w.FilterPanelVisible());
  EXPECT_EQ(host.ticket.firstInputs, 1) << "the orders window's show focuses the ticket";
  EXPECT_EQ(w.dxTreeList().RowCount(), 3);

  // Just the end of the range is given, so the label names no start. Accounts compare as text:
  // 000150 stays inside, while 0002 is already larger at its fourth character, 2 against 1.
  w.FilterBar().edQuery2 = "199";
  w.FilterBar().ApplyAccountRange();
  EXPECT_EQ(w.Filter.EndUserNo, "000199");
  EXPECT_EQ(w.FilterLabel(), "终止帐号＝000199；");
  EXPECT_TRUE(w.FilterPanelVisible());
  EXPECT_EQ(w.dxTreeList().RowCount(), 2) << "0002 sorts after 000199";

  // The third value is the item index 2 in the direction list, which the filter keeps as code 3.
  // Together with the account range still in force this leaves the one sell order, No(2).
  host.queries.push_back(QueryChoice{0, "", 2, 0, ""});   // 卖出
  w.FilterBar().sbtnQueryClick();
  EXPECT_EQ(host.operatorRows, std::vector<bool>{true});
  EXPECT_EQ(w.Filter.Direct, "3");
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderNo"), std::vector<std::string>{No(2)});

  host.queries.push_back(QueryChoice{});   // 全部 everywhere
  w.FilterBar().sbtnQueryClick();
  EXPECT_EQ(w.Filter.Direct, "");
  EXPECT_EQ(w.Filter.EndUserNo, "000199") << "the account range stays";
  w.FilterBar().sbtnQueryClick();   // cancelled: nothing changes
  EXPECT_EQ(w.Filter.EndUserNo, "000199");

  // The sums cover the rows in view, not the whole table: 3 bought to open and 4 sold to close
  // give 7. The 5 lots of account 0002 are filtered out and must not appear.
  w.FilterBar().sbtnStatClick();
  ASSERT_EQ(host.informed.size(), 1u);
  EXPECT_EQ(host.informed[0],
            "表格行数：2\r\n买入数量：3\r\n卖出数量：4\r\n开仓数量：3\r\n平仓数量：4\r\n合计数量：7");

  w.Hide();
  w.DoShow();
  EXPECT_EQ(w.Filter.EndUserNo, "") << "a show clears the filter";
  EXPECT_EQ(w.dxTreeList().RowCount(), 3);
}

TEST_F(ListBase, OrdersWindowCapsRowsWhileTheGeneralQueryShowsAll) {
  // There are 10000 records against 5000 in both settings, so the orders window has to stop
  // halfway. With the newest on top, it is the oldest ones that fall away.
  for (int i = 1; i <= 10000; ++i) engine.AddOrder(No(i), "3");
  Global().Settings.MaxRefCount = 5000;
  Global().Settings.ListMaxCount = 5000;
  TDownList_Form orders(engine, host);
  orders.DoShow();
  EXPECT_EQ(orders.dxTreeList().RowCount(), 5000);
  EXPECT_EQ(orders.dxTreeList().Cell(0, 0), No(10000)) << "newest first";
  EXPECT_EQ(orders.Gauge().timesShown, 1) << "more records than MaxRefCount";
  // The gauge lives only as long as the reload: it was shown once and is gone when DoShow returns.
  EXPECT_FALSE(orders.Gauge().exists);

  // Same engine and same settings, yet all the rows and no gauge: the cap belongs to the orders
  // window and not to the tables they share.
  TfrmCurrentQuery query(engine, host);
  query.DoShow();
  EXPECT_EQ(query.dxTreeList().RowCount(), 10000);
  EXPECT_EQ(query.Gauge().timesShown, 0);
}

TEST_F(ListBase, OrdersWindowUpdatesRowsOnlyWhileCurrent) {
  TDownList_Form w(engine, host);
  // The window is shown while the table is still empty and the order is added afterwards, so a row
  // can come only from OnOrderChanged and not from the reload of the show.
  w.DoShow();
  TOrderRec& o = engine.AddOrder(No(1), "2");
  w.OnOrderChanged(&o);
  EXPECT_EQ(w.dxTreeList().RowCount(), 0) << "not the current list";
  host.current = &w;
  w.OnOrderChanged(&o);
  ASSERT_EQ(w.dxTreeList().RowCount(), 1);
  // The filter is written directly, without a reload, so the row stays in view and only the live
  // update tests the record against it. The cells hold their own text: the record already says 5
  // while the row still reads 2.
  w.Filter.Commodity = "CF";
  o.OrderStatus = "5";
  w.OnOrderChanged(&o);
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderStatus"), std::vector<std::string>{"2"})
      << "a rejected record leaves its row as it is";
  w.Filter.Commodity.clear();
  w.OnOrderChanged(&o);
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderStatus"), std::vector<std::string>{"5"}) << "updated in place";
}

TEST_F(ListBase, NewTopRowTakesTheFocusWhenTheUserWasOnTop) {
  TDownList_Form w(engine, host);
  host.current = &w;
  engine.AddOrder(No(1), "2");
  engine.AddOrder(No(2), "2");
  w.DoShow();
  Focus(w.dxTreeList(), 1);   // the user is on the older order
  // No(3) goes in at row 0 and pushes No(1) from row 1 to row 2. The focus stays with the order
  // and not with the index, hence the 2.
  w.OnOrderChanged(&engine.AddOrder(No(3), "2"));
  EXPECT_EQ(w.dxTreeList().FocusedRow(), 2) << "a trader keeps his row";
  Focus(w.dxTreeList(), 0);
  w.OnOrderChanged(&engine.AddOrder(No(4), "2"));
  EXPECT_EQ(w.dxTreeList().FocusedRow(), 0) << "on the top row the focus follows the new row";
  // The selection has to move along with the focus. If the former top row stayed selected, two
  // rows would be marked after one update.
  EXPECT_EQ(w.dxTreeList().SelectedRows(), std::vector<int>{0});
  engine.userType = '8';
  // With four orders listed newest first, row 3 is the oldest, the farthest from the top. For user
  // type 8 the focus jumps to the new row even from there, where the trader above kept his.
  Focus(w.dxTreeList(), 3);
  w.OnOrderChanged(&engine.AddOrder(No(5), "2"));
  EXPECT_EQ(w.dxTreeList().FocusedRow(), 0) << "a personal user always sees the newest order";
}

TEST_F(ListBase, DoubleListModeZeroHidesWorkingOrdersBesideTheWorkingList) {
  engine.AddOrder(No(1), "2");
  engine.AddOrder(No(2), "3");
  engine.AddOrder(No(3), "6");
  Global().Config.TwoColumns = true;
  Global().Config.TwoColumnMode = 0;
  TDownList_Form w(engine, host);
  w.DoShow();
  EXPECT_EQ(w.dxTreeList().RowCount(), 3) << "in the main window all orders show";
  // The reload after setting this flag applies the hiding: the queued order (status 2) and the
  // parked one (6) go, the filled one (3) stays. The reload before it, with the same two settings,
  // kept all three.
  w.DockedInForm = true;
  w.RefreshData();
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderNo"), std::vector<std::string>{No(2)});
  // Both calls ask about the same status 2 and differ in the second argument alone, so the status
  // by itself does not decide whether a row is hidden.
  EXPECT_TRUE(w.IsHiddenRow(true, false, "2"));
  EXPECT_FALSE(w.IsHiddenRow(true, true, "2"));
}

TEST_F(ListBase, PartlyFilledVolumeIsRed) {
  // The second argument is the status, so this is an order in status 10 with 2 lots filled. The
  // order after it has status 2 and serves as the contrast.
  engine.AddOrder(No(1), "10").CVol = 2;
  engine.AddOrder(No(2), "2");
  TDownList_Form w(engine, host);
  w.DoShow();
  const int col = w.dxTreeList().ColumnByName("dxCVol");
  // An arbitrary colour put into the cell before the handler runs. Getting it back unchanged
  // proves that the handler left the cell alone, which a default of 0 would show less clearly.
  const std::uint32_t normal = 0x123456;
  auto colour = [&](int row, bool selected) {
    plat::TreeListCellDraw cell;
    cell.row = row;
    cell.column = col;
    cell.selected = selected;
    cell.text = normal;
    w.dxCVolCustomDrawCell(cell);
    return cell.text;
  };
  // Rows are looked up by order number because the list runs newest first, so the order added
  // first is not in row 0. The expected red has its 0xFF in the low byte, as in a Windows
  // COLORREF.
  EXPECT_EQ(colour(RowOf(w.dxTreeList(), "dxOrderNo", No(1)), false), 0x0000FFu);
  EXPECT_EQ(colour(RowOf(w.dxTreeList(), "dxOrderNo", No(2)), false), normal);
  EXPECT_EQ(colour(RowOf(w.dxTreeList(), "dxOrderNo", No(1)), true), normal) << "selection colours stay";
}

class OrdersDoubleClick : public ListTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so that nothing it does can undo the contract, the protocol
    // version and the current window set here.
    ListTest::SetUp();
    engine.AddContract("SR905", '1', "SR", 10, 1);
    Global().ProtocolVersion = "2.2";
    window = std::make_unique<TDownList_Form>(engine, host);
    host.current = window.get();
  }
  // Orders are added to the engine without a notification, so the reload has to come first or the
  // row would not exist yet. The handler then works on the focused row, as after a real double
  // click.
  void Click(const std::string& no) {
    window->RefreshData();
    Focus(window->dxTreeList(), RowOf(window->dxTreeList(), "dxOrderNo", no));
    window->dxTreeListDblClick();
  }
  // A member of the derived fixture and so destroyed before the engine and the host in the base,
  // on which the window was built.
  std::unique_ptr<TDownList_Form> window;
};

TEST_F(OrdersDoubleClick, CancelsQueuedFillsLockedNeverCancelsFilled) {
  Global().Config.DoubleClickCancel = true;
  engine.AddOrder(No(1), "2");
  Click(No(1));
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
  EXPECT_EQ(host.ticket.contract, "") << "a cancel fills nothing";

  // Status 2 again, as in the order just cancelled, so the lock alone turns the cancel into a
  // ticket fill. The cancel count staying at 1 shows that no second request went out.
  engine.AddOrder(No(2), "2").Locked = 1;
  Click(No(2));
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
  EXPECT_EQ(host.ticket.contract, "SR905") << "a locked order goes into the ticket";
  plat::TreeList& g = window->dxTreeList();
  // The mark is a state image in whichever column is leftmost at the moment, so the column is
  // asked for and not assumed. Both orders were added with status 2; the 1 against the 0 therefore
  // comes from the lock.
  const int first = g.LeftmostShownColumn();
  EXPECT_EQ(g.DrawInfo(RowOf(g, "dxOrderNo", No(2)), first, false).stateImage, 1) << "the lock mark is drawn";
  EXPECT_EQ(g.DrawInfo(RowOf(g, "dxOrderNo", No(1)), first, false).stateImage, 0);

  engine.AddOrder(No(3), "3");
  Click(No(3));
  EXPECT_EQ(engine.host.Count(kReqCancel), 1) << "a filled order is never cancelled";
}

TEST_F(OrdersDoubleClick, FilledOpeningOrderPreparesItsClose) {
  // Three different volumes tell the sources apart: the order has 3 lots, the position 5 and the
  // default volume is 2. The order's own 3 is never the expected answer below.
  engine.AddOrder(No(1), "3", '1', '1', 3);
  engine.AddPosition("P1", "SR905", '1', 5, 3500, true);
  engine.work.SetDefaultVolumes({{"SR905", {2, 2}}});
  struct Case {
    int mode;
    bool ctrl;
    bool retake;
    const char* volume;
  };
  // Mode 0 takes the default volume 2 and mode 1 the whole position of 5. Ctrl lifts mode 0 to 5
  // only while RetakeCoveStyle is on; the last case holds Ctrl without it and stays at 2.
  for (const Case& c : {Case{0, false, false, "2"}, Case{1, false, false, "5"}, Case{0, true, true, "5"},
                        Case{0, true, false, "2"}}) {
    Global().Config.CloseMode = static_cast<unsigned char>(c.mode);
    Global().Config.RetakeCoveStyle = c.retake;
    host.ctrl = c.ctrl;
    // A fresh ticket for each case, or a fill that did nothing would pass on the values of the
    // case before.
    host.ticket = FakeTicket{};
    Click(No(1));
    // The close reverses the order: bought (1) becomes sold (3), and the offset goes from open (1)
    // to 2.
    EXPECT_EQ(host.ticket.direct, '3');
    EXPECT_EQ(host.ticket.offset, '2');
    EXPECT_EQ(host.ticket.volume, c.volume) << "mode " << c.mode << " ctrl " << c.ctrl;
    EXPECT_EQ(host.ticket.account, "000150");
    EXPECT_EQ(host.ticket.focused, Global().Config.ActiveDownIndex);
  }
}

TEST_F(OrdersDoubleClick, PriceFollowsTheFillKind) {
  engine.AddOrder(No(1), "5", '1', '1', 1);
  // Three different prices make the source visible: the buy has to show the last one, 3512, and
  // neither 3510 nor 3508.
  engine.Quote("SR905", 3510, 3508, 3512);
  ListOptions o;
  o.fillPriceKind = 2;
  window->SetOptions(o);
  Click(No(1));
  EXPECT_EQ(host.ticket.price, "3512") << "the counter price of a buy";
  // The ticket is not reset here and still holds 3512 from the click before. The empty price
  // therefore proves that kind 3 clears the field and does not merely skip it.
  o.fillPriceKind = 3;
  window->SetOptions(o);
  Click(No(1));
  EXPECT_EQ(host.ticket.price, "");
}

TEST_F(ListBase, LocalOrdersLeaveTheListWhenSent) {
  // Statuses 6 and 17 count as local orders and are listed; 2 does not, so No(3) is missing from
  // the first check although it is the newest.
  engine.AddOrder(No(1), "6");
  engine.AddOrder(No(2), "17");
  engine.AddOrder(No(3), "2");
  TLocalFind_Form w(engine, host);
  host.current = &w;
  w.DoShow();
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderNo"), (std::vector<std::string>{No(2), No(1)}));

  // The record in the table is changed first and then reported by pointer, as the window reads the
  // new status from it. One row is left after this, so the orders window is not called for yet.
  TOrderRec* parked = engine.Tables().Orders.Get(No(1));
  parked->OrderStatus = "2";
  w.OnLocalOrderChanged(parked);
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderNo"), std::vector<std::string>{No(2)});
  EXPECT_EQ(host.ordersShown, 0);

  TOrderRec* conditional = engine.Tables().Orders.Get(No(2));
  conditional->OrderStatus = "18";
  // A change reported while another list is current is not made up for by itself: the row goes
  // only when the same record is reported again with this window current.
  host.current = nullptr;
  w.OnLocalOrderChanged(conditional);
  EXPECT_EQ(w.dxTreeList().RowCount(), 1) << "ignored while another list is current";
  host.current = &w;
  w.OnLocalOrderChanged(conditional);
  EXPECT_EQ(w.dxTreeList().RowCount(), 0);
  EXPECT_EQ(host.ordersShown, 1) << "the emptied list brings the orders window";
}

TEST_F(ListBase, LocalOrderDoubleClickTakesTheCounterPrice) {
  // The two prices come from different parts of the quote: the order price is the third number,
  // 3512, and the trigger price the first, 3510. Volume and account come from the order.
  engine.AddOrder(No(1), "6", '1', '1', 2).TriggerCondition = '1';
  engine.Quote("SR905", 3510, 3508, 3512);
  TLocalFind_Form w(engine, host);
  host.current = &w;
  w.DoShow();
  Focus(w.dxTreeList(), 0);
  w.dxTreeListDblClick();
  EXPECT_EQ(host.ticket.price, "3512");
  EXPECT_EQ(host.ticket.triggerPrice, "3510");
  EXPECT_EQ(host.ticket.volume, "2");
  EXPECT_EQ(host.ticket.account, "000150");
}

// Adds two contracts of exchange 3 with different multipliers, 10 for cu2606 and 5 for al2606,
// which the profit figures depend on.
class PositionsTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    engine.AddContract("cu2606", '3', "cu", 10, 1);
    engine.AddContract("al2606", '3', "al", 5, 1);
  }
};

TEST_F(PositionsTest, DetailRowsCarryTheirFloatingProfit) {
  engine.AddPosition("A", "cu2606", '1', 3, 3500, true, "000150", '3');
  engine.AddPosition("B", "cu2606", '1', 3, 3500, false, "000151", '3');
  engine.AddPosition("C", "al2606", '1', 1, 100, true, "000150", '3');
  RecSingleQuote& q = engine.Quote("cu2606", 3510, 0, 0);
  q.PreSettle = 3505;
  TAllHoldFind_Form w(engine, host);
  // Changing to tab 1 loads the detail rows by itself; the window is never shown in this test.
  w.TabSetChange(1);
  plat::TreeList& g = w.dxTreeList();
  ASSERT_EQ(g.RowCount(), 3);
  auto profits = [&](const char* key) {
    const int r = RowOf(g, "dxKey", key);
    return g.Cell(r, g.ColumnByName("dxPriceDiff")) + " " + g.Cell(r, g.ColumnByName("dxProfitTBT")) + " " +
           g.Cell(r, g.ColumnByName("dxProfitMTM"));
  };
  // A gains 3510 - 3500 = 10 a unit, times 3 lots times the multiplier 10 makes 300. B has the
  // same price and volume but was added with false: its last figure counts from PreSettle, (3510 -
  // 3505) x 3 x 10 = 150, while its other two still count from the opening price.
  EXPECT_EQ(profits("A"), "10.00 300.00 300.00");
  EXPECT_EQ(profits("B"), "10.00 300.00 150.00");
  // Without a quote the profit has to be zero. Taking the missing price as 0 would give (0 - 100)
  // x 1 x 5 = -500.
  EXPECT_EQ(profits("C"), "0.00 0.00 0.00") << "no quote";
}

TEST_F(PositionsTest, SumRowDoubleClickClosesTheSideOfItsColumn) {
  engine.AddPosition("S", "cu2606", '3', 4, 3500, true, "000150", '3');
  TAllHoldFind_Form w(engine, host);
  Global().Config.CloseMode = 1;
  w.TabSetChange(0);
  ASSERT_EQ(w.dxTreeListSum().RowCount(), 1);
  Focus(w.dxTreeListSum(), 0);
  // The name of the clicked column chooses what is closed. Here it is today's sold volume, so the
  // ticket buys (1) the 4 lots back with offset 2; the column of the totals below changes the
  // offset to 3.
  w.dxTreeListSumDblClick("dxSDayAskVol");
  EXPECT_EQ(host.ticket.direct, '1');
  EXPECT_EQ(host.ticket.offset, '2');
  EXPECT_EQ(host.ticket.volume, "4");
  w.dxTreeListSumDblClick("dxSAskVol");
  EXPECT_EQ(host.ticket.offset, '3') << "the totals close yesterday's positions on exchange 3";
  EXPECT_EQ(w.FooterText(), "今买0　今卖4　总买0　总卖4");
}

TEST_F(PositionsTest, TheTabInViewFollowsOnlyWhileCurrent) {
  TAllHoldFind_Form w(engine, host);
  w.TabSetChange(1);
  // Added after the tab change had loaded an empty list, so rows can come only from the two
  // notifications that follow.
  TOrderRec& p = engine.AddPosition("A", "cu2606", '1', 3, 3500, true, "000150", '3');
  w.OnPositionChanged(&p);
  EXPECT_EQ(w.dxTreeList().RowCount(), 0) << "the detail tab is in view and the window is not current";
  // A single position makes a single sum, so front() is the one that belongs to it. The summary
  // tab is out of view here and takes the change although no window is current.
  w.OnSumHoldChanged(engine.Tables().PositionSums.Values().front());
  EXPECT_EQ(w.dxTreeListSum().RowCount(), 1) << "the hidden tab always follows";
  host.current = &w;
  w.OnPositionChanged(&p);
  EXPECT_EQ(w.dxTreeList().RowCount(), 1);
}

TEST_F(PositionsTest, LastPositionClosedReturnsToTheOrders) {
  Global().Config.ReturnToOrder = true;
  TOrderRec& p = engine.AddPosition("A", "cu2606", '1', 3, 3500, true, "000150", '3');
  TAllHoldFind_Form w(engine, host);
  host.current = &w;
  w.TabSetChange(1);
  // CVol is the volume still held, so 0 means closed and the row has to go. With ReturnToOrder on,
  // the emptied detail list then brings up the orders window once.
  p.CVol = 0;
  w.OnPositionChanged(&p);
  EXPECT_EQ(w.dxTreeList().RowCount(), 0);
  EXPECT_EQ(host.ordersShown, 1);
}

TEST_F(ListBase, GeneralQueryTabsKeepALayoutEach) {
  TfrmCurrentQuery w(engine, host);
  EXPECT_EQ(w.TabIndex(), 0);
  const std::string down = engine.StyleFolder() + "AllDownListcxGrid.Ini";
  const std::string fills = engine.StyleFolder() + "AllContractFindcxGrid.Ini";
  EXPECT_TRUE(plat::FileExists(fills)) << "creation passes through the fills tab";
  // The file written during creation is removed so that the width found later can come only from
  // the layout saved below.
  ASSERT_TRUE(plat::RemoveFile(fills));
  // A fills layout with a width of its own.
  plat::TreeList other;
  other.AddColumn("dxCommodity", "合约");
  other.SetColumnWidth(0, 222);
  // The second argument names the form and the grid. It has to be the name the window reads under,
  // or the width of 222 would not be found.
  ASSERT_TRUE(other.SaveLayout(fills, "frmCurrentQuery_dxTreeList"));

  // No orders layout exists up to here, so the file seen after the tab change was written by
  // leaving the tab.
  EXPECT_FALSE(plat::FileExists(down));
  w.TabSetChange(1);
  EXPECT_TRUE(plat::FileExists(down)) << "leaving the orders tab saves its layout";
  EXPECT_EQ(w.dxTreeList().Column(w.dxTreeList().ColumnByName("dxCommodity")).width, 222);
  EXPECT_FALSE(w.ActionsEnabled());
  const plat::TreeList& g = w.dxTreeList();
  // Both tabs share one grid, so the change has to switch columns: the order number is hidden and
  // tagged, the match number comes into view.
  EXPECT_FALSE(g.Column(g.ColumnByName("dxOrderNo")).visible);
  EXPECT_EQ(g.Column(g.ColumnByName("dxOrderNo")).tag, 1000);
  EXPECT_TRUE(g.Column(g.ColumnByName("dxMatchNo")).visible);

  engine.AddOrder(No(1), "2");
  host.current = &w;
  w.Action(OrderAction::Cancel);
  EXPECT_EQ(engine.host.Count(kReqCancel), 0) << "the fills tab has no order actions";
  // Going back also reloads: the order was added on the fills tab without a notification, and
  // still it is in row 0 for the cancel.
  w.TabSetChange(0);
  EXPECT_TRUE(w.ActionsEnabled());
  Focus(w.dxTreeList(), 0);
  w.Action(OrderAction::Cancel);
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
}

TEST_F(ListBase, GeneralQueryClosesTheWholeClosableVolume) {
  engine.AddContract("SR905", '1', "SR", 10, 1);
  engine.AddOrder(No(1), "3", '1', '1', 3);
  engine.AddPosition("P1", "SR905", '1', 5, 3500, true);
  // The same order, position and default volume as in the double click test of the orders window,
  // where mode 0 gives 2. Here the whole 5 is expected.
  engine.work.SetDefaultVolumes({{"SR905", {2, 2}}});
  TfrmCurrentQuery w(engine, host);
  host.current = &w;
  Focus(w.dxTreeList(), 0);
  w.dxTreeListDblClick();
  EXPECT_EQ(host.ticket.direct, '3');
  EXPECT_EQ(host.ticket.offset, '2');
  EXPECT_EQ(host.ticket.volume, "5") << "no default-volume limit here";
  host.ticket = FakeTicket{};
  w.TabSetChange(1);
  w.dxTreeListDblClick();
  EXPECT_EQ(host.ticket.direct, 0) << "the fills tab fills nothing";
}

TEST_F(ListBase, GeneralQueryReloadWaitsForTheDataLock) {
  // Built before the writer starts, so that only the refresh below meets the held lock and not the
  // loading during creation.
  TfrmCurrentQuery w(engine, host);
  std::atomic<bool> locked{false};
  std::thread writer([&] {
    std::lock_guard lock(engine.DataLock());
    locked = true;
    // Keeps the lock held long enough for the refresh to start while it is taken. The order is
    // added only after the pause, so a reload that did not wait would find an empty table.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.AddOrder(No(1), "2");
  });
  while (!locked) std::this_thread::yield();
  w.btnRefClick();
  writer.join();
  EXPECT_EQ(w.dxTreeList().RowCount(), 1) << "the reload ran after the change, not during it";
}

TEST_F(ListBase, EveryKindOpensItsWindow) {
  struct Case {
    ListKind kind;
    const char* caption;
  };
  for (const Case& c : {Case{ListKind::Orders, " 委托信息"}, Case{ListKind::LocalOrders, "  本地挂单"},
                        Case{ListKind::GeneralQuery, " 通用查询"}, Case{ListKind::Positions, "  持仓查询"}}) {
    // The windows hand their grids to the host while they are made, so the record is emptied for
    // each kind and then has to match that window's own number of grids.
    host.dictGrids.clear();
    std::unique_ptr<TFatherForm> w = MakeListWindow(c.kind, engine, host);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Caption(), c.caption);
    EXPECT_EQ(host.dictGrids.size(), w->Grids().size()) << c.caption;
    w->DoShow();
    EXPECT_TRUE(w->Visible());
  }
}

TEST_F(ListBase, NotificationsReachTheListsThatExist) {
  TDownList_Form orders(engine, host);
  TLocalFind_Form local(engine, host);
  ListNotifier notifier;
  // A parked order (status 6) fits both lists, so which of them takes it depends only on the
  // window that is current.
  TOrderRec& parked = engine.AddOrder(No(1), "6");
  notifier.ShowOrder(&parked);   // no window registered yet: nothing to do
  notifier.orders = &orders;
  notifier.localOrders = &local;
  // The notifier passes the order to both windows and each decides for itself. The call with this
  // window current fills one list, the call after the switch the other.
  host.current = &local;
  notifier.ShowOrder(&parked);
  EXPECT_EQ(local.dxTreeList().RowCount(), 1);
  EXPECT_EQ(orders.dxTreeList().RowCount(), 0) << "the orders window is not current";
  host.current = &orders;
  notifier.ShowOrder(&parked);
  EXPECT_EQ(orders.dxTreeList().RowCount(), 1);
}

TEST_F(ListBase, PopupItemsWorkOnTheGrid) {
  engine.AddOrder(No(1), "2", '1', '1', 3);
  TDownList_Form w(engine, host);
  host.current = &w;
  w.DoShow();
  w.StatisticsClick();
  ASSERT_EQ(host.informed.size(), 1u);
  // Only the first line is compared; the length is taken from the same text because Chinese
  // characters fill several bytes each.
  EXPECT_EQ(host.informed[0].substr(0, std::string("表格行数：1\r\n").size()), "表格行数：1\r\n");
  w.ExportClick(w.dxTreeList());
  EXPECT_EQ(host.exported, std::vector<std::string>{w.Caption()}) << "the save dialog proposes the caption";
  plat::TreeList& g = w.dxTreeList();
  const int echo = g.ColumnByName("dxOrderNo");
  // Much too narrow for an order number, so fitting has to widen the column. The exact result is
  // left open and only the growth is checked.
  g.SetColumnWidth(echo, 3);
  w.FitColumnsClick(g);
  EXPECT_GT(g.Column(echo).width, 3);
}

TEST_F(ListBase, CommonStyleGoesToTheFirstTwoGridsUnlessTheFormKeepsItsOwn) {
  TAllHoldFind_Form positions(engine, host);
  positions.DoShow();
  EXPECT_EQ(host.styled.size(), 2u);
  host.styled.clear();
  TDownList_Form orders(engine, host);
  orders.DoShow();
  EXPECT_TRUE(host.styled.empty()) << "the orders window is the style source";
  // Hiding makes the next DoShow a second show, the point from which the orders window is styled
  // too. The first show must leave the record empty.
  orders.Hide();
  orders.DoShow();
  EXPECT_EQ(host.styled.size(), 1u) << "from its second show it copies its own look";
}

}  // namespace
}  // namespace corvord::list_test
