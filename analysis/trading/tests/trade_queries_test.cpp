/*
 * Checks when a trading query may be sent and what it carries. Calls go through the adapter table
 * to recording fakes that append a line to a log reached through one global pointer, so a test can
 * compare both the text shown and the exact call made. A QueryGate spaces the queries: the refresh
 * check, the page queries and the volume query take it along with a millisecond clock value the
 * test makes up. No test waits for real time, so the numbers passed as "now" are what decide
 * between acceptance and refusal.
 */
#include <gtest/gtest.h>

#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/tests/order_panel_host_fake.h"
#include "analysis/trading/trade_order_panel.h"

namespace zenterm {
namespace {

// The defaults of maxPrice and maxHedge show whether the volume query ran: hedge arrives as 0 or
// 1, so -1 means it was never set. Setting result to a non-zero value makes the fakes report
// failure.
struct QueryLog {
  std::vector<std::string> calls;
  std::string maxContract;
  double maxPrice = 0;
  int maxHedge = -1;
  int result = 0;
};
// The fakes go into the adapter table as plain functions and cannot capture a fixture, so they
// find the log here. It is null outside a running QueryTest, and calling a fake then would
// dereference null.
QueryLog* g_log = nullptr;

int FakeTradeQuery(const char* from, const char* to, int) {
  g_log->calls.push_back(std::string("trade ") + from + "-" + to);
  return g_log->result;
}
// Both dates arrive as void* and are read as zero-terminated text, so the caller must pass
// character buffers.
int FakeStatistics(void* from, void* to) {
  g_log->calls.push_back(std::string("stats ") + static_cast<char*>(from) + "-" + static_cast<char*>(to));
  return g_log->result;
}
int FakeMoney(const char* from, const char* to) {
  g_log->calls.push_back(std::string("money ") + from + "-" + to);
  return g_log->result;
}
int FakeAccount(const char* date, int) {
  g_log->calls.push_back(std::string("account ") + date);
  return g_log->result;
}
int FakeMax(const char* contract, const char*, double price, int, int, int hedge) {
  g_log->maxContract = contract;
  g_log->maxPrice = price;
  g_log->maxHedge = hedge;
  g_log->calls.push_back("max");
  return g_log->result;
}

class FakeHost : public testing::FakeOrderPanelHost {
 public:
  explicit FakeHost(TradeLibrary& lib) : FakeOrderPanelHost(lib) { quote = {11995, 12005, 0}; }
  int ShowBox(std::string_view text, std::string_view, unsigned) override {
    boxes.emplace_back(text);
    return plat::IDYES;
  }
};

// Each test gets a new log and a new gate, because gtest builds a fresh fixture per test; an
// interval started in one test cannot refuse a query in the next.
class QueryTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    g_log = &log;
    TradeAdapterTable& t = tradeLibrary.Table();
    t.QueryTrade = FakeTradeQuery;
    t.QueryTradeStatistics = FakeStatistics;
    t.QueryMoneyHistory = FakeMoney;
    t.QueryTradingAccount = FakeAccount;
    t.QueryMaxOrderVolume = FakeMax;
  }
  void TearDown() override {
    g_log = nullptr;
    OrderFixture::TearDown();
  }
  QueryLog log;
  QueryGate gate;
};

TEST_F(QueryTest, IntervalIsSharedAndSurvivesTheTickWrap) {
  EXPECT_EQ(CheckUserRefresh(gate, 1000, false), "");
  const std::string refused = CheckUserRefresh(gate, 4000, false);
  // Only the first line of the refusal is compared; whatever follows the first CR LF is left open.
  EXPECT_EQ(refused.substr(0, refused.find("\r\n")), "为减轻对交易服务器的压力，两次查询之间应间隔 10 秒。");
  std::string start = "20261201", end = "20261210";
  const QueryPageResult page = RunQueryPage(gate, tradeLibrary.Table(), 5000, 0, start, end, true, false);
  // The page refuses 4 s after the accepted refresh, since both share the gate. Its wording is its
  // own: it lacks the 交易 found in the refresh message.
  EXPECT_EQ(page.text, "为减轻对服务器的压力，两次查询之间应间隔 10 秒。");
  EXPECT_TRUE(page.error);
  EXPECT_TRUE(log.calls.empty());
  // At 11000 the 10 s since the first query are over, so it is the true flag, a query still
  // pending, that refuses here.
  EXPECT_EQ(CheckUserRefresh(gate, 11000, true).rfind("前次查询尚未完成，请稍后重试。", 0), 0u);

  QueryGate wrap;
  // The gate must subtract in unsigned 32-bit arithmetic: 0x00000100 - 0xFFFFF000 is 0x1100, or
  // 4352 ms. A plain comparison of the two values would see time running backwards.
  EXPECT_TRUE(wrap.Accept(0xFFFFF000u));
  EXPECT_FALSE(wrap.Accept(0x00000100u)) << "4352 ms later across the wrap";
  EXPECT_TRUE(wrap.Accept(0x00002000u + 10000));
}

