// The trading session against the simulated trade back end: login, the one-request hand-over,
// lost connections with the silent re-login, kicks, refusals and the bank polls.
#include "adapter/trade_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "adapter/tests/trade_sim_market.h"
#include "sim/trade_server.h"

namespace kobaltrader {
namespace {

// A post as HostPost received it, with the parts packed into wParam taken apart. The text is
// copied at the moment of the post, while lParam stays raw: a state number, zero, or the address
// of a block.
struct Posted {
  std::uint32_t code;
  bool error;
  std::uint32_t generation;
  std::intptr_t lParam;
  std::string text;  // UTF-8 of a text block
};

// The host's window: what the adapter posts, in order.
struct Host {
  // Guards events and onPost, which the posting threads and the test thread share.
  std::mutex mu;
  std::condition_variable cv;
  // Grows for the whole test and is not cleared between two logins, so an index taken from Posts()
  // stays valid as a mark for later searches.
  std::vector<Posted> events;
  TradeSession* session = nullptr;
  std::function<void(const Posted&)> onPost;  // called on the posting thread, outside the lock
};
// HostPost is a plain function without a context argument, so it finds the running test's Host
// through this pointer.
Host* gHost = nullptr;

// Records a post under the lock and then runs the test's hook, if there is one. It turns down any
// window or message other than the 77 and 2566 that the tests hand to Start.
bool HostPost(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (window != 77 || message != 2566) return false;
  Posted p{EventCodeOf(wParam), IsErrorEvent(wParam), GenerationOf(wParam), lParam, {}};
  // These posts carry text behind lParam; other codes carry numbers or binary records, which must
  // not be converted as GBK. For a refused cancel the block starts with the order number, so text
  // holds that number and not the reason.
  const bool textBlock = p.error || p.code == kEventBankBalance || p.code == kEventBankToFutures ||
                         p.code == kEventFuturesToBank || p.code == kEventPrompt;
  // Small values such as a connection state of 1 are numbers and not addresses, so they must not
  // be dereferenced.
  if (lParam > 0x10000 && textBlock) p.text = plat::GbkToUtf8(reinterpret_cast<const char*>(lParam));
  std::function<void(const Posted&)> onPost;
  {
    std::lock_guard lock(gHost->mu);
    gHost->events.push_back(p);
    gHost->cv.notify_all();
    // The hook is copied under the lock and called after it is released, so it may block or let
    // other threads use the Host. The event is already visible by then, and a waiting test can
    // wake before the hook has run.
    onPost = gHost->onPost;
  }
  if (onPost) onPost(p);
  return true;
}

// Gives each test its own market, server, host and session. A test adjusts config_ first and then
// calls Login, because the settings are handed over in Start.
class TradeSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHost = &host_;
    AddCopperMarket(model_);
    // Runs before the investor is set because it fills the server part of config_ alone; the
    // account it registers matches the investor and password below.
    StartServer({});
    config_.investor = "00123";
    config_.password = "pw123";
    // Short pauses keep reconnections and bank polls within milliseconds; tests that need a slow
    // or cut-off poll override them before logging in.
    config_.timings.reconnectPauseMs = 20;
    config_.timings.pollFirstMs = 10;
    config_.timings.pollNextMs = 10;
    config_.timings.pollLimitMs = 2000;
  }
  void TearDown() override {
    // The session ends first, while the server it talks to and the Host it posts to still exist.
    session_.Finalize();
    // Every request went out as a server that keeps to the protocol reads it.
    for (const std::string& b : server_->Breaches()) ADD_FAILURE() << b;
    server_->Stop();
    // Cleared last, since HostPost dereferences it without a check.
    gHost = nullptr;
  }

  // (Re)starts the back end with these settings of the run and points the session at it.
  void StartServer(sim::TradeServerOptions opt) {
    // A restart gives the server a new port, key and tag, so config_.server is filled again below;
    // a session must not be running on the old one.
    if (server_) server_->Stop();
    opt.accounts.push_back({"00123", "pw123"});
    server_ = std::make_unique<sim::TradeServer>(model_, log_, opt);
    // Port 0 leaves the choice of a free port to the system, and the real one is read back
    // afterwards. A failed ASSERT here leaves this helper, not the calling test.
    ASSERT_TRUE(server_->Start(0));
    config_.server.address = "127.0.0.1";
    config_.server.port = server_->Port();
    config_.server.publicKey = server_->PublicKeyDer();
    const auto tag = server_->Tag();
    std::copy(tag.begin(), tag.end(), config_.server.serverTag.begin());
  }

