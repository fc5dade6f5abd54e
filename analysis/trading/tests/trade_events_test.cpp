#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "analysis/controls/xp_list_view.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/tests/helpers/record_pool.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_bank_events.h"
#include "analysis/trading/tests/panel_host_fake.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/core/app_context.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_query_page_part.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The library's side: blocks handed out and back, and the calls the handlers make.
struct Library : testing::RecordPool {
  std::vector<std::string> calls;
};
Library* lib = nullptr;

void Free(void* block) { lib->Free(block); }


CZentrikOrderField Order(const char* no, char status, int total, int traded, double price = 3000) {
  CZentrikOrderField o{};
  std::strcpy(o.OrderNo, no);
  std::strcpy(o.ContractCode, "TA1601");
  std::strcpy(o.InsertTime, "09:00:00");
  o.Direction = '0';
  o.OffsetFlag = '0';
  o.HedgeFlag = '1';
  o.OrderStatus = status;
  o.SubmitStatus = '3';
  o.PriceType = '2';
  o.LimitPrice = price;
  o.VolumeTotal = total;
  o.VolumeTraded = traded;
  return o;
}

// A logged-in trading panel on the trading tab, with TA1601 and CF1601 tradable (multiple 5) and
// the shipped library's trade-system number 2.
class TradeEventsTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    lib = &library;
    tradeLibrary.Clear();
    TradeAdapterTable& t = tradeLibrary.Table();
    t.GetTraderDllVersion = [] { return 17; };
    t.TraderDllFree = Free;
    t.GetShortNameOfTradeSystem = [](std::uint32_t*) { return 2; };
    t.ProcessCloseToday = [](const char*) { return 0; };
    t.GetTradeDate = [](char* out) {
      std::strcpy(out, "20261218");
      return 0;
    };
    t.QuerySinglePosition = [](const char* code, int direction, int hedge, int blocking) {
      lib->calls.push_back(std::string("single ") + code + char(direction) + char(hedge) + std::to_string(blocking));
      return 0;
    };
    t.QueryTradingAccount = [](const char* date, int blocking) {
      lib->calls.push_back(std::string("account ") + date + " " + std::to_string(blocking));
      return 0;
    };
    const std::string account = tmp.path() + "acct/";
    ASSERT_TRUE(plat::MakeDirs(account));
    for (const char* code : {"TA1601", "CF1601"}) {
      CZentrikContractField c{};
      std::strcpy(c.ContractCode, code);
      std::strcpy(c.ExchangeCode, "CZCE");
      c.VolumeMultiple = 5;
      c.PriceTick = 1;
      c.Valid = 1;
      tradeLibrary.Contracts().AddContract(account, c);
    }
    ASSERT_EQ(tradeLibrary.Contracts().FinishList(account), "");
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    // The marker of the running login: the next event's generation is the login's.
    panel->TradeEventDispatcher(plat::WPARAM(1ull << 63), 0);
    panel->SetState(kStateTrading);
  }
  void TearDown() override {
    panel.reset();
    plat::ProcessMessages();
    library.ReleaseOutstanding();
    tradeLibrary.Clear();
    tradeLibrary.Contracts().Release();
    lib = nullptr;
    DataRootFixture::TearDown();
  }
  void Event(std::uint32_t code, const void* record, std::uint32_t status = 0) {
    panel->TradeEventDispatcher(plat::WPARAM(code | (std::uint64_t(status) << 16) | (std::uint64_t(3) << 32)),
                                plat::LPARAM(record));
  }
  template <typename T>
  void Record(std::uint32_t code, const T& record) {
    Event(code, library.Block(&record, sizeof record));
  }
  std::string Cell(TXPListView& list, int row, int column) {
    if (row >= list.ItemCount()) return "<no row>";
    return column == 0 ? list.Item(row)->Caption() : list.Item(row)->SubItem(column - 1);
  }

  Library library;
  testing::FakePanelHost host;
  TradeLibrary tradeLibrary{Context().Settings(), Context().Markets()};  // the library the panel binds
  std::unique_ptr<TTradePanel> panel;
  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(TradeEventsTest, OrderPushesNeverMoveAnOrderBackAndFillReportsBecomeFills) {
  Record(13, Order("1", '1', 5, 3));
  Record(13, Order("2", '3', 2, 0));
  Event(13, nullptr);
  TXPListView& orders = panel->ListsPart().Views().XPListView1();
  ASSERT_EQ(orders.ItemCount(), 2);
  EXPECT_EQ(Cell(orders, 0, 10), "2");   // newest first

  // A push repeating an older state leaves the stored order and rewrites its row from it.
  Record(21, Order("1", '3', 5, 1));
  EXPECT_EQ(panel->SessionTables().orders.GetAt(0).VolumeTraded, 3);
  EXPECT_EQ(Cell(orders, 1, 6), "3");

  // A fill report of 2 more lots with none left: the order is done and one fill is added.
  CZentrikOrderField report = Order("1", '0', 0, 2, 3001);
  std::strcpy(report.reserved3 + 9, "T9");
  std::strcpy(report.InsertTime, "09:30:00");
  Record(21, report);
  EXPECT_EQ(panel->SessionTables().orders.GetAt(0).VolumeTraded, 5);
  EXPECT_EQ(panel->SessionTables().orders.GetAt(0).OrderStatus, '0');
  ASSERT_EQ(panel->SessionTables().trades.GetCount(), 1);
  EXPECT_STREQ(panel->SessionTables().trades.GetAt(0).TradeNo, "T9");
  EXPECT_EQ(panel->SessionTables().trades.GetAt(0).TradeVolume, 2);
  EXPECT_EQ(Cell(panel->ListsPart().Views().XPListView2(), 0, 4), "3001.00");

  // A fill report of an unknown order still gives the fill, then stores the order.
  CZentrikOrderField unknown = Order("7", '0', 0, 1, 2999);
  std::strcpy(unknown.reserved3 + 9, "T10");
  Record(21, unknown);
  EXPECT_EQ(panel->SessionTables().trades.GetCount(), 2);
  EXPECT_EQ(panel->SessionTables().orders.GetCount(), 3);
  // The views of the fill list follow their radio buttons: both fills buy-open TA1601.
  panel->ListsPart().Views().XPRadioButton5->click();
  EXPECT_EQ(panel->ListsPart().Views().XPListView2().ItemCount(), 1);
  EXPECT_EQ(Cell(panel->ListsPart().Views().XPListView2(), 0, 5), "3");
  panel->ListsPart().Views().XPRadioButton3->click();
  EXPECT_EQ(panel->ListsPart().Views().XPListView2().ItemCount(), 2);

  // A new order at price 0 of type '2' is an any-price order; it goes on top of the list.
  Record(21, Order("8", '3', 1, 0, 0));
  EXPECT_EQ(panel->SessionTables().orders.GetAt(3).PriceType, '1');
  EXPECT_EQ(Cell(orders, 0, 4), "市价");
  EXPECT_EQ(Cell(orders, 0, 10), "8");

  // With a pending order in the array every new order rebuilds the list in order.
  CZentrikOrderField pending = Order("0", 'p', 1, 0);
  panel->SessionTables().orders.Add(pending);
  Record(21, Order("9", '3', 1, 0));
  ASSERT_EQ(orders.ItemCount(), 6);
  EXPECT_EQ(Cell(orders, 0, 10), "9");
  EXPECT_EQ(Cell(orders, 5, 10), "-");

  // A fill of 0 lots is neither stored nor shown.
  CZentrikTradeField none{};
  std::strcpy(none.ContractCode, "TA1601");
  Record(22, none);
  EXPECT_EQ(panel->SessionTables().trades.GetCount(), 2);
  EXPECT_TRUE(library.outstanding.empty());
  EXPECT_EQ(library.badFrees, 0);
}

