/*
 * Drives a MainTimer one tick at a time against fakes and checks what it sends, shows and leaves
 * in the shared state. A test sets the login record, the timer state or the fake host's inputs,
 * then calls Tick, which moves the fake clock and runs the timer. Requests leave through the
 * session and land in the fake link; UDP datagrams land in the recording sender. Many expectations
 * are exact tick numbers, so both the clock step and the number of ticks run before a check
 * matter.
 */
#include "onlinetrade/protocol/main_timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

using testing::FakeLink;
// The fake clock counts in days, so a second is 1/86400 of a unit and 0.2 * kSecond is one tick's
// step.
constexpr double kSecond = 1.0 / 86400;

// Literals here are UTF-8 while job rows, client rows and request bodies hold GBK, so Chinese text
// is converted before it goes in or is compared.
std::string Gbk(std::string_view s) { return plat::Utf8ToGbk(s); }

// Stands in for the main window: the plain members at the end are either answers a test sets
// beforehand or records of the calls the timer made, in call order.
struct FakeTimerHost : testing::QuietTimerHost {
  int Today() override { return today; }
  std::string ShowPriceDepth() override { return depthCode; }
  void EnableCombineEntrustButton() override { ++combineEnabled; }
  void SetNormalEntrustCode(const std::string& c) override { codes.push_back(c); }
  void ClearRequestPage() override { ++pageClears; }
  void RefreshOrderListOnScreen() override { ++orderRefreshes; }
  std::vector<std::string> QueryClients() override { return queryClients; }
  void ApplyPriceRecord(const std::string& r) override { quotes.push_back(r); }
  void ApplyArbiPriceRecord(const std::string& r) override { arbiQuotes.push_back(r); }
  std::vector<std::string> VisibleQuoteCodes() override { return visible; }
  std::vector<std::string> TicketCodes() override { return tickets; }
  void ShowBillWindow(const StringList& memo) override {
    bills.push_back(memo);
    // The callback runs before ShowBillWindow returns, so a test can call the timer again while
    // the outer tick is still inside the window.
    if (duringModal) duringModal();
  }
  bool ShowLockWindow(const std::string& prompt, const std::string& stored) override {
    locks.push_back({prompt, stored});
    return lockCancel;
  }
  void CloseMainWindow() override { ++closes; }
  void OpenMarginCentre(const std::string& url) override { opened.push_back(url); }

  std::string depthCode;
  // A fixed day keeps the dates in query bodies and the name of the order log the same on each
  // run.
  int today = 20261218;
  std::vector<std::string> queryClients, visible, tickets, codes, quotes, arbiQuotes, opened;
  std::vector<StringList> bills;
  std::vector<std::pair<std::string, std::string>> locks;
  std::function<void()> duringModal;
  bool lockCancel = false;
  int combineEnabled = 0, pageClears = 0, closes = 0, orderRefreshes = 0;
};

// Keeps each datagram instead of sending it and reports success, so tests compare the exact bytes
// for the two destinations separately.
struct RecordingSender : UdpPushSender {
  explicit RecordingSender(TROperator& op) : UdpPushSender(op, nullptr, nullptr) {}
  bool SendToBackEnd(const std::string& d) override {
    backEnd.push_back(d);
    return true;
  }
  bool SendToPriceServer(const std::string& d) override {
    price.push_back(d);
    return true;
  }
  std::vector<std::string> backEnd, price;
};