// The fixture's trading day is the upper limit for tab 3: 20261231 becomes 20261218, and a range
// wholly after it collapses to that one day. Tabs 4 and 5 send the same end date unchanged. Tabs 3
// and 4 refuse during trading time while tab 5 does not, and a refusal leaves the date strings as
// they were.
TEST_F(QueryTest, HistoryDates) {
  const struct {
    int tab;
    bool tradingTime;
    const char *start, *end;
    const char* text;
    const char* call;   // "" none
    const char *startAfter, *endAfter;
  } cases[] = {
      {3, false, "20261215", "20261201", "查询失败，起始日期应小于等于结束日期。", "", "20261215", "20261201"},
      {3, false, "20261201", "20261231", "正在查询历史成交...", "trade 20261201-20261218", "20261201", "20261218"},
      {3, false, "20261220", "20261231", "正在查询历史成交...", "trade 20261218-20261218", "20261218", "20261218"},
      {4, true, "20261201", "20261210", "交易时段内不允许查询交易统计。", "", "20261201", "20261210"},
      {3, true, "20261201", "20261210", "交易时段内不允许查询历史成交。", "", "20261201", "20261210"},
      {4, false, "20261201", "20261231", "正在查询交易统计...", "stats 20261201-20261231", "20261201", "20261231"},
      {5, true, "20261201", "20261231", "正在查询出入金...", "money 20261201-20261231", "20261201", "20261231"},
      {0, false, "20261201", "", "正在查询资金状况...", "account 20261201", "20261201", ""},
  };
  std::uint32_t now = 100000;
  for (const auto& c : cases) {
    log.calls.clear();
    std::string start = c.start, end = c.end;
    // Steps of exactly 10000 ms also pin the boundary: the two accepted trade queries in a row
    // show that a gap of 10 s is enough.
    now += 10000;
    const QueryPageResult r = RunQueryPage(gate, tradeLibrary.Table(), now, c.tab, start, end, true, c.tradingTime);
    EXPECT_EQ(r.text, c.text) << c.tab << c.start << c.end;
    EXPECT_EQ(log.calls, std::string(c.call).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    EXPECT_EQ(start, c.startAfter);
    EXPECT_EQ(end, c.endAfter);
  }
  log.result = 7;
  std::string start = "20261201", end = "20261210";
  EXPECT_EQ(RunQueryPage(gate, tradeLibrary.Table(), now + 10000, 5, start, end, true, false).text, "查询出入金失败 (7) ");
}

TEST_F(QueryTest, MaximumVolume) {
  FakeHost host{tradeLibrary};
  OrderPanel panel(host);
  panel.main.contract = "CF1601";
  panel.main.price = "当前价";
  // 当前价 is resolved through the host's quote of 11995 bid and 12005 ask.
  QueryMaxVolume(gate, 1000, panel, host, true);
  EXPECT_EQ(log.maxContract, "CF1601");
  EXPECT_EQ(log.maxPrice, 12005) << "the first ask price";
  EXPECT_EQ(log.maxHedge, 1);
  QueryMaxVolume(gate, 2000, panel, host, true);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "为减轻对交易服务器的压力，两次查询之间应间隔 10 秒。  ");
  panel.main.contract = "TA1601";
  // Hedge maps in reverse: true is sent as 0, false as 1.
  panel.main.hedge = true;
  panel.main.price = "3.2";
  QueryMaxVolume(gate, 3000, panel, host, true);
  EXPECT_EQ(log.maxContract, "TA1601") << "another contract is sent";
  EXPECT_EQ(log.maxPrice, 3.2);
  EXPECT_EQ(log.maxHedge, 0);
  panel.main.price = "";
  panel.main.contract = "SR1601";
  QueryMaxVolume(gate, 4000, panel, host, true);
  EXPECT_EQ(host.boxes.back(), "请填入正确的价格。  ");
  // The calls for CF1601 and TA1601 are the two; the empty price was refused before reaching the
  // library.
  EXPECT_EQ(log.calls.size(), 2u);
  panel.main.orderType = 1;
  log.result = 5;
  QueryMaxVolume(gate, 5000, panel, host, false);
  EXPECT_EQ(log.maxPrice, 0) << "market orders ask at price 0";
  EXPECT_EQ(host.boxes.back(), "查询可开数量失败(5)。  ");
}

}  // namespace
}  // namespace zenterm