TEST_F(TradeEventsTest, CancellableFilterDropsTheRowOfAnOrderThatFinished) {
  Record(13, Order("1", '3', 2, 0));
  Event(13, nullptr);
  panel->ListsPart().Views().XPRadioButton2->click();
  EXPECT_EQ(panel->PanelLayout().orderTag, 10);   // the trading page's digit
  ASSERT_EQ(panel->ListsPart().Views().XPListView1().ItemCount(), 1);
  Record(21, Order("1", '0', 2, 2));
  EXPECT_EQ(panel->ListsPart().Views().XPListView1().ItemCount(), 0);
  Record(21, Order("2", '0', 1, 1));   // a new order already done gets no row
  EXPECT_EQ(panel->ListsPart().Views().XPListView1().ItemCount(), 0);
}

TEST_F(TradeEventsTest, PositionAnswersBuildTheListAndJoinTheSubscription) {
  auto answer = [](const char* code, char direction, int volume, double open) {
    CZentrikPositionField a{};
    std::strcpy(a.ContractCode, code);
    a.PosiDirection = direction;
    a.HedgeFlag = '1';
    a.PriceMode = 2;
    a.Volume = volume;
    a.OpenAvgPrice = open;
    return a;
  };
  Record(11, answer("TA1601", '2', 0, 3000));   // no row
  Record(11, answer("TA1601", '2', 4, 3000));
  Record(11, answer("CF1601", '3', 1, 12000));
  // A working closing order freezes a lot of the long.
  CZentrikOrderField close = Order("5", '3', 1, 0);
  close.Direction = '1';
  close.OffsetFlag = '1';
  panel->SessionTables().orders.Add(close);
  Event(11, nullptr);
  plat::ProcessMessages();
  TXPListView& list = panel->ListsPart().Views().XPListView3();
  ASSERT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(Cell(list, 0, 0), "CF1601");   // sorted by contract
  EXPECT_EQ(Cell(list, 1, 1), "买");
  EXPECT_EQ(Cell(list, 1, 3), "4");
  EXPECT_EQ(Cell(list, 1, 4), "3");
  EXPECT_EQ(Cell(list, 1, 5), "3000.00");
  EXPECT_EQ(Cell(list, 1, 6), "");   // the shipped library: no position average
  EXPECT_EQ(Cell(list, 1, 8), "");
  EXPECT_EQ(host.subscriptions, 1);
  EXPECT_EQ(panel->PositionCount(), 2);
  EXPECT_TRUE(library.outstanding.empty());

  // Every third heartbeat asks again for the positions a fill changed, and the answer clears them.
  panel->SessionTables().positions.GetData()[0].RefreshWanted = 1;
  panel->SessionTables().positions.GetData()[1].RefreshWanted = 1;
  panel->TradeTimerTick();
  panel->TradeTimerTick();
  EXPECT_TRUE(library.calls.empty());
  panel->TradeTimerTick();
  EXPECT_EQ(library.calls, (std::vector<std::string>{"single CF160131" "1", "single TA160121" "1"}));
  Record(16, answer("TA1601", '2', 4, 3002));
  EXPECT_EQ(panel->SessionTables().positions.GetAt(1).RefreshWanted, 0);
  EXPECT_EQ(Cell(list, 1, 5), "3002.00");
  library.calls.clear();
  for (int i = 0; i < 3; ++i) panel->TradeTimerTick();
  EXPECT_EQ(library.calls, (std::vector<std::string>{"single CF160131" "1"}));
}