  // Start must return 0 and the connected state must be posted. The login block is a separate
  // event, which a test has to wait for itself.
  void Login() {
    ASSERT_EQ(session_.Start({HostPost, 77, 2566}, config_), 0) << session_.ErrorText();
    ASSERT_TRUE(WaitFor([](const Posted& p) { return p.code == kEventConnection && p.lParam == 1; }));
  }

  // Waits (bounded) until an event matching pred has been posted; returns it.
  std::optional<Posted> WaitFor(const std::function<bool(const Posted&)>& pred, std::size_t from = 0) {
    // The search covers events already posted as well as new ones, beginning at index from. The
    // predicate runs with the Host locked, so it must not call Count or Posts. After ten seconds
    // without a match the result is empty.
    std::unique_lock lock(host_.mu);
    std::optional<Posted> found;
    host_.cv.wait_for(lock, std::chrono::seconds(10), [&] {
      for (std::size_t i = from; i < host_.events.size(); ++i)
        if (pred(host_.events[i])) {
          found = host_.events[i];
          return true;
        }
      return false;
    });
    return found;
  }
  // Counts successful posts of a code, end markers with lParam 0 included; errors are left out.
  // With a value given, lParam must equal it too.
  std::size_t Count(std::uint32_t code, std::optional<std::intptr_t> value = std::nullopt) {
    std::lock_guard lock(host_.mu);
    return std::count_if(host_.events.begin(), host_.events.end(), [&](const Posted& p) {
      return p.code == code && !p.error && (!value || p.lParam == *value);
    });
  }
  // The number of posts so far is also the index of the next one, which is why tests keep it as a
  // mark for WaitFor.
  std::size_t Posts() {
    std::lock_guard lock(host_.mu);
    return host_.events.size();
  }
  static auto Is(std::uint32_t code, bool error) {
    return [=](const Posted& p) { return p.code == code && p.error == error; };
  }
  // The states these tests meet are 1 for connected, -1 for a lost line, -2 for a kick and -3 for
  // a refused re-login.
  static auto Connection(std::intptr_t state) {
    return [=](const Posted& p) { return p.code == kEventConnection && p.lParam == state; };
  }
  static TradeRequest Query(int type, int function, std::uint32_t event) {
    TradeRequest r;
    r.type = type;
    r.function = function;
    r.event = event;
    return r;
  }

  // Members are destroyed in reverse order, so the session goes before the server, and the server
  // before the model and log it was built with.
  Host host_;
  sim::EventLog log_;
  sim::MarketModel model_;
  std::unique_ptr<sim::TradeServer> server_;
  SessionConfig config_;
  TradeSession session_;
};

TEST_F(TradeSessionTest, LoginPostsItsBlockOnceAndEveryEventCarriesTheGeneration) {
  Login();
  const auto login = WaitFor(Is(kEventLogin, false));
  ASSERT_TRUE(login);
  ASSERT_NE(login->lParam, 0);
  // On success lParam is the address of the login record, which is readable until FreeBlock is
  // called on it.
  const auto* block = reinterpret_cast<const CZentrikLoginField*>(login->lParam);
  EXPECT_STREQ(block->CustomerFile, ".\\00123.txt");
  EXPECT_EQ(login->generation, session_.Generation());
  session_.FreeBlock(reinterpret_cast<void*>(login->lParam));
  EXPECT_FALSE(session_.TradeDate().empty());

  // Two sessions of the same object must differ in generation, so that a host can tell a late post
  // of the first from one of the second.
  const std::uint32_t first = session_.Generation();
  session_.Finalize();
  Login();
  EXPECT_NE(session_.Generation(), first);
  // Starting at index 2 passes over the connection and login posts of the first session, which
  // carry the old generation.
  EXPECT_EQ(WaitFor(Is(kEventLogin, false), 2)->generation, session_.Generation());
}

