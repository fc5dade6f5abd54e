#include "analysis/trading/manual_order.h"

#include <gtest/gtest.h>

#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/trade_library.h"

namespace zenterm {
namespace {

class FakeManualHost : public ManualOrderHost {
 public:
  explicit FakeManualHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  plat::HWND BoxOwner() const override { return 0; }
  void RefreshOrderList() override { ++refreshes; }
  void LogPendingSettings() override {}
  const ManualOrderSettings& ManualSettings() const override { return settings; }
  void ClearMessageLine() override { ++cleared; }
  void SetVolume(int v) override { volume = v; }
  void ReturnFocus(ManualOrderFocus target) override { focus.push_back(target); }
  ContractQuote QuoteOf(const CContractInfo&) override { return quote; }

  ManualOrderSettings settings;
  ContractQuote quote{2998, 3002, 1};
  int refreshes = 0, cleared = 0, volume = 0;
  std::vector<ManualOrderFocus> focus;
  TradeLibrary& library;
};

class ManualOrderTest : public testing::OrderFixture {
 protected:
  ManualOrderEntries Entries(const char* contract, const char* price, const char* volume = "2") {
    ManualOrderEntries e;
    e.contract = contract;
    e.price = price;
    e.volume = volume;
    e.oneClick = true;
    return e;
  }
  FakeManualHost host{tradeLibrary};
};

TEST_F(ManualOrderTest, PriceChecks) {
  struct Case {
    const char* contract;
    const char* price;
    bool buy;
    ContractQuote quote;
    const char* refusal;  // empty: sent at `sent`
    double sent;
  };
  const Case cases[] = {
      {"TA1601", "3.07", true, {3, 3.2, 1}, "下单价格应为 0.2 的倍数。  ", 0},
      {"TA1601", "3.0000001", true, {3, 3.2, 1}, "", 3.0000001},
      {"CF1601", "12.5", false, {0, 0, 0}, "下单价格应为 5 的倍数。  ", 0},
      {"CF1601", "", true, {0, 0, 0}, "请填入正确的下单价格。  ", 0},
      {"CF1601", "-5", true, {0, 0, 0}, "请填入正确的下单价格。  ", 0},
      {"CF1601", "当前价", true, {12000, 0, 0}, "卖一价为 0 ，请手工设定下单价格。", 0},
      {"CF1601", "当前价", false, {0, 12005, 0}, "买一价为 0 ，请手工设定下单价格。", 0},
      {"CF1601", "当前价", true, {12000, 12005, 0}, "", 12005},
      {"CF1601", "当前价", false, {12000, 12005, 0}, "", 12000},
  };
  for (const Case& c : cases) {
    boxes.clear();
    backEnd.sent.clear();
    host.focus.clear();
    host.quote = c.quote;
    const bool placed = PlaceManualOrder(Entries(c.contract, c.price), c.buy, 0, tables, host);
    SCOPED_TRACE(std::string(c.contract) + " " + c.price);
    if (*c.refusal) {
      EXPECT_FALSE(placed);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.refusal);
      EXPECT_EQ(boxes[0].caption, "下单出错");
      EXPECT_EQ(boxes[0].flags, plat::MB_TOPMOST | plat::MB_ICONWARNING);
      EXPECT_EQ(host.focus, std::vector<ManualOrderFocus>{ManualOrderFocus::kPriceEdit});
      EXPECT_TRUE(backEnd.sent.empty());
    } else {
      EXPECT_TRUE(placed);
      EXPECT_TRUE(boxes.empty());
      ASSERT_EQ(backEnd.sent.size(), 1u);
      EXPECT_DOUBLE_EQ(backEnd.sent[0].price, c.sent);
      EXPECT_EQ(backEnd.sent[0].remark, "手工下单");
    }
  }
}

TEST_F(ManualOrderTest, ManualOffsetMovesTheCurrentPriceByTicks) {
  host.settings.manualOffset = 2;
  host.quote = {12000, 12005, 0};
  ASSERT_TRUE(PlaceManualOrder(Entries("CF1601", "当前价"), true, 0, tables, host));
  ASSERT_TRUE(PlaceManualOrder(Entries("CF1601", "当前价"), false, 0, tables, host));
  EXPECT_NEAR(backEnd.sent[0].price, 12015, 1e-6);
  EXPECT_NEAR(backEnd.sent[1].price, 11990, 1e-6);
}

TEST_F(ManualOrderTest, AnUnknownContractDoesNothingAtAll) {
  EXPECT_FALSE(PlaceManualOrder(Entries("XX9999", "1"), true, 0, tables, host));
  EXPECT_FALSE(PlaceManualOrder(Entries("", "1"), true, 0, tables, host));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(backEnd.sent.empty());
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(host.cleared, 0);
}

TEST_F(ManualOrderTest, CloseTodayOnAnExchangeWithoutItBecomesAClose) {
  ManualOrderEntries e = Entries("sr1601", "3000", "32767");
  e.oneClick = false;
  ASSERT_TRUE(PlaceManualOrder(e, true, 1, tables, host));
  EXPECT_EQ(host.volume, 32767);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"手工下单: SR1601 买入 平今 32767手 价格: 3000.00，投机。",
                                                  "市场CZCE无需使用平今，以平仓代替。", "下单完毕。"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "SR1601 买入 平仓 32767手 价格: 3000.00，投机，确认吗？  ");
  EXPECT_EQ(boxes[0].caption, "确认");
  EXPECT_EQ(backEnd.sent[0].offset, 1);
  EXPECT_EQ(backEnd.sent[0].direction, 1);
  EXPECT_EQ(backEnd.sent[0].speculation, 1);
  EXPECT_EQ(host.focus, std::vector<ManualOrderFocus>{ManualOrderFocus::kAfterConfirm});
}

