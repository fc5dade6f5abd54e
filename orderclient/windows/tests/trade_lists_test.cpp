// The fills, closes, working-orders and combination-orders windows over the fake engine and main
// window: fills summed through the real reply handler, the self-trade counts, closes kept by key,
// working orders leaving the list, the double click that cancels or copies, the double-list
// docking, and spread orders hidden by status and cancelled through the spread engine.
#include <gtest/gtest.h>

#include <map>

#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/windows/closes_window.h"
#include "orderclient/windows/combination_orders_window.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "orderclient/windows/tests/list_fakes.h"
#include "orderclient/windows/working_orders_window.h"
#include "platform/profile.h"

namespace corvord::list_test {
namespace {

using corvord::testing::FillPkg;

// Leaves exactly the given row selected, whatever was selected before, as the cancel and
// double-click tests need one definite target. RowOf gives -1 for a row that is not there, and
// then nothing ends up selected.
void Focus(plat::TreeList& g, int row) {
  g.SetFocusedRow(row);
  for (int r : g.SelectedRows()) g.SelectRow(r, false);
  if (row >= 0) g.SelectRow(row, true);
}

// The engine's views as the program wires them: through the list notifier.
struct NotifierViews : corvord::testing::QuietTradeViews {
  // Must be set before the first reply comes in, since the calls below use it without a null
  // check. The fixture's SetUp does so.
  ListNotifier* n = nullptr;
  FillTab FillsTab() override { return n->FillsTab(); }
  void ShowFill(TOrderRec& r) override { n->ShowFill(&r); }
  void ShowClose(TOrderRec& r) override { n->ShowClose(&r); }
  void ShowOrder(TOrderRec& r) override { n->ShowOrder(&r); }
};

// A fill packet takes the real route here: reply handler, views, notifier, window. Tests therefore
// check the tables and the grid together, and a fill can be dropped at the notifier or window step
// although the engine has stored it.
class FillsTest : public ListTest {
 protected:
  // The chain is wired from its far end, so window and notifier are in place by the time the
  // engine gets its views. Making the window current lets its notifications through; tests of the
  // other cases overwrite host.current.
  void SetUp() override {
    ListTest::SetUp();
    window = std::make_unique<TContractFind_Form>(engine, host);
    notifier.fills = window.get();
    views.n = &notifier;
    engine.path.SetViews(&views);
    host.current = window.get();
  }
  // The views object is a member of this fixture and is destroyed before the inherited engine, so
  // the engine must let go of the pointer first.
  void TearDown() override {
    engine.path.SetViews(nullptr);
    ListTest::TearDown();
  }
  // The tag identifies the fill: a new tag adds to the sums, a repeated one does not. The packet
  // is recycled only after the handler has returned, because the handler reads from it.
  void Fill(const std::string& tag, int vol, double price) {
    corvord::testing::Pkg p = FillPkg(tag, "09:01:02", vol, price);
    engine.path.OnFillReply(*p.get());
    p.get()->Recycle();
  }
  std::unique_ptr<TContractFind_Form> window;
  ListNotifier notifier;
  NotifierViews views;
};

TEST_F(FillsTest, SumsByDirectionAndByPriceAndAFillSentAgainCountsOnce) {
  window->DoShow();
  window->ShowTab(0);
  // The two fills share account, contract, direction and offset, so tab 0 puts them in one row:
  // volume 2 + 3 = 5, average price (2 x 3500 + 3 x 3510) / 5 = 17530 / 5 = 3506.00.
  Fill("00000001", 2, 3500);
  Fill("00000002", 3, 3510);
  plat::TreeList& sum = window->dxSumTreeList();
  EXPECT_EQ(ColumnTexts(sum, "dxSCVol"), std::vector<std::string>{"5"});
  EXPECT_EQ(ColumnTexts(sum, "dxSPrice"), std::vector<std::string>{"3506.00"});
  EXPECT_EQ(window->dxTreeList().RowCount(), 0) << "the detail grid is not touched on tab 0";

  Fill("00000002", 3, 3510);   // the same fill again
  EXPECT_EQ(ColumnTexts(sum, "dxSCVol"), std::vector<std::string>{"5"});

  // Tab 1 uses the same sum grid but also groups by price, so the single row of 5 splits into 3 at
  // 3510 and 2 at 3500. The price is now the group's own and is shown without the two decimals of
  // an average.
  window->TabSetClick(1);
  EXPECT_EQ(window->stHint(), "小计：分客户、分合约、分买卖、分开平、分价格进行合计");
  EXPECT_TRUE(window->QueryItemVisible);
  EXPECT_EQ(ColumnTexts(sum, "dxSCVol"), (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(ColumnTexts(sum, "dxSPrice"), (std::vector<std::string>{"3510", "3500"}));

  window->TabSetClick(2);
  EXPECT_FALSE(window->QueryItemVisible);
  EXPECT_EQ(&window->FrontGrid(), &window->dxTreeList());
  ASSERT_EQ(window->dxTreeList().RowCount(), 2) << "switching to the detail tab reloads it";
  // The tag is known, so the detail row takes the new volume 4, but the sums are not added to
  // again: tab 0 still says 5 below, neither 6 nor 9.
  Fill("00000002", 4, 3510);   // held already: its row is replaced
  EXPECT_EQ(window->dxTreeList().RowCount(), 2);
  EXPECT_NE(RowOf(window->dxTreeList(), "dxCVol", "4"), -1);
  window->TabSetClick(0);
  EXPECT_EQ(ColumnTexts(sum, "dxSCVol"), std::vector<std::string>{"5"}) << "the groups did not grow";
}

TEST_F(FillsTest, NotificationsReachTheWindowOnlyWhereItIsInView) {
  window->DoShow();
  window->ShowTab(0);
  TCancelFind_Form working(engine, host);
  struct Case {
    TFatherForm* current;
    bool twoColumns;
    int mode;
    bool applied;
  };
  int n = 0;
  // A fill reaches the window if it is the current list itself, or if the working orders are
  // current with two columns on and mode 1, the mode that docks the fills. Mode 2 docks the
  // positions, and with two columns off the mode does not count.
  for (const Case& c : {Case{nullptr, false, 1, false}, Case{&working, true, 1, true}, Case{&working, true, 2, false},
                        Case{&working, false, 1, false}, Case{window.get(), false, 0, true}}) {
    host.current = c.current;
    Global().Config.TwoColumns = c.twoColumns;
    Global().Config.TwoColumnMode = static_cast<unsigned char>(c.mode);
    // Rows stay from round to round, so each round compares with its own starting count. That also
    // shows that a fill dropped earlier is not caught up by a later one: an applied round adds one
    // row, not several.
    const int before = window->dxSumTreeList().RowCount();
    // A new account each time makes a new 合计 row.
    corvord::testing::Pkg p = FillPkg("0000010" + std::to_string(n), "09:01:02", 1, 3500);
    // The counter moves on only here, after the tag has been built from it, so the tag and the
    // account of a round carry the same number, with accounts 80000 to 80004.
    p.S(8, "8000" + std::to_string(n++));
    engine.path.OnFillReply(*p.get());
    p.get()->Recycle();
    EXPECT_EQ(window->dxSumTreeList().RowCount(), before + (c.applied ? 1 : 0))
        << "two columns " << c.twoColumns << " mode " << c.mode;
  }
}

TEST_F(FillsTest, SelfTradeTabCountsAndFilters) {
  window->DoShow();
  window->ShowTab(3);
  EXPECT_EQ(window->stHint(), "自成交次数 郑:0  大:0  沪:0  金:0");
  EXPECT_EQ(notifier.FillsTab(), TradeViews::FillTab::SelfMatch);

  TSelfMatch m;
  m.UserNO = "000150";
  m.Trade = '1';
  m.Commodity = "SR905";
  m.CVol = 2;
  m.BuyTag1 = "00000011";
  m.SellTag1 = "00000010";
  // The notifier is given the record held in the table, as in the running program, and not the
  // local m.
  TSelfMatch* stored = engine.Tables().SelfMatches.Store(GetSelfMatchKey(m), m);
  // The counts in the hint come from these per-exchange fields and not from the rows: index 0
  // feeds 郑 and index 4 feeds 金. One listed row therefore goes with counts of 1 and 3, and
  // emptying the grid by a filter leaves them alone.
  Global().Trades[0].SelfTradeCount = 1;
  Global().Trades[4].SelfTradeCount = 3;
  notifier.ShowSelfMatch(stored);
  EXPECT_EQ(ColumnTexts(window->dxSelfMatchList(), "dxSMBidMatchNo"), std::vector<std::string>{"00000011"});
  EXPECT_EQ(window->stHint(), "自成交次数 郑:1  大:0  沪:0  金:3");

  window->Filter.Direct = "1";
  window->RefreshData();
  EXPECT_EQ(window->dxSelfMatchList().RowCount(), 0) << "a direction filter empties the self-trade view";
  EXPECT_EQ(window->stHint(), "自成交次数 郑:1  大:0  沪:0  金:3");

  window->ShowTab(2);
  notifier.ShowSelfMatch(stored);
  EXPECT_EQ(window->dxSelfMatchList().RowCount(), 0) << "dropped off the self-trade tab";
}

TEST_F(FillsTest, TabComesFromConfigAndGoesBackThere) {
  EXPECT_EQ(window->TabIndex(), 1) << "小计 without [Contract] Tab";
  window->ShowTab(2);
  // Closing writes the tab to the ini file and the constructor reads it, so the next window opens
  // on tab 2. A stored number past the last tab is brought down to it: 9 becomes 3.
  window->FormClose();
  TContractFind_Form again(engine, host);
  EXPECT_EQ(again.TabIndex(), 2);
  plat::IniWriteInt(engine.ConfigFile(), "Contract", "Tab", 9);
  TContractFind_Form clamped(engine, host);
  EXPECT_EQ(clamped.TabIndex(), 3);
}

TEST_F(FillsTest, ExportProposesTheViewInItsName) {
  // The proposed name is the window's caption followed by the name of the view.
  for (auto [tab, name] : {std::pair{0, "  成交查询 合计"}, {2, ""}, {3, "  成交查询 自成交"}}) {
    window->ShowTab(tab);
    window->ExportClick();
    EXPECT_EQ(host.exported.back(), name);
  }
}

class ClosesTest : public ListTest {
 protected:
  // Returns the record inside the table, so a test can change it in place and announce it again
  // under the same key. The offset is left unset, which matters for the statistics below.
  TOrderRec& AddClose(const std::string& key, char direct, int vol, double profit) {
    TOrderRec c;
    c.Key = key;
    c.UserNO = "000150";
    c.Trade = '1';
    c.Commodity = "SR905";
    c.Direct = direct;
    c.CVol = vol;
    c.Profit = profit;
    return *engine.Tables().Closes.Store(key, c);
  }
};

TEST_F(ClosesTest, UpdatesByKeyAndWaitsForItsShowWhileHidden) {
  TCoverFind_Form w(engine, host);
  w.DoShow();
  TOrderRec& a = AddClose("09:00:01A", '1', 2, 10);
  // Nothing has made this window current yet, so the change is dropped. The close is not lost: it
  // is in the table, and the next DoShow reads the table again.
  w.OnCloseChanged(&a);
  EXPECT_EQ(w.dxTreeList().RowCount(), 0) << "not the current list";
  w.DoShow();
  EXPECT_EQ(w.dxTreeList().RowCount(), 1) << "its show reloads everything";

  host.current = &w;
  // Changed in the table's own record. The known key makes the window rewrite its row, whereas the
  // new key after it gets a row of its own at the top.
  a.Profit = 25.5;
  w.OnCloseChanged(&a);
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxProfit"), std::vector<std::string>{"25.50"});
  w.OnCloseChanged(&AddClose("09:00:02B", '3', 3, 0));
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxKey"), (std::vector<std::string>{"09:00:02B", "09:00:01A"}));

  w.StatisticsClick();
  ASSERT_EQ(host.informed.size(), 1u);
  // Direction '1' counts as a buy and '3' as a sell, so 2 and 3 make the total of 5. Neither close
  // has an offset, so the opened and closed volumes both stay 0.
  EXPECT_EQ(host.informed[0],
            "表格行数：2\r\n买入数量：2\r\n卖出数量：3\r\n开仓数量：0\r\n平仓数量：0\r\n合计数量：5");
}

TEST_F(ClosesTest, LongListsStayCurrentWhileHidden) {
  // With a limit of 1, the two rows loaded below are already above it. Neither window is made
  // current, so the updates that follow get through only because the lists are long.
  Global().Settings.MaxRefCount = 1;
  TCoverFind_Form closes(engine, host);
  TContractFind_Form fills(engine, host);
  fills.ShowTab(2);
  TOrderRec& a = AddClose("A", '1', 1, 0);
  AddClose("B", '1', 1, 0);
  for (const char* key : {"A", "B"}) engine.Tables().Fills.Store(key, *engine.Tables().Closes.Get(key));
  closes.DoShow();
  fills.DoShow();
  ASSERT_EQ(closes.dxTreeList().RowCount(), 2);
  ASSERT_EQ(fills.dxTreeList().RowCount(), 2);
  TOrderRec& c = AddClose("C", '3', 4, 0);
  TOrderRec& fc = *engine.Tables().Fills.Store("C", c);
  closes.OnCloseChanged(&c);
  fills.OnFillChanged(&fc);
  EXPECT_EQ(closes.dxTreeList().RowCount(), 3) << "above MaxRefCount a hidden list is updated";
  EXPECT_EQ(fills.dxTreeList().RowCount(), 3);
  engine.Tables().Closes.Remove(a.Key.view());
  // A null record asks for a reload instead of naming one changed row. Close A has just been
  // removed, so a reload would leave B and C; the count of 3 shows that none took place.
  closes.OnCloseChanged(nullptr);
  fills.OnFillChanged(nullptr);
  EXPECT_EQ(closes.dxTreeList().RowCount(), 3) << "but not reloaded";
  EXPECT_EQ(fills.dxTreeList().RowCount(), 3);
}

class WorkingOrdersTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    engine.AddContract("SR905", '1', "SR", 10, 1);
    // Has to come before the window is built, as the constructor decides from the version whether
    // the average price column is offered.
    Global().ProtocolVersion = "2.2";
    window = std::make_unique<TCancelFind_Form>(engine, host);
    host.current = window.get();
  }
  // Reloads first so that an order just added has a row, then focuses that row, because the double
  // click takes no argument and works on the focused one.
  void Click(const std::string& no) {
    window->RefreshData();
    Focus(window->dxTreeList(), RowOf(window->dxTreeList(), "dxOrderNo", no));
    window->dxTreeListDblClick();
  }
  std::unique_ptr<TCancelFind_Form> window;
};

TEST_F(WorkingOrdersTest, FinishedOrdersLeaveAndTheLastOneMayReturnToTheOrders) {
  struct Case {
    bool returnToOrder, twoColumns;
    int ordersShown;
  };
  for (const Case& c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
    Global().Config.ReturnToOrder = c.returnToOrder;
    Global().Config.TwoColumns = c.twoColumns;
    // Window and host are shared by the three rounds, so the counter and the orders are reset at
    // the start of each.
    host.ordersShown = 0;
    engine.Tables().Orders.Clear();
    TOrderRec& a = engine.AddOrder("000001", "2");
    TOrderRec& b = engine.AddOrder("000002", "3");   // filled: not listed
    TOrderRec& d = engine.AddOrder("000003", "10");
    window->RefreshData();
    EXPECT_EQ(window->dxTreeList().RowCount(), 2);
    EXPECT_EQ(RowOf(window->dxTreeList(), "dxOrderNo", "000002"), -1) << "a filled order is not listed";
    // Status "3" takes the order off the list, but 000003 is still there, so the return to the
    // orders must not happen yet. It is due only when the list runs empty.
    a.OrderStatus = "3";
    window->UpdateOrder(&a);
    EXPECT_EQ(ColumnTexts(window->dxTreeList(), "dxOrderNo"), std::vector<std::string>{"000003"});
    EXPECT_EQ(host.ordersShown, 0);
    // This order was never listed, so its update must neither add a row nor count as the last one
    // leaving. Only the next update, with status "5", empties the list, and then the orders are
    // shown once if returning is on and two columns are off.
    window->UpdateOrder(&b);
    d.OrderStatus = "5";
    window->UpdateOrder(&d);
    EXPECT_EQ(window->dxTreeList().RowCount(), 0);
    EXPECT_EQ(host.ordersShown, c.ordersShown) << "return " << c.returnToOrder << " two columns " << c.twoColumns;
  }
}

TEST_F(WorkingOrdersTest, RemainingVolumeHalvesTheFillsOfTwoLegOrders) {
  // With order type 2 the filled volume covers both legs and is halved: 4 - 2 / 2 = 3. The second
  // order keeps its own type and loses its fills in full: 4 - 3 = 1. An empty record gives 0.
  TOrderRec& o = engine.AddOrder("000001", "10", '1', '1', 4);
  o.CVol = 2;
  o.OrderType = 2;
  TOrderRec& s = engine.AddOrder("000002", "10", '1', '1', 4);
  s.CVol = 3;
  window->RefreshData();
  EXPECT_EQ(ColumnTexts(window->dxTreeList(), "dxLoseVol"), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(RemainingVolume(TOrderRec{}), 0);
}

TEST_F(WorkingOrdersTest, DoubleClickCancelsOrCopiesIntoTheTicket) {
  Global().Config.DoubleClickCancel = true;
  Global().Config.ConfirmCancel = true;
  engine.AddOrder("000001", "2");
  // The fake host answers the confirmation with no. The order stays as it was, so the same double
  // click can be tried again with yes and then sends one request.
  engine.host.answer = false;
  Click("000001");
  EXPECT_EQ(engine.host.Count(kReqCancel), 0) << "refused at the 撤单确认 question";
  engine.host.answer = true;
  Click("000001");
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
  EXPECT_EQ(host.ticket.contract, "");

  engine.AddOrder("000002", "8");
  Click("000002");
  EXPECT_EQ(engine.host.Count(kReqCancel), 1) << "a sent order is never cancelled by a double click";

  // A sell (direction '3') of 7 lots. Being locked turns the double click from a cancel into a
  // copy, although its status "2" is the one that was cancelled above.
  TOrderRec& locked = engine.AddOrder("000003", "2", '3', '2', 7);
  locked.Locked = 1;
  locked.TriggerCondition = '1';
  locked.TriggerMode = '2';
  // Two of these figures end up in the ticket: 3509, the bid, as the order price because the row
  // is a sell, and 3511 as the trigger price.
  engine.Quote("SR905", 3511, 3509, 3512);
  Click("000003");
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
  EXPECT_EQ(host.ticket.contract, "SR905") << "a locked row goes into the ticket";
  EXPECT_EQ(host.ticket.direct, '3');
  EXPECT_EQ(host.ticket.offset, '2');
  EXPECT_EQ(host.ticket.volume, "7");
  EXPECT_EQ(host.ticket.price, "3509") << "a sell takes the bid";
  EXPECT_TRUE(host.ticket.conditionOn);
  EXPECT_EQ(host.ticket.triggerPrice, "3511");
  EXPECT_EQ(host.ticket.focused, Global().Config.ActiveDownIndex);
  EXPECT_EQ(window->RowStateImage(RowOf(window->dxTreeList(), "dxOrderNo", "000003")), 1);
  EXPECT_EQ(window->RowStateImage(RowOf(window->dxTreeList(), "dxOrderNo", "000001")), 0);
  {
    plat::TreeList& g = window->dxTreeList();
    EXPECT_EQ(g.DrawInfo(RowOf(g, "dxOrderNo", "000003"), g.LeftmostShownColumn(), false).stateImage, 1)
        << "the grid draws the lock mark";
  }

  // The row outlives its order: nothing happens.
  window->RefreshData();
  // Taken out of both tables without telling the window, so the row is still there to be clicked.
  // The double click has to find the order again from the row and stop when there is none.
  engine.Tables().Orders.Remove("000001");
  engine.Tables().WorkingOrders.Remove("000001");
  Focus(window->dxTreeList(), RowOf(window->dxTreeList(), "dxOrderNo", "000001"));
  window->dxTreeListDblClick();
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
}

TEST_F(WorkingOrdersTest, AveragePriceColumnNeedsProtocol22) {
  // The window is built anew for each version because the choice is made in the constructor. A
  // column that is not offered is hidden and also carries the tag 1000.
  for (auto [version, offered] : {std::pair{"2.1", false}, {"2.2", true}}) {
    Global().ProtocolVersion = version;
    TCancelFind_Form w(engine, host);
    const int c = w.dxTreeList().ColumnByName("dxCPrice");
    EXPECT_EQ(w.dxTreeList().Column(c).tag != 1000, offered) << version;
    EXPECT_EQ(w.dxTreeList().Column(c).visible, offered) << version;
  }
}

TEST_F(WorkingOrdersTest, ActionsActOnlyWhileCurrent) {
  engine.AddOrder("000001", "2");
  window->RefreshData();
  Focus(window->dxTreeList(), 0);
  host.current = nullptr;
  window->Action(WorkingAction::Cancel);
  window->Action(WorkingAction::SysNoCancel);
  EXPECT_EQ(engine.host.Count(kReqCancel), 0);
  EXPECT_EQ(host.sysNoShown, 1) << "按系统号撤单 acts whatever list is current";
  // The row, the order and the call are the same as before; only the current list differs. The one
  // request now sent shows that the earlier zero came from that check.
  host.current = window.get();
  window->Action(WorkingAction::Cancel);
  EXPECT_EQ(engine.host.Count(kReqCancel), 1);
}

// A main window that makes the three windows of the double-list mode on first use.
struct DockingHost : FakeMainWindow {
  explicit DockingHost(FakeEngine& e) : engine(e) {}
  // Kinds 0 and 1 give the orders and the fills, and any other number the positions. With make
  // false it only looks up and may return null. A window made once is handed out again, so the
  // caller gets the same object each time and does not own it.
  TFatherForm* DoubleListWindow(int kind, bool make) override {
    auto it = made.find(kind);
    if (it != made.end()) return it->second.get();
    if (!make) return nullptr;
    const ListKind k = kind == 0 ? ListKind::Orders : kind == 1 ? ListKind::Fills : ListKind::Positions;
    return (made[kind] = MakeListWindow(k, engine, *this)).get();
  }
  // Only records the call. A null form means that nothing is docked any more, as the end of the
  // docking test expects.
  void DockBesideWorkingOrders(TFatherForm* form, int width) override {
    docked = form;
    dockedWidth = width;
  }
  int MainClientWidth() override { return 1000; }
  FakeEngine& engine;
  std::map<int, std::unique_ptr<TFatherForm>> made;
  TFatherForm* docked = nullptr;
  int dockedWidth = -1;
};

TEST_F(ListTest, DoubleListDocksTheChosenWindowAtTheStoredWidth) {
  // Declared before the lists that use it, so it is destroyed after them. It also owns the docked
  // windows, to which the working orders hold only a pointer.
  DockingHost dock(engine);
  {
    // Built and destroyed before the ini value is written, as the width is read in the
    // constructor: 1000 / 2 = 500 here, and 345 for the next one.
    TCancelFind_Form fresh(engine, dock);
    EXPECT_EQ(fresh.RightWidth, 500) << "half the client width without DbRightWidth";
  }
  plat::IniWriteInt(engine.ConfigFile(), "系统设置", "DbRightWidth", 345);
  TOrderRec sub;
  // The key is made of account, contract, direction, offset and price. A new fills window starts
  // on tab 1, the subtotals by price, so this one record is the row expected once it is docked.
  sub.Key = "000150^SR905^1^1^3500.00";
  sub.UserNO = "000150";
  sub.CVol = 2;
  engine.Tables().FillSumsByPrice.Store(sub.Key.view(), sub);
  TCancelFind_Form w(engine, dock);
  EXPECT_EQ(w.RightWidth, 345);
  Global().Config.TwoColumns = true;
  Global().Config.TwoColumnMode = 1;
  w.DoShow();
  EXPECT_EQ(w.DockedForm(), nullptr) << "only the current list docks";
  dock.current = &w;
  w.DoShow();
  auto* fills = dynamic_cast<TContractFind_Form*>(w.DockedForm());
  ASSERT_NE(fills, nullptr);
  EXPECT_EQ(dock.docked, fills) << "the form itself is handed over";
  EXPECT_EQ(dock.dockedWidth, 345);
  EXPECT_TRUE(w.SplitterVisible);
  EXPECT_TRUE(fills->Visible());
  EXPECT_FALSE(fills->FilterBar().Visible);
  EXPECT_EQ(fills->dxSumTreeList().RowCount(), 1) << "shown and reloaded";
  EXPECT_EQ(dock.made.count(0) + dock.made.count(2), 0u) << "the others are made on first use";

  // Changing the mode has to undo the first docking as well as make the second. A fills window
  // that still counted itself as docked would go on acting as if it stood beside the list.
  w.SetDoubleList(true, 2);
  EXPECT_FALSE(fills->Visible());
  EXPECT_FALSE(fills->DockedBesideWorkingOrders) << "hidden, it no longer stands beside the list";
  auto* positions = dynamic_cast<TAllHoldFind_Form*>(w.DockedForm());
  ASSERT_NE(positions, nullptr);
  EXPECT_TRUE(positions->DockedBesideWorkingOrders);

  // The splitter is at 600 and is 4 wide, so the right side keeps 1000 - 600 - 4 = 396. FormClose
  // writes that over the stored 345.
  w.SplitterMoved(600, 4);
  w.FormClose();
  EXPECT_EQ(plat::IniGetInt(engine.ConfigFile(), "系统设置", "DbRightWidth", 0), 396);

  w.SetDoubleList(false, 0);
  EXPECT_FALSE(w.SplitterVisible);
  EXPECT_FALSE(positions->Visible());
  EXPECT_EQ(dock.docked, nullptr);
}

TEST_F(ListTest, MainWindowMakesAllFourAndTheNotifierReachesThem) {
  const std::pair<ListKind, const char*> kinds[] = {{ListKind::WorkingOrders, "  所有挂单"},
                                                    {ListKind::Fills, "  成交查询"},
                                                    {ListKind::Closes, "  平仓查询"},
                                                    {ListKind::CombinationOrders, "  本地套利"}};
  for (auto [kind, caption] : kinds) {
    std::unique_ptr<TFatherForm> w = MakeListWindow(kind, engine, host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), caption);
  }
  TCancelFind_Form working(engine, host);
  host.current = &working;
  ListNotifier n;
  // Only the working orders are hooked up. The notifier must cope with its other windows being
  // null, and it reports no fills tab when there is no fills window.
  n.workingOrders = &working;
  n.ShowOrder(&engine.AddOrder("000001", "2"));
  EXPECT_EQ(working.dxTreeList().RowCount(), 1);
  EXPECT_EQ(n.FillsTab(), TradeViews::FillTab::None);
}

class CombinationTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    spread = std::make_unique<TAutoSpread>(autoHost, engine.style / "Spread.dat", engine.style / "SpreadParam.dat",
                                           engine.ConfigFile());
  }
  // The orders differ only in the filled part of their 2 lots, which decides how a cancel ends:
  // "5" with nothing filled, "255" with some.
  void Add(int filled) {
    SpreadRec r;
    r.Account = "000150";
    r.Contract1 = "a2601";
    r.Contract2 = "a2605";
    r.Direct = '1';
    r.Offset = '1';
    r.Vol = 2;
    r.Filled = filled;
    r.Kind = kSpreadLocal;
    spread->AddSpread(r);
  }
  // Expected order number, with serials counted from 1 in the order of adding: Id(3) is
  // "00000003.1a2b". The padding is fixed, so it fits serials 1 to 9 only.
  static std::string Id(int serial) { return "0000000" + std::to_string(serial) + ".1a2b"; }
  // Kept above the spread engine, which is built on it, so that it is destroyed after the engine.
  corvord::testing::FakeAutoHost autoHost;
  std::unique_ptr<TAutoSpread> spread;
};