TEST_F(TradeEventsTest, FundsAndVolumeAnswersFillTheSimplePanel) {
  const std::string report = tmp.path() + "Account.txt";
  ASSERT_TRUE(plat::WriteFileAtomic(report, plat::Utf8ToGbk("可用资金 5230.50")));
  char block[512] = {};
  std::strcpy(block, report.c_str());
  const double funds[2] = {5230.5, 7000};
  std::memcpy(block + report.size() + 1, funds, sizeof funds);
  panel->OrderEntry().SetMessageLine("可开: 12");
  Event(10, library.Block(block, sizeof block));
  EXPECT_EQ(panel->OrderEntry().MessageLine(), "可开: 12  资金: 5230.50");
  EXPECT_EQ(panel->Queries().reportText, "可用资金 5230.50");
  EXPECT_FALSE(plat::FileExists(report));
  EXPECT_EQ(panel->BankEvents().page.futuresBalance, "7000.00");
  EXPECT_EQ(panel->Queries().hint, "日期格式为YYYYMMDD，如20070801。");

  // A volume answer counts only while the panel still shows its contract and side.
  panel->OrderEntry().SetShownSimple({"ta1601", "3.平仓", false});
  struct {
    char offset;
    const char* label;
  } answers[] = {{'3', "可开: 12  资金: 5230.50"}, {'1', "可平: 7"}};
  for (const auto& a : answers) {
    unsigned char m[16] = {};
    std::memcpy(m, "TA1601", 6);
    m[9] = std::uint8_t(a.offset);
    m[10] = '1';
    const std::int32_t volume = 7;
    std::memcpy(m + 12, &volume, 4);
    Event(15, library.Block(m, sizeof m));
    EXPECT_EQ(panel->OrderEntry().MessageLine(), a.label) << a.offset;
  }
  EXPECT_EQ(library.calls, (std::vector<std::string>{"account 20261218 1", "account 20261218 1"}));
  EXPECT_TRUE(library.outstanding.empty());
}

