// The funds window over a fake engine: the personal and trader views, the totals row kept in
// step with every change, the whole-number rates, the account range and the windows by kind.
#include <gtest/gtest.h>

#include "orderclient/windows/funds_window.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/tests/list_fakes.h"

namespace corvord::list_test {
namespace {

// Runs TMoneyFind_Form over funds records kept in the fake engine's table. Funds stores a record,
// Open logs in as a user type and shows the window, and FundsChanged then plays the part of a push
// for one stored record. Type '8' gets a single row, while type '2' gets a totals row at index 0
// with the accounts below it. The window takes changes at once only while it is host.current;
// otherwise they show at the next DoShow.
class FundsTest : public ListTest {
 protected:
  TMoney& Funds(const std::string& account, double tin, double fee, double liquidate, double risk) {
    TMoney m;
    m.Key = m.UserNO = account;
    m.Tin = tin;
    m.Fee = fee;
    m.LiquidateProfit = liquidate;
    m.FloatProfit = 10;
    m.RiskRate = risk;
    // Hands back the stored record, not the local one, so its address can be passed to
    // FundsChanged. FloatProfit is 10 for each account, which the profit totals below count on.
    return *engine.Tables().Funds.Store(account, m);
  }
  std::unique_ptr<TMoneyFind_Form> Open(char userType) {
    engine.userType = userType;
    auto f = std::make_unique<TMoneyFind_Form>(engine, host);
    // Set before DoShow, since a window that is not the current one puts its changes off.
    host.current = f.get();
    f->DoShow();
    return f;
  }
  static std::string Cell(plat::TreeList& g, int row, const char* column) {
    return g.Cell(row, g.ColumnByName(column));
  }
};

TEST_F(FundsTest, PersonalLoginShowsItsRowAndNoTotals) {
  Funds("80001", 1000, 5, 200, 0.4567);
  auto f = Open('8');
  plat::TreeList& g = f->dxTreeList();
  EXPECT_FALSE(f->FilterBar().Visible);
  ASSERT_EQ(g.RowCount(), 1);
  EXPECT_EQ(Cell(g, 0, "dxUserNo"), "80001");
  // Rates are shown as whole percents: 0.4567 becomes 46. The payoff is 200 - 5 = 195, and 195 /
  // 200 = 97.5 % is shown as 98. The last total is the closing profit 200 plus the floating 10.
  EXPECT_EQ(Cell(g, 0, "dxRiskRate"), "46");
  EXPECT_EQ(Cell(g, 0, "dxTIn"), "1000.00");
  EXPECT_EQ(Cell(g, 0, "dxYBalance"), "0.00") << "zero is written too";
  EXPECT_EQ(Cell(g, 0, "dxPayoff"), "195.00");
  EXPECT_EQ(Cell(g, 0, "dxPayoffRate"), "98");
  EXPECT_EQ(Cell(g, 0, "dxTotalProfitTBT"), "210.00");
}

TEST_F(FundsTest, TraderLoginShowsTotalsInBlueAboveTheAccounts) {
  Funds("000150", 100, 1, 0, 0.2);
  Funds("000200", 300, 2, 50, 0.3);
  auto f = Open('2');
  plat::TreeList& g = f->dxTreeList();
  EXPECT_TRUE(f->FilterBar().Visible);
  EXPECT_FALSE(f->FilterBar().QueryButtonVisible) << "the funds bar only reloads";
  EXPECT_FALSE(f->FilterBar().StatButtonVisible);
  EXPECT_TRUE(f->FilterBar().RefreshButtonVisible);
  // The accounts in the order of 逐笔平盈, the initial sort column: no closing profit first.
  EXPECT_EQ(ColumnTexts(g, "dxUserNo"), (std::vector<std::string>{"资金合计", "000150", "000200"}));
  EXPECT_EQ(Cell(g, 0, "dxTIn"), "400.00");
  EXPECT_EQ(Cell(g, 0, "dxFee"), "3.00");
  EXPECT_EQ(Cell(g, 0, "dxRiskRate"), "") << "a sum of rates is no rate";
  EXPECT_EQ(Cell(g, 1, "dxPayoffRate"), "") << "no closing profit, no rate";
  plat::TreeListCellDraw d;
  d.row = 0;
  d.column = g.ColumnByName("dxFee");
  g.onCustomDrawCell(d);
  // The colour value keeps blue in its high byte, so 0xFF0000 is blue here and not red.
  EXPECT_EQ(d.text, 0xFF0000u);
  d = {};
  d.row = 1;
  g.onCustomDrawCell(d);
  EXPECT_EQ(d.text, 0u);
  d.row = 0;
  d.selected = true;
  g.onCustomDrawCell(d);
  EXPECT_EQ(d.text, 0u) << "a selected totals row keeps the selection's colours";
}

TEST_F(FundsTest, PushUpdatesItsRowAndTheTotals) {
  Funds("000150", 100, 1, 0, 0.2);
  Funds("000200", 300, 2, 50, 0.3);
  auto f = Open('2');
  plat::TreeList& g = f->dxTreeList();
  TMoney& changed = Funds("000150", 600, 1, 0, 0.25);
  f->FundsChanged(&changed);
  EXPECT_EQ(ColumnTexts(g, "dxUserNo"), (std::vector<std::string>{"资金合计", "000150", "000200"}));
  EXPECT_EQ(Cell(g, 1, "dxTIn"), "600.00");
  EXPECT_EQ(Cell(g, 1, "dxRiskRate"), "25");
  // 600 + 300: the account's old 100 has to leave the sum when the new figure comes in. The new
  // account then adds 1, giving 901.
  EXPECT_EQ(Cell(g, 0, "dxTIn"), "900.00") << "the totals follow at once";
  TMoney& fresh = Funds("000300", 1, 0, 0, 0);
  f->FundsChanged(&fresh);
  // 000300 has no closing profit either, so it ties with 000150 in the sort column and is placed
  // above it, still under the totals.
  EXPECT_EQ(ColumnTexts(g, "dxUserNo"), (std::vector<std::string>{"资金合计", "000300", "000150", "000200"}));
  EXPECT_EQ(Cell(g, 0, "dxTIn"), "901.00");
}

TEST_F(FundsTest, AccountOutsideTheRangeAddsNoRow) {
  Funds("000150", 100, 1, 0, 0.2);
  auto f = Open('2');
  // The lower bound is set after the window has loaded, so it is the push itself that must be
  // checked: 000050 lies below 000100 and gets neither a row nor a share in the totals.
  f->Filter.StartUserNo = "000100";
  TMoney& outside = Funds("000050", 7, 0, 0, 0);
  f->FundsChanged(&outside);
  EXPECT_EQ(ColumnTexts(f->dxTreeList(), "dxUserNo"), (std::vector<std::string>{"资金合计", "000150"}));
  EXPECT_EQ(Cell(f->dxTreeList(), 0, "dxTIn"), "100.00");
  // A push without a record must leave the rows as they are.
  f->FundsChanged(nullptr);
  EXPECT_EQ(ColumnTexts(f->dxTreeList(), "dxUserNo"), (std::vector<std::string>{"资金合计", "000150"}));
}

TEST_F(FundsTest, ChangesWaitWhileAnotherListIsCurrent) {
  Funds("000150", 100, 1, 0, 0.2);
  auto f = Open('2');
  host.current = nullptr;
  TMoney& changed = Funds("000150", 500, 1, 0, 0.2);
  f->FundsChanged(&changed);
  // The table already holds 500, but the grid keeps the old figure until the window is current
  // again and DoShow reloads it.
  EXPECT_EQ(Cell(f->dxTreeList(), 1, "dxTIn"), "100.00");
  host.current = f.get();
  f->DoShow();
  EXPECT_EQ(Cell(f->dxTreeList(), 1, "dxTIn"), "500.00");
}

TEST_F(FundsTest, MainWindowOpensTheNewListKinds) {
  struct Case {
    ListKind kind;
    const char* caption;
  } cases[] = {{ListKind::Funds, "  资金查询"}, {ListKind::Messages, "  消息查询"}, {ListKind::ReturnMessages, "系统提示"}};
  for (const Case& c : cases) {
    auto w = MakeListWindow(c.kind, engine, host);
    ASSERT_TRUE(w);
    // The caption is compared whole, and the two query windows carry two leading blanks that the
    // prompt window lacks.
    EXPECT_EQ(w->Caption(), c.caption);
    EXPECT_EQ(w->Grids().size(), 1u);
  }
}

}  // namespace
}  // namespace corvord::list_test