// The fixture starts logged in, with the line free and the startup and margin centre work marked
// as done. A plain tick therefore sends nothing of its own, and tests that need that work clear
// the flags again.
class MainTimerTest : public ::testing::Test {
 protected:
  MainTimerTest() {
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.ReadyToSend = true;
    op.ServerVersion = "2006";
    op.PasswordKind = 1;
    state.StartupRequestsDone = true;
    state.MarginCentreRequested = true;
    state.ProgramDir = dir.path();
  }
  // The clock moves before the timer runs, so a wait set up as 7.7 s is seen by the next tick as
  // 7.9 s.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      host.now += 0.2 * kSecond;
      timer.Tick();
    }
  }
  // Packets shorter than the 80-byte header, such as the line check "Test", carry no function
  // number and are left out.
  std::vector<int> SentFunctions() const {
    std::vector<int> f;
    for (const std::string& p : link.sent)
      if (p.size() >= 80) f.push_back(FakeLink::FunctionOf(p));
    return f;
  }
  // A cancel-and-replace row added `age` seconds ago for the given client and old-order status.
  std::string ReplaceRow(double age, const std::string& status, const std::string& client = "10001") {
    // Counting from zero, field 1 is the time added, field 3 the old order's number, field 10 its
    // status and field 13 the client. std::to_string keeps six decimals of a day, a step of about
    // 0.09 s, so ages should stay clear of a limit by more than that: 6.2 for a limit of 6.
    return "1|" + std::to_string(host.now - age * kSecond) + "|12|1001|cu2701|" + Gbk("买入") + "|" + Gbk("开仓") +
           "|72000|2|1|" + status + "|SHFE|A001|" + client + "|0|";
  }

  // Members are constructed in declaration order, so whatever the session and the timer take by
  // reference has to stand above them.
  plat::testing::TempDir dir;
  TROperator op;
  SessionModel model;
  testing::FakeHost host;
  FakeLink link;
  TradeSession session{op, model, host, link};
  MainTimerState state;
  FakeTimerHost timerHost;
  RecordingSender udp{op};
  ReturnsList returns;
  MainTimer timer{op, model, host, session, link, state, timerHost, udp, returns};
};

// A query forced out behind an unanswered order neither renames the wait nor the time-out: the
// order is what the trader waits for, and its outcome is the one reported unknown.
TEST_F(MainTimerTest, AQueryBehindAWaitingOrderLeavesTheLineToTheOrder) {
  SetRequestFunction(op, 5202);
  op.RequestBody = "x|";
  ASSERT_TRUE(session.SendRequest());
  SetRequestFunction(op, 5301);
  // The order has taken the line, so it is marked free by hand to let the query out behind it.
  op.ReadyToSend = true;
  ASSERT_TRUE(session.SendRequest());
  EXPECT_EQ(model.statusHint.Text, "正在等待『" + FunctionName(5202) + "』应答...");
  // With the tick's own 0.2 s the order has waited 8.3 s, which is past the limit.
  host.now += 8.1 * kSecond;
  Tick();
  EXPECT_EQ(model.statusHint.Text, "『" + FunctionName(5202) + "』请求等待应答超时！！！");
  // The hint appears on the tick that finds the time-out; the line in the returns list is looked
  // for one tick later.
  Tick();
  ASSERT_EQ(returns.Lines().size(), 1u);
  EXPECT_NE(returns.Lines()[0].find(FunctionName(5202)), std::string::npos) << returns.Lines()[0];
}

