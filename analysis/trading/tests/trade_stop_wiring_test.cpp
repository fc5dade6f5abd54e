// The panel runs the stop engine and the condition check on every quote, sends the closing
// orders through the script runner, dumps its stop settings and follows the position list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_order_dialog.h"
#include "analysis/trading/tests/panel_host_fake.h"
#include "analysis/trading/tests/stop_fixture.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_panel.h"
#include "platform/modal_form.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

using testing::Position;


// RecordOrder is a plain function in the library's table and cannot capture the fixture, so it
// finds the running test's list through this pointer. SetUp sets it and TearDown clears it; it
// must not be null when an order is sent.
std::vector<std::string>* g_orders = nullptr;

// Takes the place of the library's order call: it notes the order as one line of text, reports
// success with 0 and hands back an order number.
int RecordOrder(const char* contract, const char*, double price, int volume, int direction, int offset, int, char* orderNo,
                int orderNoSize, char*, int) {
  char line[96];
  // code, price, lots, direction (1 buy, 0 sell), offset
  std::snprintf(line, sizeof line, "%s %.1f %d %d %d", contract, price, volume, direction, offset);
  g_orders->push_back(line);
  // The size is read after the push, so the first order gets number "1".
  std::snprintf(orderNo, std::size_t(orderNoSize), "%zu", g_orders->size());
  return 0;
}

class StopWiringTest : public testing::StopFixture {
 protected:
  // The order of steps matters: the base fixture and the login come first, the recording function
  // and the contract list are in place before the panel is built, and StopTrigger is in the file
  // before LoadStopWiring reads it.
  void SetUp() override {
    StopFixture::SetUp();
    LogIn();
    g_orders = &orders;
    tradeLibrary.Table().OrderInsert = RecordOrder;
    ASSERT_TRUE(plat::IniWriteInt(account + "Consign.ini", "Script", "StopTrigger", 1));
    tradeLibrary.Contracts().AddContract(account, Contract("CF1601", 0.5));
    ASSERT_EQ(tradeLibrary.Contracts().FinishList(account), "");
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    panel->Stops().LoadStopWiring(account + "Consign.ini");
  }
  void TearDown() override {
    // The stores hang on rows of the panel's own session tables, so they are freed while the panel
    // still exists.
    FreeStopStores(panel->SessionTables().positions);
    panel.reset();
    tradeLibrary.Contracts().Release();
    g_orders = nullptr;
    StopFixture::TearDown();
  }
  // Returns the row inside the list, not the local copy, so a stop item added through the
  // reference lands in the panel's table. The stock key is set to cf, the instrument that Quote()
  // reports.
  InvestorPosition_Lite& AddCF(char direction, std::int32_t volume, std::uint8_t dateKind = 0) {
    InvestorPosition_Lite p = Position("CF1601", direction, volume, dateKind);
    p.stock = cf;
    EArray<InvestorPosition_Lite>& list = panel->SessionTables().positions;
    return list.GetData()[list.Add(p)];
  }
  // A trade quote stored and shifted as the quote handler does, then handed to the panel.
  void Quote(double last) {
    TMarketData* market = Markets().GetMarket(3);
    RealQuote& q = market->quotes[0];
    QuoteHistory& h = market->history[0];
    // The first quote finds last at 0 and leaves the history alone, so no zero price enters it.
    if (q.last != 0) {
      // Moves from the oldest slot down, so each price is copied before it is overwritten. After
      // Quote(96) and Quote(94.5), slot 0 holds 9600 and last holds 9450.
      for (int i = 4; i > 0; --i) h.lastPrices[i] = h.lastPrices[i - 1];
      h.lastPrices[0] = q.last;
    }
    // Prices are kept as whole hundredths; rounding, not cutting off, keeps a price that has no
    // exact binary form from ending up one too low. The bid and ask lie 50 hundredths, or 0.5, to
    // either side.
    q.last = std::uint32_t(std::lround(last * 100));
    q.bids[0].price = q.last - 50;
    q.asks[0].price = q.last + 50;
    panel->StopOrderEngine(cf, q);
  }
  std::vector<std::string> LogLines(char kind) const { return StopFixture::LogLines(kind); }

  STKPTR cf{3, 0, 0};
  testing::FakePanelHost host;
  plat::testing::MessageBoxRecorder boxes;
  std::unique_ptr<TTradePanel> panel;
  std::vector<std::string> orders;
};

