#include "analysis/trading/manual_order.h"
#include "analysis/trading/order_script.h"

#include <gtest/gtest.h>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class FakeScriptHost : public OrderScriptHost {
 public:
  explicit FakeScriptHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  plat::HWND BoxOwner() const override { return 0; }
  void RefreshOrderList() override { ++refreshes; }
  void LogPendingSettings() override {}
  void ClearScriptPage() override { lines.clear(); }
  void AddScriptLine(std::string_view utf8) override {
    std::string line(utf8);
    if (line.size() > 26 && line[0] == '<' && line[25] == ' ') line.erase(0, 26);
    if (!line.empty()) lines.push_back(line);
  }
  void SetScriptButtonCaption(std::string_view c) override { caption = c; }
  int ScriptFailures() const override { return failures; }
  void SetScriptFailures(int f) override { failures = f; }
  void ShowScriptPage() override { ++shown; }
  void PressScriptButton() override { ++pressed; }
  const OrderScriptSettings& ScriptSettings() const override { return settings; }
  ContractQuote QuoteOf(const CContractInfo&) override { return quote; }

  OrderScriptSettings settings;
  ContractQuote quote{12000, 12005, 0};
  std::vector<std::string> lines;
  std::string caption;
  int failures = -1, shown = 0, pressed = 0, refreshes = 0;
  TradeLibrary& library;
};

class OrderScriptTest : public testing::OrderFixture {
 protected:
  OrderScript& Add(const char* description, char direction, char offset, std::uint8_t kind = kScriptQuick,
                   std::uint32_t volume = 3, std::uint8_t chained = 0) {
    OrderScript s{};
    std::strcpy(s.ContractCode, "CF1601");
    SetOrderScriptDescription(s, description);
    s.Direction = direction;
    s.OffsetFlag = offset;
    s.HedgeFlag = '1';
    s.kind = kind;
    s.volume = volume;
    s.chained = chained;
    EXPECT_GE(tables.scripts.Add(s), 0);
    return tables.scripts.GetData()[tables.scripts.GetCount() - 1];
  }
  // The back end's push of the order: stored in the order list, then handed to the engine.
  void Push(const char* no, char status, const char* sys, int traded = 0) {
    CZentrikOrderField o = Order(no, status, sys);
    o.VolumeTraded = traded;
    int i = 0;
    while (i < tables.orders.GetCount() && std::strcmp(tables.orders.GetData()[i].OrderNo, no) != 0) ++i;
    if (i == tables.orders.GetCount())
      tables.orders.Add(o);
    else
      tables.orders.GetData()[i] = o;
    OrderScriptOrderUpdate(tables, host, &tables.orders.GetData()[i]);
  }
  void TrackAt(std::uint32_t secondsAfterSend) {
    tick = sendTick + secondsAfterSend * 1000;
    TrackOrderScripts(tables, host);
  }
  bool Said(const std::string& line) const {
    return std::find(host.lines.begin(), host.lines.end(), line) != host.lines.end();
  }
  FakeScriptHost host{tradeLibrary};
  std::uint32_t sendTick = 100000;
};

