/*
 * Checks the review of pending orders, stop items and condition orders at login: the rows built
 * from the trade tables, the deletion of one or all items, and the page that shows them. Each row
 * carries a number that names its item, and DeleteReviewItem uses that number to find the item,
 * remove it and save the file it belongs to. The tests fill the tables directly, then compare the
 * rows, the log and the files in the account directory. The last test reads pixels from the page
 * and therefore needs an active window.
 */
#include "analysis/trading/login_review.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>

#include <tuple>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/helpers/engines_fixture.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Plays both the review host and the condition order host, returning itself as the latter. It
// records the instruments the page selects and passes message boxes on to the platform.
class FakeReviewHost : public LoginReviewHost, public ConditionOrderHost {
 public:
  FakeReviewHost(std::string dir, TradeLibrary& lib) : account(std::move(dir)), library(lib) {}
  TradeLibrary& Library() override { return library; }
  plat::HWND BoxOwner() const override { return 0; }
  void RefreshOrderList() override { ++orderListRebuilds; }
  void LogPendingSettings() override {}
  // The review runs here without a stop settings log, so callers get null.
  StopSettingsLog* StopLog() override { return nullptr; }
  std::string ReviewAccountDir() const override { return account; }
  ConditionOrderHost& ConditionHost() override { return *this; }
  void SyncInstrument(const STKPTR& stock) override { synced.push_back(stock); }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return plat::MessageBox(0, text, caption, flags);
  }
  bool AutoOrdersEnabled() const override { return false; }
  void LogConditionSettings() override {}
  void ConditionOrdersFired() override {}
  void ConditionInstrumentsChanged() override {}

  std::string account;
  int orderListRebuilds = 0;
  std::vector<STKPTR> synced;
  TradeLibrary& library;
};

class LoginReviewTest : public testing::EnginesFixture {
 protected:
  void SetUp() override {
    EnginesFixture::SetUp();
    // Contracts must be loaded before any item is added: AddPending dereferences the contract it
    // looks up, and the other helpers take their instrument from the same table.
    LoadContracts();
    // Set only after the base SetUp, so that the host saves into the same directory the tests read
    // from.
    host.account = account;
  }
  void TearDown() override {
    FreeStopStores(tables.positions);
    EnginesFixture::TearDown();
  }
  void AddPending(double price) {
    // The number follows the count of orders, so the first is 10000001 and the second 10000002.
    // The flags make it a sell that closes 3 lots.
    CZentrikOrderField o = MakePendingOrder(*tradeLibrary.FindContract("CF1601"), '1', '1', '1', price, 3,
                                            10000001 + unsigned(tables.orders.GetCount()), plat::LocalNow());
    ASSERT_GE(tables.orders.Add(o), 0);
  }
  // Adds an order to buy and open 2 lots of SR1601 once the last price reaches the trigger. A
  // nonzero adjust shows up in the row's text as a shift in ticks.
  void AddCondition(double trigger, int adjust = 0) {
    ConditionOrder o{};
    std::strcpy(o.ContractCode, "SR1601");
    o.Direction = '0';
    o.OffsetFlag = '0';
    o.HedgeFlag = '1';
    o.TickCount = 1;
    o.PriceMode = 1;
    o.Adjust = adjust;
    o.Volume = 2;
    o.TriggerPrice = trigger;
    o.stock = Stock("SR1601");
    ASSERT_GE(tables.conditionOrders.Add(o), 0);
  }
  InvestorPosition_Lite& AddPosition() {
    InvestorPosition_Lite p{};
    std::strcpy(p.ContractCode, "TA1601");
    p.PosiDirection = '2';
    p.HedgeFlag = '1';
    p.Volume = 5;
    p.stock = Stock("TA1601");
    return tables.positions.GetData()[tables.positions.Add(p)];
  }
  // The numbers encode kind and place: 100000000 starts the pending orders, 200000000 the stop
  // items and 300000000 the condition orders, while 0 marks a blank row. The second condition
  // order is 300010000, and the second stop item of the first position is 200000001.
  std::vector<std::int64_t> Data() const {
    std::vector<std::int64_t> d;
    for (const ReviewRow& r : ReviewRows(tradeLibrary.Markets(), tables)) d.push_back(r.data);
    return d;
  }
  // Formats a price with the instrument's own number of decimals, so the expected texts do not fix
  // that number themselves.
  std::string Decimals(const char* code, double v) const {
    return TradeFormat("%.*f", InstrumentDecimals(tradeLibrary.Markets(), Stock(code)), v);
  }

  FakeReviewHost host{"", tradeLibrary};
};