TEST_F(StopWiringTest, StopLossFiresOnlyWithAutomaticOrdersOnAndItsOrderIsSent) {
  InvestorPosition_Lite& p = AddCF('2', 1);
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, p, 1, 95, 0, 0, 0, 0));
  panel->SetState(kStateTrading);
  // The list view has to be filled first, as the test reads the stop mark in column 8 and the
  // floating profit in column 6 from its row.
  panel->ListsPart().Views().ShowPositions(panel->SessionTables().positions, panel->TradeSystemNumber());
  TXPListView& list = panel->ListsPart().Views().XPListView3();
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.Item(0)->SubItem(8), "√");

  Quote(96);
  // 94.5 is below the stop at 95, so only the missing confirmation holds the order back.
  Quote(94.5);
  EXPECT_TRUE(orders.empty()) << "not before the review turned automatic orders on";
  EXPECT_EQ(panel->SessionTables().scripts.GetCount(), 0);

  panel->ConfirmLoginReview();
  // Back above the stop first, so that the order can be tied to the next quote and not to this
  // one.
  Quote(96);
  EXPECT_TRUE(orders.empty());
  Quote(94.5);
  ASSERT_EQ(orders.size(), 1u);
  // A last price of 94.5 puts the bid at 94.0. The rest reads 1 lot, 0 for sell and offset 1.
  EXPECT_EQ(orders[0], "CF1601 94.0 1 0 1") << "one lot sold to close at the bid";
  EXPECT_EQ(panel->State(), kStateScripts) << "the script page shows the closing order";
  EXPECT_EQ(CountStopItems(panel->SessionTables().positions.GetAt(0)), 0);
  EXPECT_EQ(list.Item(0)->SubItem(8), "") << "the mark goes with the last item";
  EXPECT_NE(list.Item(0)->SubItem(6), "") << "the floating profit follows the quote";
}

TEST_F(StopWiringTest, ConditionOrdersOfTheQuotedInstrumentFireFromTheQuote) {
  ConditionOrder o{};
  // Seven characters are the six of the code and its terminating zero.
  std::strncpy(o.ContractCode, "CF1601", 7);
  o.Direction = '0';
  o.OffsetFlag = '0';
  o.HedgeFlag = '1';
  o.TickCount = 1;
  o.Compare = 0;   // >=
  o.PriceMode = 1;
  o.Volume = 2;
  o.TimeOut = 10;
  o.TriggerPrice = 100;
  // Ties the order to the instrument that Quote() reports.
  o.stock = cf;
  panel->SessionTables().conditionOrders.Add(o);
  panel->SetState(kStateTrading);
  panel->ConfirmLoginReview();
  // 99.5 stays under the trigger of 100, while exactly 100 meets >=. The fired order leaves the
  // list, so a further quote cannot fire it again.
  Quote(99.5);
  EXPECT_EQ(panel->SessionTables().conditionOrders.GetCount(), 1);
  Quote(100);
  EXPECT_EQ(panel->SessionTables().conditionOrders.GetCount(), 0);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].substr(0, 7), "CF1601 ");
}

// Fills arrive while the modal stop dialog shows: a partial close trims the items and the dialog's
// list follows; the close of the last lot removes the record, and the dialog goes with it.
TEST_F(StopWiringTest, FillsWhileTheStopDialogShowsRefreshItAndTheLastCloseClosesIt) {
  // Two lots with two items of one lot each, so each fill of one lot leaves one item too many.
  InvestorPosition_Lite& p = AddCF('2', 2);
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, p, 1, 95, 0, 0, 0, 0));
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, p, 1, 94, 0, 0, 0, 0));
  panel->SetState(kStateTrading);
  panel->ListsPart().Views().ShowPositions(panel->SessionTables().positions, panel->TradeSystemNumber());
  auto sellToClose = [this](const char* tradeNo) {
    CZentrikTradeField f{};
    std::strcpy(f.ContractCode, "CF1601");
    std::strcpy(f.TradeNo, tradeNo);
    std::strcpy(f.OrderNo, tradeNo);
    std::strcpy(f.TradeTime, "10:00:00");
    f.Direction = '1';
    f.OffsetFlag = '1';
    f.HedgeFlag = '1';
    f.TradePrice = 96;
    f.TradeVolume = 1;
    panel->ListsPart().OnNewFill(&f, true);
  };
  // The -1 cannot come from a real row count, so the test fails if the responder never meets the
  // dialog.
  int rowsShown = -1, rowsAfterFirst = -1;
  bool closedByTheFill = false;
  // The responder is called while the dialog is open, which lets the fills arrive at that moment.
  // Forms of another type are just cancelled.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto* dialog = dynamic_cast<TSetStopOrderDlg*>(&form);
    if (!dialog) return int(plat::mrCancel);
    rowsShown = dialog->XPListView1->ItemCount();
    sellToClose("T1");
    rowsAfterFirst = dialog->XPListView1->ItemCount();
    sellToClose("T2");
    // Lets a close that was posted as a message take effect before the visibility is read.
    plat::ProcessMessages();
    closedByTheFill = !form.isVisible();
    return int(plat::mrCancel);
  });
  panel->ListsPart().OpenStopDialogFor({0});
  // The responder is global and refers to this test's locals, so the previous one is put back
  // before they go out of scope.
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(rowsShown, 2);
  EXPECT_EQ(rowsAfterFirst, 1) << "the item beyond the one lot left is trimmed, and the list shows it";
  EXPECT_TRUE(closedByTheFill) << "the record the dialog edited is gone";
  EXPECT_EQ(panel->SessionTables().positions.GetCount(), 0);
}