TEST_F(OrderScriptTest, PricesFromTheOppositeBestPrice) {
  host.settings.priceOffset[0] = 2;
  host.settings.timeOut[0] = 0;
  Add("a", '0', '0').priceMode = 0;
  OrderScript& b = Add("b", '1', '1');
  b.priceMode = 1, b.price = 7.5;
  OrderScript& c = Add("c", '1', '3');
  c.priceMode = 2, c.price = 11111;
  StartOrderScripts(tables, host);
  ASSERT_EQ(backEnd.sent.size(), 3u);
  EXPECT_EQ(backEnd.sent[0].price, 12005 + 2 * 5.0);
  EXPECT_EQ(backEnd.sent[1].price, 12000 - 7.5);
  EXPECT_EQ(backEnd.sent[2].price, 11111);
  EXPECT_EQ((std::vector<int>{backEnd.sent[1].direction, backEnd.sent[1].offset, backEnd.sent[2].offset}),
            (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(backEnd.sent[0].remark, "a");
  EXPECT_TRUE(Said("自动下单: CF1601 买入 开仓 3手 价格: 12015.00，投机。"));
  EXPECT_TRUE(Said("完成: 下单完毕（不保证成交）。"));
  EXPECT_TRUE(Said("完成: 下单完毕。"));
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(host.pressed, 1);
  EXPECT_TRUE(Logged("所有任务均已结束。"));
  EXPECT_TRUE(Logged("a。", '0'));
}

TEST_F(OrderScriptTest, ARefusedCloseNeverSendsTheOpeningHalfOfAReverse) {
  Add("对 CF1601 快捷平仓", '1', '1');
  Add("对 CF1601 反向开仓", '1', '0', kScriptQuick, 3, 1);
  backEnd.answers = {{-5, "可平仓数量不足Server message: x"}};
  StartOrderScripts(tables, host);
  EXPECT_EQ(backEnd.sent.size(), 1u);
  EXPECT_TRUE(Said("错误: 任务无法完成。可平仓数量不足"));
  EXPECT_TRUE(Said("由于前一任务未能完成，[对 CF1601 反向开仓]已被撤销。"));
  EXPECT_TRUE(Said("所有任务均已结束，其中 1 个任务失败。"));
  EXPECT_EQ(host.caption, "确定");
  EXPECT_EQ(host.pressed, 0);
  EXPECT_TRUE(Logged("由于前一任务未能完成，[对 CF1601 反向开仓]已被撤销。", '0'));
}

TEST_F(OrderScriptTest, AnAcceptedOrderWithoutReferenceIsNotSentAgain) {
  backEnd.answers = {{0, "", true}};
  Add("t", '0', '0');
  StartOrderScripts(tables, host);
  OrderScriptExecutor(tables, host);
  EXPECT_EQ(backEnd.sent.size(), 1u);
  EXPECT_TRUE(Said("完成: 下单完毕（不保证成交）。"));
  EXPECT_EQ(tables.scripts.GetCount(), 0);
}

TEST_F(OrderScriptTest, AChainedTaskWaitsForTheOneBeforeIt) {
  Add("close", '1', '1');
  Add("open", '1', '0', kScriptQuick, 3, 1);
  StartOrderScripts(tables, host);
  ASSERT_EQ(backEnd.sent.size(), 1u);
  Push("00000001", '0', "S1");
  ASSERT_EQ(backEnd.sent.size(), 2u);
  EXPECT_EQ(backEnd.sent[1].offset, 0);
  EXPECT_EQ(tables.scripts.GetCount(), 1);
}

TEST_F(OrderScriptTest, AtTheLimitTheOnlyPriceIsTakenAndNeverCancelled) {
  host.settings.actionOnLimit[1] = true;
  host.quote = {0, 12005, 0};
  Add("stop", '1', '1', kScriptStop);
  StartOrderScripts(tables, host);
  EXPECT_TRUE(Said("警告: 没有买盘，可能为跌停状态。使用卖一价下单（可能无法成交）。"));
  EXPECT_EQ(backEnd.sent.at(0).price, 12005);
  EXPECT_TRUE(Said("完成: 下单完毕。"));
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  Push("00000001", '3', "S1");
  TrackAt(60);
  EXPECT_TRUE(backEnd.cancels.empty());
  // Without the rule a sell into an empty bid side fails.
  host.settings.actionOnLimit[1] = false;
  Add("stop2", '1', '1', kScriptStop);
  StartOrderScripts(tables, host);
  EXPECT_TRUE(Said("错误: 没有买盘，任务无法完成。"));
  EXPECT_EQ(backEnd.sent.size(), 1u);
}

TEST_F(OrderScriptTest, APartlyFilledOrderIsCancelledAndTheRestSentAgain) {
  for (bool reInput : {true, false}) {
    SCOPED_TRACE(reInput);
    backEnd.sent.clear();
    backEnd.cancels.clear();
    tables.orders.RemoveAll();
    host.settings.reInputOrder[0] = reInput;
    tick = sendTick;
    Add("task", '0', '0');
    StartOrderScripts(tables, host);
    const std::string no = reInput ? "00000001" : "00000003";
    Push(no.c_str(), '3', "S1");
    TrackAt(4);
    EXPECT_TRUE(backEnd.cancels.empty());
    TrackAt(5);
    EXPECT_EQ(backEnd.cancels, std::vector<std::string>{no});
    EXPECT_TRUE(Said("5 秒内未全部成交，撤单。"));
    EXPECT_TRUE(Logged("自动撤单: 委托号-" + no));
    TrackAt(6);  // a requested cancel is not asked again
    EXPECT_EQ(backEnd.cancels.size(), 1u);
    Push(no.c_str(), '5', "S1", 1);
    if (reInput) {
      EXPECT_TRUE(Said("撤单成功。"));
      ASSERT_EQ(backEnd.sent.size(), 2u);
      EXPECT_EQ(backEnd.sent[1].volume, 2);
      Push("00000002", '0', "S2");
    } else {
      EXPECT_TRUE(Said("撤单成功，任务完成。"));
      EXPECT_EQ(backEnd.sent.size(), 1u);
    }
    EXPECT_EQ(tables.scripts.GetCount(), 0);
    EXPECT_EQ(host.failures, 0);
  }
}

TEST_F(OrderScriptTest, AnOrderWithoutExchangeNumberFailsAfterTwentySeconds) {
  Add("task", '0', '0');
  StartOrderScripts(tables, host);
  Push("00000001", '3', "");
  int notices = 0;
  for (std::uint32_t s = 1; s <= 20; ++s) {
    host.lines.clear();
    TrackAt(s);
    if (Said("异常: 5 秒内未全部成交，但委托号为空，无法撤单。")) {
      EXPECT_GE(s, 5u);
      ++notices;
    }
  }
  EXPECT_EQ(notices, 15);
  EXPECT_TRUE(Said("错误: 由于委托号为空，20 秒内未能撤单。[task]无法完成。"));
  EXPECT_TRUE(backEnd.cancels.empty());
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  EXPECT_EQ(host.caption, "确定");
}

TEST_F(OrderScriptTest, StatusPushesThatEndATask) {
  struct Case {
    char status;
    const char* line;
    int failures;
  };
  for (const Case& c : {Case{'0', "委托已全部成交。", 0}, Case{'5', "错误: 委托被模拟交易系统撤销，[t]无法完成。", 1},
                        Case{'4', "错误: 委托被模拟交易系统挂起，[t]无法完成。", 1}}) {
    tables.orders.RemoveAll();
    Add("t", '0', '0');
    StartOrderScripts(tables, host);
    const std::string no = backEnd.sent.empty() ? "" : TradeFormat("%08d", backEnd.nextOrder - 1);
    Push(no.c_str(), '3', "S");
    EXPECT_EQ(tables.scripts.GetCount(), 1);
    Push(no.c_str(), c.status, "S");
    EXPECT_TRUE(Said(c.line)) << c.status;
    EXPECT_EQ(tables.scripts.GetCount(), 0);
  }
  EXPECT_TRUE(Said("所有任务均已结束，其中 1 个任务失败。"));
  OrderScriptOrderUpdate(tables, host, nullptr);
  EXPECT_TRUE(Said("内存不足，部分委托未能保存，程序可能无法正常运行。"));
}

TEST_F(OrderScriptTest, RefusedCancels) {
  Add("t", '0', '0');
  StartOrderScripts(tables, host);
  EXPECT_FALSE(OrderScriptCancelFailed(tables, host, "00000001", "x"));  // not yet bound
  Push("00000001", '3', "S");
  EXPECT_FALSE(OrderScriptCancelFailed(tables, host, "00000009", "x"));
  EXPECT_TRUE(OrderScriptCancelFailed(tables, host, "00000001", "委托已全部成交，不可撤单"));
  EXPECT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_TRUE(OrderScriptCancelFailed(tables, host, "00000001", "网络错误"));
  EXPECT_TRUE(Said("错误: 撤单出错，网络错误，[t]无法完成。"));
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  EXPECT_EQ(host.caption, "确定");
}

TEST_F(OrderScriptTest, AStopRefusedForAClosedMarketBecomesAPendingOrder) {
  Add("stop", '1', '1', kScriptStop, 2);
  Add("quick", '1', '1', kScriptQuick, 2);
  backEnd.answers = {{-3, "未处于开盘状态"}, {-3, "未处于开盘状态"}};
  ASSERT_GE(tables.orders.Add(Order("00000005", '3')), 0);
  StartOrderScripts(tables, host);
  EXPECT_TRUE(Said("下单出错，已添加为预埋单 10000001。未处于开盘状态"));
  EXPECT_TRUE(Said("错误: 任务无法完成。未处于开盘状态"));
  ASSERT_EQ(tables.orders.GetCount(), 2);
  EXPECT_STREQ(tables.orders.GetData()[1].OrderNo, "10000001");
  EXPECT_EQ(tables.orders.GetData()[1].LimitPrice, 12000);
  EXPECT_EQ(plat::FileSizeOf(account + "Pending.dat"), 206u);
  EXPECT_EQ(host.refreshes, 1);
  EXPECT_EQ(host.caption, "确定");  // the quick task failed; the pending one did not
}

TEST_F(OrderScriptTest, AnOpeningOrderLeavesItsProtectionForTheFill) {
  host.settings.timeOut[0] = 0;
  OrderScript& s = Add("open", '0', '0');
  s.stopLoss = 11900, s.trailing = 20, s.takeProfit = 12100;
  Add("close", '1', '1').stopLoss = 1;
  StartOrderScripts(tables, host);
  EXPECT_EQ(plat::IniGetString(account + "scriptorder.ini", "Order", "00000001", ""), "11900.00,20.00,12100.00");
  EXPECT_EQ(plat::IniGetString(account + "scriptorder.ini", "Order", "00000002", ""), "");
}

TEST_F(OrderScriptTest, AbortingAsksFirst) {
  Add("t", '0', '0');
  StartOrderScripts(tables, host);
  answers = {plat::IDNO, plat::IDYES};
  EXPECT_FALSE(AbortOrderScripts(tables, host));
  EXPECT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_TRUE(AbortOrderScripts(tables, host));
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  EXPECT_EQ(boxes.at(0).text, "中止所有的任务吗？  ");
  EXPECT_TRUE(Logged("用户中止了所有的任务。"));
  // The order's later push finds no task.
  Push("00000001", '0', "S");
  EXPECT_FALSE(Said("委托已全部成交。"));
}

TEST_F(OrderScriptTest, LiveQuotesAreDividedByTheInstrumentsDivisor) {
  const CContractInfo& cf = *tradeLibrary.FindContract("CF1601");
  TMarketData* m = Markets().GetMarket(cf.stock.market);
  ASSERT_TRUE(m && m->quotes);
  m->quotes[cf.stock.index].bids[0].price = 1234500;
  m->quotes[cf.stock.index].asks[0].price = 0;
  m->nameTable[cf.stock.index].decimals = 2;
  const ContractQuote q = LiveContractQuote(Markets(), cf);
  EXPECT_EQ(q.bid, 12345.0);
  EXPECT_EQ(q.ask, 0.0);
  EXPECT_EQ(q.decimals, 2);
  CContractInfo none = cf;
  none.stock = STKPTR();
  EXPECT_EQ(LiveContractQuote(Markets(), none).bid, 0.0);
}

TEST_F(OrderScriptTest, SettingsOfTheStopKindFallBackOnTheQuickOnes) {
  const std::string ini = account + "Consign.ini";
  OrderScriptSettings s = LoadOrderScriptSettings(ini, true);
  EXPECT_EQ((std::vector<int>{s.priceOffset[0], s.priceOffset[1], s.timeOut[0], s.timeOut[1]}),
            (std::vector<int>{0, 0, 5, 5}));
  EXPECT_TRUE(s.reInputOrder[1] && s.autopending3 && !s.actionOnLimit[0]);
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "PriceOffset", 3));
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "TimeOut", 8));
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "TimeOutS", 2));
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "Autopending1", 1));
  s = LoadOrderScriptSettings(ini, false);
  EXPECT_EQ((std::vector<int>{s.priceOffset[0], s.priceOffset[1], s.timeOut[0], s.timeOut[1]}),
            (std::vector<int>{3, 3, 8, 2}));
  EXPECT_FALSE(s.autopending3);  // only a trade system of code 1 keeps pending orders
  EXPECT_EQ(LoadManualOrderSettings(ini, true).autopending1, 1);
  EXPECT_EQ(LoadManualOrderSettings(ini, false).autopending1, 2);
}

TEST(OrderScriptRecord, DescriptionsAreCutAtACharacter) {
  OrderScript s{};
  SetOrderScriptDescription(s, std::string(126, 'a') + "价");
  EXPECT_EQ(std::string(s.Description), std::string(126, 'a'));
  SetOrderScriptDescription(s, "短");
  EXPECT_EQ(std::string(s.Description), "短");
}

}  // namespace
}  // namespace zenterm