TEST_F(LoginReviewTest, RowsListPendingStopAndConditionItemsWithBlankRowsOnlyAfterStops) {
  EXPECT_FALSE(HasAutomaticItems(tables));
  AddPending(3000);
  AddCondition(5000);
  AddCondition(5100, 2);
  EXPECT_TRUE(HasAutomaticItems(tables));
  // No stop items: no blank row between the pending and the condition orders; newest first.
  EXPECT_EQ(Data(), (std::vector<std::int64_t>{100000000, 300010000, 300000000}));
  const std::vector<ReviewRow> rows = ReviewRows(tradeLibrary.Markets(), tables);
  EXPECT_EQ(rows[0].caption, "预埋");
  EXPECT_EQ(rows[0].contract, "CF1601");
  EXPECT_EQ(rows[0].volume, "3");
  EXPECT_EQ(rows[0].trigger, "开盘后, 以价格 3000.00 卖平仓");
  EXPECT_EQ(rows[0].action, "-");
  EXPECT_EQ(rows[1].caption, "价格触发");
  // Added last and therefore listed first among the condition orders. Its adjust of 2 puts 调整2价位
  // into the text; the older order with 0 leaves that part out.
  EXPECT_EQ(rows[1].trigger, "当 最新价>=" + Decimals("SR1601", 5100) + " 时以 卖一价 调整2价位 买开仓");
  EXPECT_EQ(rows[2].trigger, "当 最新价>=" + Decimals("SR1601", 5000) + " 时以 卖一价 买开仓");

  // A stop item of a position: blank rows before it and after it.
  InvestorPosition_Lite& p = AddPosition();
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 2, 4990, 0, 5010, 0, 0));
  EXPECT_TRUE(HasAutomaticItems(tables));
  EXPECT_EQ(Data(), (std::vector<std::int64_t>{100000000, 0, 200000000, 0, 300010000, 300000000}));
  EXPECT_EQ(ReviewRows(tradeLibrary.Markets(), tables)[2].caption, "止损止盈");
}

TEST_F(LoginReviewTest, StopTriggerFieldsArePaddedInStoredBytes) {
  StopItem trailingOnly{};
  trailingOnly.trailing = 5;
  // Each value fills a field of 10 characters: "---" takes 7 blanks and "5.00" takes 6. A value of
  // 0 shows as "---".
  const std::string text = StopTriggerText(trailingOnly);
  EXPECT_EQ(text, "止损: ---" + std::string(7, ' ') + "浮动止损: 5.00" + std::string(6, ' ') + "止盈: ---" +
                      std::string(7, ' '));
  StopItem wide{};
  wide.stopLoss = 123456789.5;   // longer than its field: kept whole
  // The first 20 bytes are 8 for the label with its colon and blank, as each Chinese character
  // takes 3 bytes in UTF-8, and 12 for the number.
  EXPECT_EQ(StopTriggerText(wide).substr(0, 20), "止损: 123456789.50");
}

TEST_F(LoginReviewTest, DeletingOneItemSavesItsFile) {
  AddPending(3000);
  AddCondition(5000);
  InvestorPosition_Lite& p = AddPosition();
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 2, 4990, 0, 0, 0, 0));
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 1, 0, 0, 5010, 0, 0));

  EXPECT_FALSE(DeleteReviewItem(tables, 0, host));   // a blank row
  // Names the second item of the first position. One item remains, so the file is its 8-byte magic
  // plus 56 bytes for that item.
  EXPECT_TRUE(DeleteReviewItem(tables, 200000001, host));
  EXPECT_EQ(CountStopItems(tables.positions.GetData()[0]), 1);
  EXPECT_EQ(plat::ReadFileBytes(StopStoreFile(account, tables.positions.GetData()[0]))->size(), 8u + 56u);

  EXPECT_TRUE(DeleteReviewItem(tables, 300000000, host));
  EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  EXPECT_TRUE(Logged("登录时删除条件单。", 's'));
  // Only the 6-byte magic remains; the file is kept, not removed, when its last order goes.
  EXPECT_EQ(plat::ReadFileBytes(account + "DEALLIST.SET")->size(), 6u);

  EXPECT_TRUE(DeleteReviewItem(tables, 100000000, host));
  EXPECT_FALSE(HasPendingOrders(tables.orders));
  EXPECT_TRUE(Logged("预埋单 10000001 已被删除。"));
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat")->size(), 6u);
  // The same number no longer finds a pending order, so a repeated deletion reports false.
  EXPECT_FALSE(DeleteReviewItem(tables, 100000000, host));   // gone already
}