TEST_F(StopWiringTest, NothingRunsWithoutASession) {
  InvestorPosition_Lite& p = AddCF('2', 1);
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, p, 1, 95, 0, 0, 0, 0));
  // Automatic orders are confirmed here, so the ended session alone must keep the stop from
  // firing. Both quotes at 90 are well below 95, and the item has to survive them.
  panel->ConfirmLoginReview();
  panel->EndTrading();
  Quote(90);
  Quote(90);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(CountStopItems(panel->SessionTables().positions.GetAt(0)), 1);
}

TEST_F(StopWiringTest, SettingsDumpNamesEachSharedListOnce) {
  // Two parts of one long position share a store, so the two items added through row 0 are printed
  // once each and not again for row 1.
  AddCF('2', 2, 2);
  AddCF('2', 3, 1);
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, panel->SessionTables().positions.GetData()[0], 2, 95.5, 1, 101, 97, 20120305));
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, panel->SessionTables().positions.GetData()[0], 1, 0, 0, 110, 0, 0));
  InvestorPosition_Lite shortOne = Position("SR1601", '3', 1, 0, '3');
  panel->SessionTables().positions.Add(shortOne);
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, panel->SessionTables().positions.GetData()[2], 1, 5100, 0, 0, 0, 0));
  panel->Stops().LogStopOrders();
  const std::vector<std::string> lines = LogLines('s');
  // Guards the step back of four lines below; only the tail is compared, so whatever was logged
  // earlier does not matter.
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "当前止损止盈设置:",
                      "CF1601买投 2手，止损:95.50、浮动止损:1.00、止盈:101.00、参考价:97.00，有效期：当日。",
                      "CF1601买投 1手，止损:0.00、浮动止损:0.00、止盈:110.00、参考价:0.00，有效期：永久。",
                      "SR1601卖保 1手，止损:5100.00、浮动止损:0.00、止盈:0.00、参考价:0.00，有效期：永久。",
                  }));
}

TEST_F(StopWiringTest, PositionListCompleteReadsTheStoredItemsAndRebuildLetsThemGo) {
  InvestorPosition_Lite& p = AddCF('2', 1);
  ASSERT_TRUE(AddStopItem(Markets(), panel->SessionTables().positions, p, 1, 95, 0, 0, 0, 0));
  // The items must be on disk before the rebuild, because that drops the stores from memory and
  // leaves the row's pointer null. The list-complete call then finds the item by reading it back.
  ASSERT_EQ(SaveStopStore(panel->SessionTables().positions, nullptr, account, nullptr), 0);
  panel->Stops().BeforePositionListRebuild();
  EXPECT_EQ(panel->SessionTables().positions.GetAt(0).stops, nullptr);
  EXPECT_FALSE(panel->Stops().OnPositionListComplete());
  EXPECT_EQ(CountStopItems(panel->SessionTables().positions.GetAt(0)), 1);
  EXPECT_EQ(LogLines('s').back().rfind("CF1601买投 1手，止损:95.00", 0), 0u) << "loading logs the settings";
}

TEST_F(StopWiringTest, TheListsStopDialogNotesItsChangesInThePanelsAccountLog) {
  AddCF('2', 2);
  // Puts the market at 100 before the dialog opens, so the stop of 95 entered for this long lies
  // below it.
  Quote(100);
  plat::ModalFormResponder previous = plat::SetModalFormResponder([](QDialog& form) {
    auto* dialog = dynamic_cast<TSetStopOrderDlg*>(&form);
    if (!dialog) return int(plat::mrCancel);
    dialog->XPPriceEdit1->SetText("95");
    dialog->XPEdit1->SetText("1");
    // The item is stored by this call; the cancel returned afterwards does not take it back.
    dialog->AddStop();
    return int(plat::mrCancel);
  });
  panel->ListsPart().OpenStopDialogFor({0});
  plat::SetModalFormResponder(previous);
  ASSERT_EQ(CountStopItems(panel->SessionTables().positions.GetAt(0)), 1);
  const std::vector<std::string> lines = LogLines('s');
  EXPECT_NE(std::find(lines.begin(), lines.end(), "添加止损止盈。"), lines.end());
}

}  // namespace
}  // namespace zenterm