TEST_F(TradeSessionTest, StartRefusesMissingSettingsAndASecondSession) {
  // Each case spoils one setting in fresh copies, so config_ stays good for the login after the
  // loop.
  struct Case {
    void (*spoil)(SessionConfig&, HostLink&);
  } cases[] = {
      {[](SessionConfig& c, HostLink&) { c.server.address.clear(); }},
      {[](SessionConfig& c, HostLink&) { c.server.port = 0; }},
      {[](SessionConfig& c, HostLink&) { c.investor.clear(); }},
      {[](SessionConfig&, HostLink& h) { h.post = nullptr; }},
  };
  for (const Case& c : cases) {
    SessionConfig config = config_;
    HostLink host{HostPost, 77, 2566};
    c.spoil(config, host);
    EXPECT_EQ(session_.Start(host, config), -1);
    EXPECT_EQ(session_.ErrorText(), "线程启动参数错误");
  }
  // The refused starts must leave no trace: a proper login still works, and the next Start fails
  // because a session is now running.
  Login();
  EXPECT_EQ(session_.Start({HostPost, 77, 2566}, config_), -1);
  EXPECT_EQ(session_.ErrorText(), "线程重复启动");
}

TEST_F(TradeSessionTest, RefusedFirstLoginFailsWithTheServersText) {
  config_.password = "wrong";
  // The first login is settled inside Start: the refusal comes back as -1 with the server's text,
  // and nothing is posted to the window.
  EXPECT_EQ(session_.Start({HostPost, 77, 2566}, config_), -1);
  EXPECT_EQ(session_.ErrorText(), "客户号或密码错误");
  EXPECT_EQ(Posts(), 0u);
}

TEST_F(TradeSessionTest, BusyQueryLeavesTheRunningRequestAloneAndALostLineEndsIt) {
  Login();
  // Without an answer the first request stays open, which keeps the session busy for as long as
  // the test needs.
  server_->SetSilent(true);
  const std::size_t sent = server_->Requests().size();
  session_.Submit(Query(10, 6019, kEventOrder), false, "前次查询尚未完成，请稍后重试（P9）。");
  // The second query may be submitted once the first has reached the server; earlier, the test
  // would not prove that it met a running request.
  ASSERT_TRUE(server_->WaitForRequests(sent + 1, 5000));
  // The last argument is the text the session posts, as an error of the query's own event, when it
  // finds another request running.
  session_.Submit(Query(8, 6014, kEventPosition), false, "前次查询尚未完成，请稍后重试（P4）。");
  const auto busy = WaitFor(Is(kEventPosition, true));
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->text, "前次查询尚未完成，请稍后重试（P4）。");
  EXPECT_EQ(server_->Requests().size(), sent + 1);  // the busy query never went out
  // The running request has neither ended nor been answered because of the busy one.
  EXPECT_EQ(Count(kEventOrder), 0u);

  const std::size_t mark = Posts();
  // Answers are switched on again before the line is cut, since the silent re-login needs one.
  server_->SetSilent(false);
  ASSERT_GE(server_->DropConnections(), 1);
  // The open request fails on its own event with the receive error, apart from the change of the
  // connection state.
  const auto failed = WaitFor(Is(kEventOrder, true), mark);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, "接收数据失败");
  ASSERT_TRUE(WaitFor(Connection(-1), mark));
  ASSERT_TRUE(WaitFor(Connection(1), mark));
  EXPECT_EQ(Count(kEventLogin), 1u);  // the re-login is silent

  // The session serves again after the reconnection.
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  // The list is empty in a fresh market, so the answer is the end marker alone, with lParam 0.
  session_.Submit(Query(10, 6019, kEventOrder), true, "");
  ASSERT_TRUE(WaitFor([](const Posted& p) { return p.code == kEventOrder && !p.error && p.lParam == 0; }));
}

TEST_F(TradeSessionTest, RefusedReloginEndsTheSession) {
  Login();
  // Set after the first login, so that the refusal meets the automatic re-login and not Start.
  server_->SetRefuseLogins(true);
  server_->DropConnections();
  ASSERT_TRUE(WaitFor(Connection(-3)));
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  // A request after the end of the session is still answered, with an error on its own event, so a
  // host does not wait in vain.
  session_.Submit(Query(10, 6019, kEventOrder), true, "");
  const auto failed = WaitFor(Is(kEventOrder, true));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, "未连通服务器");
}