// The simple panel's line shows a refused volume query in red and the next answer in blue.
TEST_F(TradeEventsTest, ARefusedVolumeQueryShowsRedOnTheSimplePanel) {
  auto* line = panel->Widget()->findChild<QLabel*>("Label1005");
  ASSERT_NE(line, nullptr);
  Event(15, library.Text("可开平数量查询被拒绝"), 4);
  EXPECT_EQ(line->text().toStdString(), "可开平数量查询被拒绝");
  EXPECT_EQ(line->styleSheet().toStdString(), "color: #FF0000");

  panel->OrderEntry().SetShownSimple({"ta1601", "1.开仓", false});
  unsigned char m[16] = {};
  std::memcpy(m, "TA1601", 6);
  m[9] = '0';
  m[10] = '1';
  const std::int32_t volume = 7;
  std::memcpy(m + 12, &volume, 4);
  Event(15, library.Block(m, sizeof m));
  EXPECT_EQ(line->text().toStdString(), "可开: 7");
  EXPECT_EQ(line->styleSheet().toStdString(), "color: #0000FF");
}

TEST_F(TradeEventsTest, RefusalsAndPasswordChangesAreShownInTheirBoxes) {
  Event(6, library.Text("超过可平仓数量Server message: 30"), 4);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_EQ(boxes.last().text.rfind("超过可平仓数量\r\n\r\n\r\n解决方法：", 0), 0u);
  EXPECT_EQ(boxes.last().text.find("Server message"), std::string::npos);

  char cancel[64] = {};
  std::strcpy(cancel, "12");
  std::strcpy(cancel + 13, plat::Utf8ToGbk("已成交，不能撤单").c_str());
  Event(7, library.Block(cancel, sizeof cancel), 4);
  EXPECT_EQ(panel->ListsPart().Views().Label13->text().toStdString(), "已成交，不能撤单");
  EXPECT_EQ(boxes.last().text, "已成交，不能撤单");

  Event(14, nullptr);
  EXPECT_EQ(boxes.last().text, "修改交易密码成功，下次登录请使用新密码。  ");
  Event(14, reinterpret_cast<const void*>(1));
  EXPECT_EQ(boxes.last().text, "修改资金密码成功，下次请使用新密码。");
  EXPECT_EQ(boxes.last().caption, "修改密码成功");
  Event(14, library.Text("原密码错误"), 4);
  EXPECT_EQ(boxes.last().text, "原密码错误");
  EXPECT_EQ(boxes.last().caption, "修改密码失败");
  EXPECT_TRUE(library.outstanding.empty());
  EXPECT_EQ(library.badFrees, 0);
}

}  // namespace
}  // namespace zenterm