TEST_F(MainTimerTest, AnswerTimeoutShowsRedTextAndFreesTheOrderButtons) {
  SetRequestFunction(op, 5202);
  op.RequestBody = "x|";
  ASSERT_TRUE(session.SendRequest());
  state.CanPlaceNormalOrder = false;
  // These two steps bracket the limit: 7.7 + 0.2 = 7.9 s still waits, and another 0.2 + 0.2 brings
  // it to 8.3 s, which times out.
  host.now += 7.7 * kSecond;
  Tick();
  EXPECT_FALSE(op.ReadyToSend);
  EXPECT_EQ(timerHost.combineEnabled, 0);
  host.now += 0.2 * kSecond;
  Tick();
  EXPECT_TRUE(op.ReadyToSend);
  EXPECT_EQ(model.statusHint.Text, "『" + FunctionName(5202) + "』请求等待应答超时！！！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
  EXPECT_TRUE(state.CanPlaceNormalOrder);
  EXPECT_EQ(timerHost.combineEnabled, 1);
  // The order's outcome is unknown: a red line in the returns list, and its list is asked for.
  Tick();
  ASSERT_EQ(returns.Lines().size(), 1u);
  EXPECT_NE(returns.Lines()[0].find("委托状态未知"), std::string::npos) << returns.Lines()[0];
  EXPECT_EQ(timerHost.orderRefreshes, 1);
  Tick(3);
  EXPECT_EQ(timerHost.orderRefreshes, 1) << "once";
}

// A line check the link does not take counts as a broken link, with no box.
TEST_F(MainTimerTest, ARefusedLineCheckBreaksTheLink) {
  // The line check goes out on the 100th tick, so 100 ticks are just enough to meet the refusal.
  link.shortSend = true;
  Tick(100);
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(model.linkStatus.Text, "通讯断开");
  EXPECT_TRUE(session.ReconnectTimerEnabled());
  EXPECT_TRUE(host.boxes.empty());
}

// The same status digit means different things by server version: "5" brings the replacement under
// 2006 but leaves the job waiting under 2005, where "3" brings it. Each case holds one job and
// checks that it is either removed or asked about again.
TEST_F(MainTimerTest, ReplaceJobsByTheOldOrdersStatus) {
  struct Case {
    const char* version;
    const char* status;
    double age;
    int replacements;
    bool removed;
    bool warned;
  };
  const Case cases[] = {
      {"2006", "5", 1, 1, true, false},   // partly cancelled: replaced once
      {"2006", "6", 1, 1, true, false},
      {"2006", "8", 1, 0, true, false},   // filled: nothing to replace
      {"2006", "2", 6.2, 0, true, true},  // still accepted after 6 s: given up
      {"2006", "2", 1, 0, false, false},  // still accepted: asked again
      {"2005", "3", 1, 1, true, false},
      {"2005", "5", 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.status);
    op.ServerVersion = c.version;
    // A case that sent something leaves the line busy, so it is freed before the next one.
    op.ReadyToSend = true;
    link.sent.clear();
    host.boxes.clear();
    state.PendingList = {ReplaceRow(c.age, c.status)};
    // The timer is called directly, without the fixture's clock step, so the age in the table is
    // the age the job has.
    timer.Tick();
    std::vector<int> sent = SentFunctions();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 5202), c.replacements);
    EXPECT_EQ(state.PendingList.empty(), c.removed);
    // A job that stays sends one status query in this tick; a job that ends sends none, whether it
    // was replaced, filled or given up.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 5301), c.removed ? 0 : 1);
    EXPECT_EQ(host.boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(host.boxes[0],
                "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！");
    }
  }
}

TEST_F(MainTimerTest, ReplacementOrderBodyAndOrderLog) {
  std::filesystem::create_directories(dir / "10001/Log");
  state.PendingList = {ReplaceRow(1, "5")};
  Tick();
  ASSERT_EQ(SentFunctions(), std::vector<int>{5202});
  // For the login's own client the exchange and trading code fields stay empty, although the row
  // holds SHFE and A001. The agent's client below gets both filled in and a different tail after
  // the quantity.
  std::string expected = "0||10001|123456|||cu2701|" + OpenCloseCode(Gbk("开仓")) + "|" + BuySellCode(Gbk("买入")) +
                         "|72000|2||1||";
  EXPECT_EQ(FakeLink::BodyOf(link.sent[0]), expected);
  EXPECT_EQ(timerHost.codes, std::vector<std::string>{"cu2701"});
  std::ifstream log(OrderLogPath(dir.path(), 10001, 20261218));
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  // The log holds each entry as hex of scrambled text. getline drops only the line feed, so the
  // carriage return is cut off before decoding.
  std::string text = HexToUnscramble(line.substr(0, line.find('\r')));
  EXPECT_NE(text.find("|10001|A001|"), std::string::npos) << plat::GbkToUtf8(text);
  EXPECT_NE(text.find(Gbk("|投机|72000|2|")), std::string::npos) << plat::GbkToUtf8(text);

  // For an agent's client the client's own password goes with it, and no log line.
  link.sent.clear();
  op.ReadyToSend = true;
  // An agent's client row is number, name, password; the password 222222 then replaces the login's
  // 123456 in the body.
  model.AgentClients = {"10002|" + Gbk("李四") + "|222222|"};
  state.PendingList = {ReplaceRow(1, "5", "10002")};
  Tick();
  ASSERT_EQ(SentFunctions(), std::vector<int>{5202});
  EXPECT_EQ(FakeLink::BodyOf(link.sent[0]), "0||10002|222222|SHFE|A001|cu2701|" + OpenCloseCode(Gbk("开仓")) + "|" +
                                                BuySellCode(Gbk("买入")) + "|72000|2|1|");
}

