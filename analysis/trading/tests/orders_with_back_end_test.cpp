// Manual and pending orders through the real trading library to the simulated back end, with
// its broker's rules, down to the account's trade log.
#include <gtest/gtest.h>

#include <cstdio>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/trading/tests/back_end_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/manual_order.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/trade_server.h"

namespace zenterm {
namespace {

// Supplies the order code with the real library, settable settings and one fixed quote. The
// remaining overrides do nothing, so the tests judge an order by the back end, the log, the boxes
// and the lists.
class Host : public ManualOrderHost {
 public:
  explicit Host(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  plat::HWND BoxOwner() const override { return 0; }
  void RefreshOrderList() override {}
  void LogPendingSettings() override {}
  const ManualOrderSettings& ManualSettings() const override { return settings; }
  void ClearMessageLine() override {}
  void SetVolume(int) override {}
  void ReturnFocus(ManualOrderFocus) override {}
  ContractQuote QuoteOf(const CContractInfo&) override { return {11995, 12005, 0}; }
  ManualOrderSettings settings;
  TradeLibrary& library;
};

// Each test starts at 10:00 in an open market with CF1601 known to both sides: as an instrument in
// the simulated market and as a contract in the trading library.
class OrdersWithBackEnd : public testing::BackEndFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    sim::MarketDef def;
    def.type = 2;
    def.folder = "CZCE";
    // The session is in minutes after midnight: 540 is 9:00 and 900 is 15:00.
    def.groups.push_back({"郑商", false, {{540, 900}}});
    const int m = model_.AddMarket(def);
    const int i = model_.AddInstrument(m, {"CF1601", "棉花", "", 0, 1, 1, 0, 5, 1});
    sim::Quote q;
    q.last = q.prev_close = 12000;
    model_.SetQuote(m, i, q);
    model_.SetClock({2026, 12, 18, 2, 0, 0});  // Friday 10:00 at the exchange
    sim::TradeServerOptions opt{{{"8001", "pw"}}, {}};
    // With a previous close of 12000, 5 percent allows 11400 to 12600. So 12000 and 12005 pass,
    // while 12700 is refused.
    opt.price_limit_percent = 5;
    opt.refuse_when_closed = true;
    StartBackEnd(opt);
    // A fatal assertion inside a helper only leaves that helper, so the setup has to stop here
    // itself.
    if (HasFatalFailure()) return;
    CZentrikContractField c{};
    std::strcpy(c.ContractCode, "CF1601");
    std::strcpy(c.ExchangeCode, "CZCE");
    c.VolumeMultiple = 5;
    c.PriceTick = 5;
    c.Valid = 1;
    tradeLibrary.Contracts().AddContract(account, c);
    // An empty string from FinishList means that the list was accepted.
    ASSERT_EQ(tradeLibrary.Contracts().FinishList(account), "");
  }
  // The log is stored in GBK and converted so that the tests can search for UTF-8 text. A missing
  // file reads as empty, which makes a search fail instead of stopping the test.
  std::string Log() const {
    return plat::GbkToUtf8(plat::ReadFileBytes(account + "tradelog/" + tradeLibrary.TradeDate() + "traderec.txt").value_or(""));
  }

  TradingTables tables;
  Host host{tradeLibrary};
};

TEST_F(OrdersWithBackEnd, AManualOrderIsCheckedSentAndLoggedAndAClosedMarketKeepsItForTheOpening) {
  ManualOrderEntries e;
  e.contract = "cf1601";
  e.price = "12000";
  e.volume = "2";
  e.oneClick = true;
  // The date is part of the log's file name, so it must be known before Log() can find the file.
  ASSERT_EQ(tradeLibrary.TradeDate().size(), 8u);
  EXPECT_TRUE(PlaceManualOrder(e, true, 0, tables, host));
  // The code typed in lower case goes out as CF1601. The first 0 after it is the buy side; the
  // sell order further down has 1 there.
  EXPECT_TRUE(Sent("6021|CZCE|CF1601|0|0|0|2|12000.00||" + plat::Utf8ToGbk("手工下单")));
  EXPECT_NE(Log().find("手工下单: CF1601 买入 开仓 2手 价格: 12000.00，投机。\r\n<"), std::string::npos);
  EXPECT_NE(Log().find("> 下单完毕。\r\n"), std::string::npos);

  // Beyond the limit: the broker's words in a box, nothing kept.
  e.price = "12700";
  EXPECT_FALSE(PlaceManualOrder(e, true, 0, tables, host));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("报单价格超出涨跌停板范围", 0), 0u) << boxes[0];

  // Before the open the order waits as a pending order, and goes out when the exchange opens.
  model_.SetClock({2026, 12, 18, 0, 30, 0});
  host.settings.autopending1 = 1;
  e.price = "12005";
  EXPECT_TRUE(PlaceManualOrder(e, false, 0, tables, host));
  ASSERT_EQ(tables.orders.GetCount(), 1);
  EXPECT_STREQ(tables.orders.GetData()[0].OrderNo, "10000001");
  // 206 bytes are the 6-byte file mark and one record of 200 bytes.
  EXPECT_EQ(plat::FileSizeOf(account + "Pending.dat"), 206u);
  EXPECT_NE(Log().find("交易所未处于开盘状态，不能报单\r\n"), std::string::npos);
  // 1:00 on this clock is 9:00 at the exchange, minute 540, so the session's first minute already
  // accepts orders.
  model_.SetClock({2026, 12, 18, 1, 0, 0});
  OnExchangeOpened(tables, host, "CZCE", true);
  EXPECT_TRUE(Sent("6021|CZCE|CF1601|1|0|0|2|12005.00||" + plat::Utf8ToGbk("预埋单 10000001 触发")));
  EXPECT_EQ(tables.orders.GetCount(), 0);
  // Once the order is sent, the file shrinks to its mark, so a later load cannot bring the order
  // back.
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat"), "ZKPO01");
  EXPECT_NE(Log().find("预埋单 10000001 触发，CF1601以12005.00卖开仓投机2手。"), std::string::npos);
  // The one box is still that of the price limit: neither keeping the order nor sending it opened
  // another.
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace zenterm