TEST_F(TradeSessionTest, KickEndsTheSessionWithoutReconnecting) {
  Login();
  ASSERT_EQ(server_->Kick(), 1);
  ASSERT_TRUE(WaitFor(Connection(-2)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // ten reconnection pauses
  // The one connected state is that of the login; a reconnection after the kick would have posted
  // a second.
  EXPECT_EQ(Count(kEventConnection, 1), 1u);
  EXPECT_EQ(session_.ErrorText(), "被其他同名用户踢出");
}

TEST_F(TradeSessionTest, OrderInsertThenCancelAcceptedAndRefused) {
  Login();
  TradeRequest insert = Query(kRequestOrderInsert, 6021, kEventOrderChanged);
  insert.fields = {"SHFE", "cu2601", "0", "0", "0", "1", "10.00", "00123", "", ""};  // a buy far below the market, on the tick
  // The same order in the host's coding. Direction 1 is a buy here, while the wire field and the
  // posted record say 0; hedge value 1 likewise goes out as 0.
  insert.order = {"SHFE", "cu2601", 1, 0, 1, 10.0, 1};
  // InsertOrder hands the result back directly, with the order number as its text on success, and
  // the session posts the order record as well.
  const OrderInsertResult placed = session_.InsertOrder(insert);
  ASSERT_EQ(placed.code, 0) << placed.text;
  const auto posted = WaitFor(Is(kEventOrderChanged, false));
  ASSERT_TRUE(posted);
  const auto* order = reinterpret_cast<const CZentrikOrderField*>(posted->lParam);
  EXPECT_EQ(order->OrderNo, placed.text);
  EXPECT_EQ(plat::GbkToUtf8(order->StatusText), "未报");
  EXPECT_EQ(order->Direction, '0');
  // A buy at 10 against a last price of 75000 cannot fill, so the whole volume of 1 is left and
  // the order can be cancelled below.
  EXPECT_EQ(order->VolumeLeft, 1);

  TradeRequest cancel = Query(kRequestOrderCancel, 6022, kEventCancel);
  cancel.fields = {placed.text, "", ""};
  // The order number goes out as a field and is also set in the request's own order record.
  PutText(cancel.cancelled.OrderNo, placed.text);
  // Matches an order record by its status text. The lParam test keeps a zero from being
  // dereferenced. Each scan reads earlier records again through their addresses, so this test must
  // not free any of them.
  const auto withStatus = [](const char* status) {
    return [=](const Posted& p) {
      return p.code == kEventOrderChanged && p.lParam &&
             plat::GbkToUtf8(reinterpret_cast<const CZentrikOrderField*>(p.lParam)->StatusText) == status;
    };
  };
  session_.Submit(cancel, true, "");
  const auto pending = WaitFor(withStatus("待撤"));
  ASSERT_TRUE(pending);
  // An accepted cancel shows as submit status 1, a refused one further down as 5.
  EXPECT_EQ(reinterpret_cast<const CZentrikOrderField*>(pending->lParam)->SubmitStatus, '1');

  session_.Submit(cancel, true, "");  // cancelled already: the server refuses
  const auto refused = WaitFor(Is(kEventCancel, true));
  ASSERT_TRUE(refused);
  // The error block of a cancel is a fixed layout: the order number from byte 0 and the reason
  // from byte 13. The reason therefore has to be read through the address and not from
  // Posted::text.
  const auto* record = reinterpret_cast<const char*>(refused->lParam);
  EXPECT_EQ(std::string(record), placed.text);
  EXPECT_EQ(plat::GbkToUtf8(record + 13), "委托不可撤");
  // Besides the error, the order is posted again with the refused status, so that it does not stay
  // shown as waiting for its cancellation.
  const auto rejected = WaitFor(withStatus("拒撤"));
  ASSERT_TRUE(rejected);
  EXPECT_EQ(reinterpret_cast<const CZentrikOrderField*>(rejected->lParam)->SubmitStatus, '5');
}

TEST_F(TradeSessionTest, PasswordChangeChecksTheCurrentPassword) {
  Login();
  TradeRequest change = Query(kRequestPassword, 6023, kEventPasswordChanged);
  change.oldPassword = "nope";
  change.newPassword = "pw456";
  session_.Submit(change, true, "");
  const auto wrong = WaitFor(Is(kEventPasswordChanged, true));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->text, "输入的“当前密码”不正确。  ");
  // Counted after the refusal, so the one further request expected below belongs to the change
  // with the right password.
  const std::size_t sent = server_->Requests().size();

  change.oldPassword = "pw123";
  session_.Submit(change, true, "");
  const auto changed = WaitFor(Is(kEventPasswordChanged, false));
  ASSERT_TRUE(changed);
  // Success carries no block.
  EXPECT_EQ(changed->lParam, 0);
  EXPECT_EQ(server_->Requests().size(), sent + 1);
}

TEST_F(TradeSessionTest, MaximumVolumeRecordCarriesTheRequestsOrder) {
  Login();
  TradeRequest query = Query(4, 6044, kEventMaxVolume);
  query.fields = {"cu2601", "SHFE", "75000.00", "0", "2", "1"};
  // The posted record takes direction, offset and hedge from here, each in the record's own
  // coding: 0 becomes '1', 2 becomes '3' and 1 becomes '1'.
  query.order = {"SHFE", "cu2601", 0, 2, 1, 75000, 0};
  session_.Submit(query, false, "前次查询尚未完成，请稍后重试（P2）。");
  const auto posted = WaitFor(Is(kEventMaxVolume, false));
  ASSERT_TRUE(posted);
  const auto* m = reinterpret_cast<const CZentrikMaxVolumeField*>(posted->lParam);
  EXPECT_STREQ(m->ContractCode, "cu2601");
  EXPECT_EQ(m->Direction, '1');  // direction 0 is a sell
  EXPECT_EQ(m->OffsetFlag, '3');
  EXPECT_EQ(m->HedgeFlag, '1');
  EXPECT_EQ(m->MaxVolume, 12);
}

TEST_F(TradeSessionTest, ContractListEndsWithItsMarkerAndFillsTheExchanges) {
  Login();
  session_.Submit(Query(kRequestContracts, 6018, kEventContract), true, "");
  ASSERT_TRUE(WaitFor([](const Posted& p) { return p.code == kEventContract && p.lParam == 0; }));
  // The market has one instrument, so two posts are the least: its record and the end marker.
  EXPECT_GE(Count(kEventContract), 2u);
  // Read without a further wait, so the session must have filled the exchanges before it posts the
  // marker.
  const auto exchanges = session_.Exchanges();
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(exchanges[0].first, "SHFE");
  EXPECT_EQ(exchanges[0].second, "00123");
}

TEST_F(TradeSessionTest, RefusedSettlementConfirmationIsPostedAsRefused) {
  Login();
  server_->RefuseFunction(6071, "结算单确认失败");
  TradeRequest confirm = Query(2, 6071, kEventSettlementConfirmed);
  confirm.fields = {"20261218"};
  session_.Submit(confirm, true, "");
  const auto refused = WaitFor(Is(kEventSettlementConfirmed, true));
  ASSERT_TRUE(refused);
  // The refusal arrives as an error of the confirmation's own event with the server's text, and no
  // success is posted beside it.
  EXPECT_EQ(refused->text, "结算单确认失败");
  EXPECT_EQ(Count(kEventSettlementConfirmed), 0u);
}

TEST_F(TradeSessionTest, TransferPollSkipsForeignSerialsAndReportsTheOutcome) {
  Login();
  // A poll answer starts with a serial and a state. In the first case serial 99 is foreign and
  // skipped, 1 with P is still running, and 1 with 2 is done: three polls, one outcome. State 3 is
  // a failure whose reason becomes the posted text.
  struct Case {
    int type, function;
    std::vector<std::string> polls;
    std::uint32_t event;
    bool error;
    const char* text;
  } cases[] = {
      {kRequestBankToFutures, 4004, {"99|2|1|500.00|", "1|P|1|", "1|2|1|500.00|"}, kEventBankToFutures, false,
       "银行资金转期货成功。"},
      {kRequestFuturesToBank, 4004, {"1|1|2|", "1|2|2|500.00|"}, kEventFuturesToBank, false, "期货资金转银行成功。"},
      {kRequestBankToFutures, 4004, {"1|3|1|0|||" + plat::Utf8ToGbk("银行余额不足") + "|"}, kEventBankToFutures, true,
       "银行余额不足"},
      {kRequestBankBalance, 6041, {"1|2|4|1234.50|"}, kEventBankBalance, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(session_.WaitUntilIdle(5000));
    const std::size_t mark = Posts(), sent = server_->Requests().size();
    // Scripted before the request goes out, so that the first poll already finds its answer.
    server_->ScriptPollAnswers(c.polls);
    TradeRequest asked = Query(c.type, c.function, c.event);
    asked.fields = {"1", "bp", "fp"};
    // Transfers add their direction and amount; the balance query ends after the first three
    // fields.
    if (c.function == 4004) asked.fields.insert(asked.fields.end(), {c.type == kRequestBankToFutures ? "1" : "2", "500.00"});
    session_.Submit(asked, false, "");
    // The search starts at the mark because two cases share an event code.
    const auto done = WaitFor(Is(c.event, c.error), mark);
    ASSERT_TRUE(done);
    if (c.type == kRequestBankBalance) {
      double balance = 0;
      // The balance block holds the amount as a double at byte 16; memcpy reads it without relying
      // on the block's type or alignment.
      std::memcpy(&balance, reinterpret_cast<const char*>(done->lParam) + 16, sizeof balance);
      EXPECT_DOUBLE_EQ(balance, 1234.5);
    } else {
      EXPECT_EQ(done->text, c.text);
    }
    // Once the session is idle the polling is over, so requests and posts can be counted exactly.
    ASSERT_TRUE(session_.WaitUntilIdle(5000));
    std::size_t polls = 0;
    const auto requests = server_->Requests();
    // Each sent request begins with its function number, and 4003 is the poll; the comparison adds
    // 1 or 0.
    for (std::size_t i = sent; i < requests.size(); ++i) polls += requests[i].rfind("4003", 0) == 0;
    EXPECT_EQ(polls, c.polls.size());
    EXPECT_EQ(Posts(), mark + 1);  // the outcome alone
  }
}

TEST_F(TradeSessionTest, PushesAndInformationMessages) {
  Login();
  const std::size_t mark = Posts();
  // A queued order (no fill) and a filled one; then an information message.
  ASSERT_EQ(server_->SendText(std::string("N|7|S7|cu2601|0|0|0|2|a|0|0|0||75000|") + '\0' +
                              "N|8|S8|cu2601|0|0|0|2|c|75010|2|2|T8|75100|" + '\0' + '\0'),
            1);
  // An information text is shown to the user, never read as "log in again" (event 30 with 0).
  ASSERT_EQ(server_->SendText(std::string("I|||") + plat::Utf8ToGbk("系统通知") + "|" + plat::Utf8ToGbk("今晚维护") +
                              "|" + '\0' + '\0'),
            1);
  // The information message was sent last, so its arrival shows that the pushes before it have
  // been handled.
  const auto prompt = WaitFor(Is(kEventPrompt, false), mark);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->text, "系统通知 今晚维护");
  std::lock_guard lock(host_.mu);
  std::vector<std::uint32_t> codes;
  for (std::size_t i = mark; i < host_.events.size(); ++i) codes.push_back(host_.events[i].code);
  // The queued order gives one post. The filled one gives two, the fill before the changed order,
  // and the prompt closes the sequence.
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{kEventOrderChanged, kEventNewFill, kEventOrderChanged, kEventPrompt}));
}