// Follows one job from its first query to its replacement. Five ticks give a single query, because
// the next one waits until ReplaceQueryAnswered is called with the sequence number of the first.
TEST_F(MainTimerTest, AWaitingJobKeepsOneStatusQueryOutstanding) {
  state.PendingList = {ReplaceRow(0, "2")};
  Tick(5);
  ASSERT_EQ(SentFunctions(), std::vector<int>{5301});
  EXPECT_EQ(timerHost.pageClears, 1);
  std::string body = FakeLink::BodyOf(link.sent[0]);
  // The job's own order (1001) comes first: the query starts just above it, for its contract.
  EXPECT_EQ(body, "0||10001|123456|cu2701|20261218|20261218|00001002|2|123456789ABCEF|0.00|10001|123456|");
  // The sequence number stands left-aligned in the four bytes from offset 68; stoi stops at the
  // blanks after it.
  int seq = std::stoi(link.sent[0].substr(68, 4));
  // A number that belongs to no outstanding query is refused and leaves the wait as it was.
  EXPECT_FALSE(timer.ReplaceQueryAnswered(seq + 1));
  EXPECT_TRUE(timer.ReplaceQueryAnswered(seq));
  Tick();
  EXPECT_EQ(SentFunctions(), (std::vector<int>{5301, 5301}));
  // The answer reports the order cancelled: the replacement goes out and the job ends.
  state.PendingList[0] = SetField(state.PendingList[0], "5", 10);
  // The second query is still unanswered here. The changed status alone ends the job, and its
  // outstanding query is dropped with it, so the count returns to zero.
  Tick(3);
  EXPECT_EQ(SentFunctions(), (std::vector<int>{5301, 5301, 5202}));
  EXPECT_TRUE(state.PendingList.empty());
  EXPECT_EQ(timer.ReplaceQueriesOutstanding(), 0);
}

// Two independent counters run: datagrams every 65 ticks (13 s) and the line check every 100 ticks
// (20 s). In 200 ticks that makes three rounds and two checks.
TEST_F(MainTimerTest, KeepAlivesOnlyWhileConnected) {
  timerHost.queryClients = {"全部", "10001 张三", "10002 李四"};
  std::vector<int> keepTicks, testTicks;
  for (int t = 1; t <= 200; ++t) {
    // Sizes are taken before the tick so that growth can be tied to that tick's number.
    std::size_t k = udp.backEnd.size(), s = link.sent.size();
    Tick();
    if (udp.backEnd.size() > k) keepTicks.push_back(t);
    if (link.sent.size() > s) testTicks.push_back(t);
  }
  EXPECT_EQ(keepTicks, (std::vector<int>{65, 130, 195}));
  EXPECT_EQ(testTicks, (std::vector<int>{100, 200}));
  EXPECT_EQ(link.sent.back(), "Test");
  // Three rounds times two clients give six datagrams; the first entry of the list, which stands
  // for all clients, gets none. Only the number before the blank is sent.
  ASSERT_EQ(udp.backEnd.size(), 6u);
  // The literal is split after \x02 because a hex escape would otherwise take the digits that
  // follow into itself.
  EXPECT_EQ(udp.backEnd[0], "\x02" "10001|KeepConnect");
  EXPECT_EQ(udp.backEnd[1], "\x02" "10002|KeepConnect");

  link.connected = false;
  link.sent.clear();
  udp.backEnd.clear();
  state.QuoteCodesChanged = false;
  Tick(200);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(udp.backEnd.empty());
  EXPECT_TRUE(state.QuoteCodesChanged);   // the subscription is renewed all the same
}

TEST_F(MainTimerTest, SubscriptionListsEachCodeOnceInOrder) {
  op.ShowQuotes = true;
  state.SubscribeVisibleRows = true;
  state.QuoteCodesChanged = true;
  timerHost.visible = {"cu2701", "SR701", "cu2701"};
  timerHost.tickets = {"SR701", "m2701"};
  Tick();
  ASSERT_EQ(udp.price.size(), 1u);
  // Visible rows come first, then the order tickets, and a code already listed is skipped: the
  // second cu2701 and the ticket's SR701 disappear. Each code ends with a comma, the last one too.
  EXPECT_EQ(udp.price[0], "\x02" "10001|Login|cu2701,SR701,m2701,|");
  Tick();
  EXPECT_EQ(udp.price.size(), 1u);   // nothing changed
  // The depth window switched to a code not yet subscribed.
  timerHost.depthCode = "cu2702";
  Tick();
  ASSERT_EQ(udp.price.size(), 2u);
  // The new depth code takes its place between the visible rows and the tickets, and its change
  // alone is enough to send the list again.
  EXPECT_EQ(udp.price[1], "\x02" "10001|Login|cu2701,SR701,cu2702,m2701,|");
}