TEST_F(LoginReviewTest, DeleteAllLeavesEveryFileHoldingOnlyItsMagic) {
  AddPending(3000);
  AddPending(3010);
  AddCondition(5000);
  InvestorPosition_Lite& p = AddPosition();
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 2, 4990, 0, 5010, 0, 0));
  TLoginReviewPage page(nullptr, tables, host);
  page.FillReviewList();
  // Two pending orders, a blank row, one stop item, a blank row and one condition order make 6
  // rows.
  EXPECT_EQ(page.RowCount(), 6);
  page.DeleteAll();
  EXPECT_EQ(page.RowCount(), 0);
  EXPECT_FALSE(HasAutomaticItems(tables));
  EXPECT_EQ(*plat::ReadFileBytes(account + "Pending.dat"), "ZKPO01");
  EXPECT_EQ(*plat::ReadFileBytes(account + "DEALLIST.SET"), "ZKDL14");
  // The position itself survives, since deleting everything removes only its stop items; that is
  // why its record can still give the file name.
  EXPECT_EQ(plat::ReadFileBytes(StopStoreFile(account, tables.positions.GetData()[0]))->size(), 8u);
  EXPECT_TRUE(Logged("所有预埋单、止损止盈、条件单已被删除。", 's'));
}

TEST_F(LoginReviewTest, PageDeletesByRowAndFollowsTheSelectedInstrument) {
  AddPending(3000);
  AddCondition(5000);
  TLoginReviewPage page(nullptr, tables, host);
  page.FillReviewList();
  ASSERT_EQ(page.RowCount(), 2);
  // Row 1 is the condition order, so the host is asked to switch to SR1601 and not to the pending
  // order's CF1601.
  page.RowSelected(1);
  ASSERT_EQ(host.synced.size(), 1u);
  EXPECT_EQ(host.synced[0], Stock("SR1601"));
  page.DeleteRow(0);
  EXPECT_EQ(page.RowCount(), 1);
  // The list is filled again after the deletion and the condition order moves up to row 0, so the
  // next call deletes it by the same index.
  EXPECT_EQ(page.Rows()[0].data, 300000000);
  page.DeleteRow(0);
  EXPECT_EQ(page.RowCount(), 0);
  page.DeleteRow(0);   // nothing left: nothing happens
}

// The review list: the selected row in the highlight colours while the list has the focus, in
// the button face otherwise; other rows alternate white and light grey; the 删除 link is blue
// except in a selected row of the focused list.
TEST_F(LoginReviewTest, SelectionTakesTheHighlightOnlyWhileTheListHasTheFocus) {
  AddPending(3000);
  AddCondition(5000);
  TLoginReviewPage page(nullptr, tables, host);
  page.resize(600, 200);
  page.FillReviewList();
  page.show();
  page.activateWindow();
  // A widget gets the keyboard focus only in an active window, and activation comes through the
  // event loop, so the test waits for it.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return page.isActiveWindow(); }, 10000));
  QTreeWidget* tree = page.XPListView5->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  tree->setCurrentItem(tree->topLevelItem(0));
  const QRect first = tree->visualItemRect(tree->topLevelItem(0)), second = tree->visualItemRect(tree->topLevelItem(1));
  // A spot of the 数量 cell no text reaches, and the 操作 cell of the first row.
  const int spotX = tree->header()->sectionPosition(2) + 2;
  const QRect action(tree->header()->sectionPosition(4), first.top(), tree->header()->sectionSize(4), first.height());
  // Moves the focus to the list or to a button on the same page, waits until it has arrived, then
  // grabs the list. It returns the background colour of each row at the spot and the number of
  // pure blue pixels in the first row's 操作 cell. Grabbing before the focus change is processed
  // could show the old colours.
  auto look = [&](bool listFocused) {
    if (listFocused) tree->setFocus(Qt::OtherFocusReason);
    else page.XPButton50->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return tree->hasFocus() == listFocused; }, 10000));
    const QImage img = tree->viewport()->grab().toImage();
    int blue = 0;
    for (int x = action.left(); x <= action.right(); ++x)
      for (int y = action.top(); y <= action.bottom(); ++y) blue += plat::testing::PixelOf(img, x, y) == plat::RGB(0, 0, 255);
    return std::tuple{plat::testing::PixelOf(img, spotX, first.top() + 1), plat::testing::PixelOf(img, spotX, second.top() + 1), blue};
  };
  const auto [focusedRow, focusedOther, focusedBlue] = look(true);
  EXPECT_EQ(focusedRow, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
  // The second row is not selected, so it keeps its light grey whether or not the list has the
  // focus.
  EXPECT_EQ(focusedOther, plat::RGB(245, 245, 245));
  EXPECT_EQ(focusedBlue, 0) << "the link takes the highlight text";
  const auto [row, other, blue] = look(false);
  EXPECT_EQ(row, plat::GetSysColor(plat::COLOR_BTNFACE));
  EXPECT_EQ(other, plat::RGB(245, 245, 245));
  EXPECT_GT(blue, 0);
}

}  // namespace
}  // namespace zenterm