TEST_F(TradeSessionTest, UnansweredRequestTimesOutFreesTheSessionAndRebuildsTheSilentLink) {
  config_.timings.answerLimitMs = 300;
  Login();
  // One function is silenced, so the re-login and the position query after it still get their
  // answers.
  server_->SetSilentFunction(6019);
  const std::size_t mark = Posts();
  session_.Submit(Query(10, 6019, kEventOrder), true, "");
  const auto failed = WaitFor(Is(kEventOrder, true), mark);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, "等待服务器应答超时");
  // Nothing came in the whole answer time: the link is rebuilt with the silent re-login.
  ASSERT_TRUE(WaitFor(Connection(-1), mark));
  ASSERT_TRUE(WaitFor(Connection(1), mark));
  EXPECT_EQ(Count(kEventLogin), 1u);
  // The session is free again and serves the next request.
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  session_.Submit(Query(8, 6014, kEventPosition), false, "");
  ASSERT_TRUE(WaitFor([](const Posted& p) { return p.code == kEventPosition && !p.error && p.lParam == 0; }, mark));
}

TEST_F(TradeSessionTest, EmptyListsPostOnlyTheirEndAndFillsMapTheHedgeFlagAsOrdersDo) {
  Login();
  for (auto [type, function, event] : {std::tuple{10, 6019, kEventOrder}, std::tuple{9, 6013, kEventTrade}}) {
    // Idle first, then the mark: a late post of the round before would otherwise be counted in
    // this one.
    ASSERT_TRUE(session_.WaitUntilIdle(5000));
    const std::size_t mark = Posts();
    session_.Submit(Query(type, function, event), true, "");
    const auto end = WaitFor([&, event = event](const Posted& p) { return p.code == event && p.lParam == 0; }, mark);
    ASSERT_TRUE(end) << function;
    EXPECT_EQ(Posts(), mark + 1) << function;  // the end marker alone: no empty record
  }
  // A speculative buy that fills at once ("0" on the wire), listed as order and as fill.
  TradeRequest insert = Query(kRequestOrderInsert, 6021, kEventOrderChanged);
  // A buy at 76000 lies above the last price of 75000 and so fills at once, which puts it in both
  // lists.
  insert.fields = {"SHFE", "cu2601", "0", "0", "0", "1", "76000.00", "00123", "", ""};
  insert.order = {"SHFE", "cu2601", 1, 0, 1, 76000, 1};
  ASSERT_EQ(session_.InsertOrder(insert).code, 0);
  char orderHedge = 0, fillHedge = 0;
  for (auto [type, function, event] : {std::tuple{10, 6019, kEventOrder}, std::tuple{9, 6013, kEventTrade}}) {
    ASSERT_TRUE(session_.WaitUntilIdle(5000));
    const std::size_t mark = Posts();
    session_.Submit(Query(type, function, event), true, "");
    const auto item =
        WaitFor([&, event = event](const Posted& p) { return p.code == event && !p.error && p.lParam != 0; }, mark);
    ASSERT_TRUE(item) << function;
    if (function == 6019)
      orderHedge = reinterpret_cast<const CZentrikOrderField*>(item->lParam)->HedgeFlag;
    else
      fillHedge = reinterpret_cast<const CZentrikTradeField*>(item->lParam)->HedgeFlag;
  }
  // Both records must turn the wire's 0 into '1'; a mapping applied to one list alone would show
  // the same position under two hedge flags.
  EXPECT_EQ(orderHedge, '1');
  EXPECT_EQ(fillHedge, '1');
}