// Each queue has its own allowance: of 60 records 51 go in the first tick and 9 in the second,
// oldest first, while the 3 in the other queue are not held up.
TEST_F(MainTimerTest, QuoteRecordsAtMost51PerQueuePerTick) {
  for (int i = 0; i < 60; ++i) state.PriceRecordQueue.push_back("q" + std::to_string(i));
  for (int i = 0; i < 3; ++i) state.ArbiPriceRecordQueue.push_back("a" + std::to_string(i));
  Tick();
  EXPECT_EQ(timerHost.quotes.size(), 51u);
  EXPECT_EQ(timerHost.arbiQuotes.size(), 3u);
  Tick();
  EXPECT_EQ(timerHost.quotes.size(), 60u);
  EXPECT_EQ(timerHost.quotes.back(), "q59");
}

// At five ticks a second 60 s is the 300th tick, so 299 must still show nothing. The window gets
// the trade password in its scrambled stored form, and a cancelled lock closes the main window.
TEST_F(MainTimerTest, IdleLockOpensOnceAtItsTick) {
  state.IdleLockOption = true;
  state.LockSeconds = 60;
  timerHost.lockCancel = true;
  Tick(299);
  EXPECT_TRUE(timerHost.locks.empty());
  Tick();
  ASSERT_EQ(timerHost.locks.size(), 1u);
  EXPECT_EQ(timerHost.locks[0].first, "交易密码：");
  EXPECT_EQ(UnscrambleStoredText(timerHost.locks[0].second), std::optional<std::string>("123456"));
  EXPECT_EQ(timerHost.closes, 1);
  Tick(10);
  EXPECT_EQ(timerHost.locks.size(), 1u);
}

// A modal window keeps the outer tick from returning while timer events go on. The nested ticks
// must still run the time-out and both keep-alive counters, but must not open the bill again or
// apply quotes.
TEST_F(MainTimerTest, ModalWindowOfATickKeepsTimeoutAndKeepAlivesGoing) {
  state.ShowBillFlag = true;
  state.BillLines = {"a"};
  for (int i = 0; i < 5; ++i) state.PriceRecordQueue.push_back("q");
  SetRequestFunction(op, 5300);
  op.RequestBody = "x|";
  timerHost.duringModal = [&] {
    ASSERT_TRUE(session.SendRequest());
    host.now += 8 * kSecond;
    // These ticks leave the clock alone, so the 8 s added above are the whole wait.
    for (int i = 0; i < 100; ++i) timer.Tick();
  };
  Tick();
  // The outer tick and 100 nested ones make 101; the counter restarts at 65, which leaves 36.
  EXPECT_EQ(state.KeepConnectTicks, 101 - 65);
  EXPECT_EQ(udp.backEnd.size(), 1u);
  EXPECT_EQ(link.sent.back(), "Test");
  EXPECT_TRUE(op.ReadyToSend);   // the time-out ran inside the modal window
  EXPECT_EQ(timerHost.bills.size(), 1u);
  EXPECT_EQ(timerHost.quotes.size(), 5u);   // applied once, by the outer tick
  EXPECT_TRUE(state.BillConfirmPending);
}

TEST_F(MainTimerTest, StartupRequestsOnce) {
  state.StartupRequestsDone = false;
  state.MarginCentreRequested = false;
  op.ShowQuotes = op.SystemInfoFlag = true;
  op.BillConfirmFlag = "1";
  op.ClientKindText = "01";
  op.LastTradeDate = "20261217";
  op.LastLoginTime = "93005";
  Tick();
  // All six requests go out in one tick and in this order, without waiting for an answer between
  // them.
  EXPECT_EQ(SentFunctions(), (std::vector<int>{5308, 5998, 5306, 5420, 5309, 5507}));
  EXPECT_EQ(FakeLink::BodyOf(link.sent[2]), "0||10001|123456|0|0|0|20261217|");
  EXPECT_EQ(FakeLink::BodyOf(link.sent[5]), "0||10001|123456|||||||");
  EXPECT_EQ(state.LastTradeDate, "2026年12月17日");
  // The login time comes without its leading zero, so 93005 has to be filled to six digits before
  // it is split.
  EXPECT_EQ(state.LastLoginTime, "09:30:05");
  EXPECT_TRUE(state.BillForConfirm);
  Tick();
  EXPECT_EQ(SentFunctions().size(), 6u);   // once per main window
}