TEST_F(ManualOrderTest, DecliningTheQuestionSendsNothing) {
  ManualOrderEntries e = Entries("CF1601", "", "0");
  e.orderType = 1;
  e.hedge = true;
  e.oneClick = false;
  answers = {plat::IDNO};
  EXPECT_FALSE(PlaceManualOrder(e, false, 2, tables, host));
  EXPECT_EQ(boxes[0].text, "CF1601 卖出 平仓 1手 价格: 市价（任意价），保值，确认吗？  ");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"手工下单: CF1601 卖出 平仓 1手 价格: 市价（任意价），保值。",
                                                  "用户放弃下单。"}));
  EXPECT_TRUE(backEnd.sent.empty());
}

TEST_F(ManualOrderTest, RefusalsShowTheServersWords) {
  backEnd.answers = {{-3, "平仓数量超过可平仓数量Server message: E1"}};
  EXPECT_FALSE(PlaceManualOrder(Entries("CF1601", "12000"), false, 2, tables, host));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "错误");
  EXPECT_EQ(boxes[0].text.rfind("平仓数量超过可平仓数量\r\n\r\n\r\n解决方法：\r\n1. ", 0), 0u);
  EXPECT_TRUE(Logged("平仓数量超过可平仓数量"));
  EXPECT_EQ(host.focus, std::vector<ManualOrderFocus>{ManualOrderFocus::kOrderPanel});

  // An opening order gets no help about closable lots; a closed market without pending orders
  // only shows the text.
  boxes.clear();
  host.settings.autopending1 = 2;
  backEnd.answers = {{-3, "合约未处于开盘状态"}};
  EXPECT_FALSE(PlaceManualOrder(Entries("CF1601", "12000"), true, 0, tables, host));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "合约未处于开盘状态");
  EXPECT_EQ(tables.orders.GetCount(), 0);
}

TEST_F(ManualOrderTest, AClosedMarketTurnsTheOrderIntoAPendingOrder) {
  host.settings.autopending1 = 1;
  backEnd.answers = {{-3, "当前不是交易时间"}};
  ManualOrderEntries e = Entries("CF1601", "");
  e.orderType = 1;
  ASSERT_TRUE(PlaceManualOrder(e, true, 0, tables, host));
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(tables.orders.GetCount(), 1);
  const CZentrikOrderField& o = tables.orders.GetData()[0];
  EXPECT_STREQ(o.OrderNo, "10000001");
  EXPECT_EQ(o.LimitPrice, -1.0);
  EXPECT_EQ(o.PriceType, '2');
  EXPECT_EQ(o.OrderStatus, 'p');
  EXPECT_EQ(plat::FileSizeOf(account + "Pending.dat"), 206u);
  EXPECT_TRUE(Logged("已将下单出错的委托添加为预埋单 10000001"));
  EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ManualOrderTest, AskingFirstThenSendingAgain) {
  // Yes, and the second try is taken.
  backEnd.answers = {{-3, "未处于开盘状态"}};
  EXPECT_TRUE(PlaceManualOrder(Entries("CF1601", "12000"), true, 0, tables, host));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "未处于开盘状态\r\n\r\n是否将该委托存为预埋单，待开盘后自动发出？");
  EXPECT_EQ(boxes[0].caption, "下单出错");
  EXPECT_EQ(backEnd.sent.size(), 2u);
  EXPECT_EQ(backEnd.sent[1].remark, "手工下单");
  EXPECT_EQ(tables.orders.GetCount(), 0);

  // Yes, refused again for a closed market: kept as a pending order.
  backEnd.answers = {{-3, "未处于开盘状态"}, {-3, "未处于开盘状态"}};
  EXPECT_TRUE(PlaceManualOrder(Entries("CF1601", "12000"), true, 0, tables, host));
  EXPECT_EQ(tables.orders.GetCount(), 1);

  // No.
  answers = {plat::IDNO};
  backEnd.answers = {{-3, "未处于开盘状态"}};
  EXPECT_FALSE(PlaceManualOrder(Entries("CF1601", "12000"), true, 0, tables, host));
  EXPECT_EQ(tables.orders.GetCount(), 1);
}

}  // namespace
}  // namespace zenterm