TEST_F(TradeSessionTest, SlowTransferIsUnknownThenReportedWhenTheBackgroundPollSeesItDone) {
  // The bank completes the transfer well after the client's poll limit, as a real one may.
  sim::TradeServerOptions opt;
  // The transfer takes 1500 ms against a poll limit of 100 ms, so the foreground poll gives up
  // long before the bank is done, and the background poll takes over every 50 ms.
  opt.transfer_delay_ms = 1500;
  StartServer(opt);
  config_.timings.pollLimitMs = 100;
  config_.timings.backgroundPollMs = 50;
  Login();
  TradeRequest transfer = Query(kRequestFuturesToBank, 4004, kEventFuturesToBank);
  transfer.fields = {"1", "bankpw", "fundpw", "2", "500.00"};
  session_.Submit(transfer, false, "");
  const auto unknown = WaitFor(Is(kEventPrompt, false));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->text, "转账结果未知（流水号 1），系统将继续查询并告知结果，请勿重复转账。");
  // Neither success nor failure may be claimed while the result is open; the prompt alone tells
  // the user.
  EXPECT_EQ(Count(kEventFuturesToBank), 0u);

  // The session is free for the host's requests meanwhile.
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  session_.Submit(Query(8, 6014, kEventPosition), true, "");
  ASSERT_TRUE(WaitFor([](const Posted& p) { return p.code == kEventPosition && !p.error && p.lParam == 0; }));

  const auto done = WaitFor(Is(kEventFuturesToBank, false));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text, "期货资金转银行成功。");
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  const std::size_t polls = server_->Requests().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // six background periods: no more polls
  EXPECT_EQ(server_->Requests().size(), polls);
  // Running past the limit is no failure, so no error may have been posted during the whole run.
  std::lock_guard lock(host_.mu);
  for (const Posted& p : host_.events) EXPECT_FALSE(p.error) << p.code << " " << p.text;
}