// Two things stop a second opening: a flag in the state for this window and a marker file for the
// day. Clearing only the flag shows that the file does its part.
TEST_F(MainTimerTest, MarginCentreOpensOnceADayWithEncodedValues) {
  std::filesystem::create_directories(dir / "10001");
  op.MarginCentreAddress = "https://cfmmc.example";
  state.MarginCentreMode = "1";
  state.MarginCentreCompany = "Q&A";
  state.MarginCentreKeyId = "k 1";
  state.MarginCentrePassword = "p=w";
  // The mark of the day is the file's own date, which the machine's clock gives.
  timerHost.today = TodayAsInt();
  Tick();
  state.MarginCentreOpened = false;   // a new main window the same day
  Tick();
  const std::vector<std::string>& opened = timerHost.opened;
  ASSERT_EQ(opened.size(), 1u);
  // Without encoding, the & in "Q&A" would end the company value and the = in "p=w" would blur the
  // password's bounds.
  EXPECT_EQ(opened[0], "https://cfmmc.example/loginByKey.do?companyID=Q%26A&userid=10001&keyid=k%201&passwd=p%3Dw");
  EXPECT_TRUE(std::filesystem::exists(dir / "10001/ShowCfmmcBill.ini"));
}

TEST_F(MainTimerTest, ExchangeClocksRotateAndMissingQuotesWarnOnce) {
  host.now = 0.5;   // 12:00:00 after the first tick's 0.2 s
  Tick();
  EXPECT_EQ(state.ClockLine, "12:00:00");
  op.ShowExchangeTimes = true;
  // The offsets are milliseconds added to the local clock, one for each exchange in display order:
  // +1 minute, -1 minute, none, +1 hour.
  state.ExchangeTimeOffsets = {60000, -60000, 0, 3600000};
  std::vector<std::string> shown;
  for (int t = 0; t < 20; ++t) {
    std::string before = state.ClockLine;
    // Twenty ticks are four seconds, and the line changes once a second. Each change moves on to
    // the next exchange, so at 12:00:02 Dalian shows 11:59:02.
    Tick();
    if (state.ClockLine != before) shown.push_back(state.ClockLine);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"郑州时间：12:01:01", "大连时间：11:59:02", "上海时间：12:00:03",
                                             "中金时间：13:00:04"}));

  op.ShowQuotes = true;
  Tick(40);
  EXPECT_TRUE(returns.Lines().empty()) << "no registration went out yet";
  state.QuotesAsked = true;
  // The wait for quotes counts from the registration, not from the 40 ticks before it: 29 more
  // ticks stay silent, and by 69 exactly one warning stands.
  Tick(29);
  EXPECT_TRUE(returns.Lines().empty());
  Tick(40);
  EXPECT_EQ(returns.Lines(), std::vector<std::string>{"警告：不能接收行情信息，请检查配置！"});
}

TEST(MainTimerText, BillMemoAndDetailRows) {
  StringList bill = {"a", "", "  ", "", "\x1B" "1234x", "b\x0C", "c"};
  // A run of blank lines shrinks to one, an escape sequence of five characters becomes 30 blanks,
  // and a line holding a form feed is dropped whole.
  EXPECT_EQ(BillMemoLines(bill), (StringList{"a", "", std::string(30, ' ') + "x", "c"}));
  StringList rows = {"r1", "r2"};
  // Kinds 1 and 3 give both rows the same label, while kind 2 labels the first row normal and the
  // second triggered.
  const std::pair<int, StringList> cases[] = {
      {1, {"普通委托|r1", "普通委托|r2"}},
      {3, {"触发委托|r1", "触发委托|r2"}},
      {2, {"普通委托|r1", "触发委托|r2"}},
  };
  for (const auto& [kind, want] : cases) {
    StringList got = EntrustDetailListRows(rows, kind);
    for (std::string& r : got) r = plat::GbkToUtf8(r);
    EXPECT_EQ(got, want) << kind;
  }
  EXPECT_EQ(UrlEncode("a b&c=d~"), "a%20b%26c%3Dd~");
}

}  // namespace
}  // namespace deltrex