TEST_F(CombinationTest, HidesCancelledButNotPartlyFilledAndCancelsOnlyWhatMayBe) {
  TGroupDownList_Form w(engine, host, spread.get());
  // Gives numbers 1, 2 and 3, of which only 2 is partly filled. The list shows the newest first.
  for (int filled : {0, 1, 0}) Add(filled);
  w.DoShow();
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxGroupNo"), (std::vector<std::string>{Id(3), Id(2), Id(1)}));
  host.current = &w;
  w.actHideCancelExecute();
  EXPECT_TRUE(w.HideCancel);

  Focus(w.dxTreeList(), RowOf(w.dxTreeList(), "dxGroupNo", Id(1)));
  w.actCancleExecute();
  EXPECT_EQ(spread->Find(Id(1))->Status, "5");
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxGroupNo"), (std::vector<std::string>{Id(3), Id(2)}))
      << "a cancelled order leaves at once";
  Focus(w.dxTreeList(), RowOf(w.dxTreeList(), "dxGroupNo", Id(2)));
  w.dxTreeListDblClick();
  EXPECT_EQ(spread->Find(Id(2))->Status, "255");
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderStatus"), (std::vector<std::string>{"2", "255"}))
      << "cancelled with a partial fill stays";

  // Find hands out a const pointer, hence the cast. The status is written straight into the
  // engine's record, so no change is reported to the window.
  const_cast<SpreadRec*>(spread->Find(Id(3)))->Status = "253";
  Focus(w.dxTreeList(), RowOf(w.dxTreeList(), "dxGroupNo", Id(3)));
  w.actCancleExecute();
  EXPECT_EQ(spread->Find(Id(3))->Status, "253") << "Ctrl+Del on a triggered order does nothing";

  host.current = nullptr;
  w.actAllCancleExecute();
  EXPECT_EQ(spread->Find(Id(3))->Status, "253");
  // Saves the hide setting and takes the window's callback off the engine. The engine is a fixture
  // member and outlives the window, so a callback left behind would call into a destroyed object.
  w.FormClose();
  EXPECT_EQ(plat::IniGetInt(engine.ConfigFile(), "Parpare", "HideCancel", 0), 1);
  EXPECT_FALSE(spread->OnRowChanged) << "the window leaves the spread engine";
}

TEST_F(CombinationTest, ChangesWaitWhileAnotherListIsCurrent) {
  TGroupDownList_Form w(engine, host, spread.get());
  w.DoShow();
  // The window was shown but never made current, so neither the new row nor its cancel reaches the
  // grid. RefreshData then reads both from the engine at once; the cancelled order is listed
  // because hiding is off.
  Add(0);
  spread->CancelSpread(Id(1));
  EXPECT_EQ(w.dxTreeList().RowCount(), 0);
  w.RefreshData();
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderStatus"), std::vector<std::string>{"5"});
  // A window without a spread engine is allowed: it shows an empty list.
  TGroupDownList_Form none(engine, host, nullptr);
  none.DoShow();
  EXPECT_EQ(none.dxTreeList().RowCount(), 0);
}

}  // namespace
}  // namespace corvord::list_test