// A transfer still unknown when the session ends is asked for at the next login, which reports
// its outcome once; after that it is no longer kept.
TEST_F(TradeSessionTest, TransferLeftUnknownIsAskedForAtTheNextLogin) {
  sim::TradeServerOptions opt;
  opt.transfer_delay_ms = 1500;
  StartServer(opt);
  plat::testing::TempDir dir;
  // The three logins of this test all run with the same account folder.
  config_.accountFolder = dir.path();
  config_.timings.pollLimitMs = 100;
  config_.timings.backgroundPollMs = 600000;   // this session does not ask again
  Login();
  TradeRequest transfer = Query(kRequestFuturesToBank, 4004, kEventFuturesToBank);
  transfer.fields = {"1", "bankpw", "fundpw", "2", "500.00"};
  session_.Submit(transfer, false, "");
  ASSERT_TRUE(WaitFor(Is(kEventPrompt, false)));
  // The session ends with the transfer still open, and ending it must not report an outcome.
  session_.Finalize();
  EXPECT_EQ(Count(kEventFuturesToBank), 0u);

  // The new period takes effect with the next Start; the same server keeps running and completes
  // the transfer meanwhile.
  config_.timings.backgroundPollMs = 50;
  Login();
  const auto done = WaitFor(Is(kEventFuturesToBank, false));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->text, "期货资金转银行成功。");
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  // The outcome has been reported, so the third login must find nothing left to ask for.
  session_.Finalize();
  const std::size_t sent = server_->Requests().size();
  Login();
  ASSERT_TRUE(session_.WaitUntilIdle(5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // six background periods: nothing asked
  for (std::size_t i = sent; i < server_->Requests().size(); ++i)
    EXPECT_NE(server_->Requests()[i].rfind("4003|", 0), 0u) << server_->Requests()[i];
  EXPECT_EQ(Count(kEventFuturesToBank), 1u);
}

TEST_F(TradeSessionTest, FinalizeEndsAWorkerInItsBankPoll) {
  // The first poll would come after a minute, so the worker is sitting in that pause when Finalize
  // is called.
  config_.timings.pollFirstMs = 60000;
  Login();
  const std::size_t sent = server_->Requests().size();
  TradeRequest balance = Query(kRequestBankBalance, 6041, kEventBankBalance);
  balance.fields = {"1", "bp", "fp"};
  session_.Submit(balance, false, "");
  ASSERT_TRUE(server_->WaitForRequests(sent + 1, 5000));
  const auto start = std::chrono::steady_clock::now();
  session_.Finalize();
  // Far less than the minute of the pause, so this holds just when Finalize cuts the wait short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace kobaltrader

namespace kobaltrader {
namespace {

// A request that timed out gives its link up at once: the answer it still owes would otherwise
// meet the next request on the same link, which a server taking one request at a time refuses.
TEST_F(TradeSessionTest, TimedOutRequestGivesItsLinkUpBeforeTheNextRequest) {
  config_.timings.answerLimitMs = 300;
  Login();
  server_->SetSilentFunction(6019);
  const std::size_t mark = Posts();
  session_.Submit(Query(10, 6019, kEventOrder), true, "");
  // The server is alive and talking meanwhile; only the answer is missing.
  ASSERT_EQ(server_->SendText(std::string("I|||") + plat::Utf8ToGbk("通知") + "|" + '\0' + '\0'), 1);
  ASSERT_TRUE(WaitFor(Is(kEventOrder, true), mark));
  session_.Submit(Query(8, 6014, kEventPosition), true, "");
  // Either end is accepted, since the query may fall into the reconnection and fail. What counts
  // is that it does not reach the server on the old link, which the breach check in TearDown would
  // report.
  ASSERT_TRUE(WaitFor([](const Posted& p) { return p.code == kEventPosition && (p.error || p.lParam == 0); }, mark));
  ASSERT_TRUE(WaitFor(Connection(1), mark));
}

// A stop that comes while the final answer is being parsed leaves a handled request handled.
TEST_F(TradeSessionTest, FinalizeWhileAnAnswerIsParsedReportsNoFailure) {
  Login();
  std::thread finalizer;
  std::atomic<bool> started{false};
  // The hook is set under the lock that HostPost reads it with. The lock is released by hand below
  // because Posts() takes the same mutex, which is not recursive.
  std::unique_lock hook(host_.mu);
  host_.onPost = [&](const Posted& p) {
    if (p.code != kEventReport || p.error || started) return;
    // Finalize gets a thread of its own so that it runs while this hook still holds up the posting
    // thread.
    finalizer = std::thread([&] { session_.Finalize(); });
    // Set after the assignment, so whoever sees it true may join finalizer.
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the parser is still at work
  };
  hook.unlock();
  const std::size_t mark = Posts();
  session_.Submit(Query(7, 6012, kEventReport), true, "");
  ASSERT_TRUE(WaitFor(Is(kEventReport, false), mark));
  // HostPost records the event before it calls the hook, so the wait above can return first; this
  // allows up to a second for the hook to start.
  for (int i = 0; i < 100 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(started);
  finalizer.join();
  {
    std::lock_guard lock(host_.mu);
    // The hook refers to locals of this test and must be gone before they are.
    host_.onPost = nullptr;
  }
  EXPECT_EQ(Count(kEventReport), 1u);
  std::lock_guard lock(host_.mu);
  for (std::size_t i = mark; i < host_.events.size(); ++i) EXPECT_FALSE(host_.events[i].error) << host_.events[i].text;
}

}  // namespace
}  // namespace kobaltrader
