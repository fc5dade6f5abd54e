// The simulated back end from the test's own small client: login, contract and
// price checks, orders that fill against the feed with their UDP returns,
// holdings and funds, cancels, paging, multi-packet compressed answers under
// each cipher, bills, agents, the link's faults and the older back end.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "sim/deltrex/demo_run.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/tests/client.h"
#include "sim/gbk.h"

namespace {

using namespace sim::deltrex;
using deltrextest::Reply;
using deltrextest::TradeClient;

// The trading day of the demo book. Many requests below spell the same day out as "20261218", so
// the two must change together.
constexpr const char* kDate = "20261218";

// One return segment: type, record fields.
struct Pushed {
  char type = 0;
  std::vector<std::string> fields;
};

// Byte 0 is the type, bytes 1 to 5 the length and the payload starts at byte 6. A time-out, a
// short header or a payload shorter than its stated length gives nullopt.
std::optional<Pushed> ReadReturn(UdpSocket& s, int timeout_ms = 2000) {
  auto d = s.Receive(timeout_ms);
  if (!d || d->data.size() < 6) return std::nullopt;
  // std::stoul skips the blanks that pad the length, so "   42" reads as 42. The length counts GBK
  // bytes, which is why the payload is cut out before the conversion.
  const size_t len = std::stoul(d->data.substr(1, 5));
  if (d->data.size() < 6 + len) return std::nullopt;
  const std::string payload = sim::FromGbk(d->data.substr(6, len));
  const std::string record = payload.substr(0, payload.find('&'));
  // Type '3' records separate their fields with commas. Others use '|', since the first field of a
  // type '1' record is a display text with commas of its own.
  return Pushed{d->data[0], SplitFields(record, d->data[0] == '3' ? ',' : '|')};
}

class DeltrexBackEnd : public ::testing::Test {
 protected:
  void SetUp() override { Boot({}); }

  // Builds a fresh simulator; tests that need other book settings call it again, which ends the
  // links to the former one. A failed ASSERT leaves only this helper, so a test body that called
  // it would go on.
  void Boot(BookSettings book) {
    sim_.reset();
    DeltrexSimOptions opt;
    opt.seed = 7;
    // With no timed steps the prices move only when a test moves them, so expected fills and
    // prices do not depend on timing.
    opt.feed_step_ms = 0;
    opt.book = book;
    sim_ = std::make_unique<DeltrexSim>(opt);
    BuildDemoBook(sim_->GetBook(), kDate, 7);
    AddDemoUpgrades(sim_->Upgrades(), kDate);
    // A fixed clock of 10:15:30.500; the exchange clock test expects it back as "101530500". Book,
    // upgrades and clock are set before Start, so the first request already meets them.
    sim_->Trade().SetClock([] { return Clock{10, 15, 30, 500}; });
    ASSERT_TRUE(sim_->Start(0, 0, 0));
  }

  // Uses EXPECT rather than ASSERT because a function with a return value cannot leave through
  // ASSERT; the client comes back even when its login failed.
  std::unique_ptr<TradeClient> LoggedIn(int client = 10001, const std::string& password = "123456") {
    auto c = std::make_unique<TradeClient>(sim_->Trade().Port());
    auto r = c->Login(client, password);
    EXPECT_TRUE(r && r->error == '0') << (r ? r->message : "no answer");
    return c;
  }

  // Registers a returns socket for the client as the terminal does.
  void Register(UdpSocket& s, int client) {
    ASSERT_TRUE(s.Bind(0));
    // "\x02" stands as its own literal because a hex escape takes in all hex digits that follow:
    // "\x0210001" would not be the byte 2 and then the number.
    ASSERT_TRUE(s.SendTo(sim_->Returns().Port(), "\x02" + std::to_string(client) + "|LoginIn"));
    // The datagram is handled on another thread of control, and Push drops returns for unknown
    // clients, so an order placed before this wait ends could lose its returns.
    ASSERT_TRUE(sim_->Returns().WaitRegistered(client, 2000));
  }

  // Returns the fields of the contract check. The tests use field 8 as the last price, 24 as the
  // upper limit and 25 as the lower limit.
  std::vector<std::string> Check(TradeClient& c, const std::string& code) {
    auto r = c.Call(5200, c.Prefix() + code + "|");
    EXPECT_TRUE(r && r->error == '0');
    return r ? r->Fields() : std::vector<std::string>{};
  }

  // oc is '1' to open, '2' to close and '4' to close today's lots; side is '1' to buy and '2' to
  // sell. A price of "0" asks for a market order.
  static std::string OrderBody(TradeClient& c, const std::string& code, char oc, char side, const std::string& price,
                               int lots) {
    return c.Prefix() + "||" + code + "|" + oc + "|" + side + "|" + price + "|" + std::to_string(lots) + "|0|1|2|1";
  }

  std::unique_ptr<DeltrexSim> sim_;
};

TEST_F(DeltrexBackEnd, LoginAnswersAndRefusals) {
  TradeClient c(sim_->Trade().Port());
  // The number and password are right, yet the request is refused: a link must log in before it
  // may ask for funds.
  auto early = c.Call(5300, "0||10001|123456|");
  ASSERT_TRUE(early);
  EXPECT_EQ(early->error, '1');
  EXPECT_EQ(early->message, "请先登录");

  // A refused login leaves the link open; the speed test and the good login below use the same
  // one.
  auto wrong = c.Login(10001, "000000");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->error, '1');
  EXPECT_EQ(wrong->message, "客户不存在或密码错误");

  // Answered although no login has succeeded on this link yet.
  auto speed = c.Call(5999, "0.4257|");
  ASSERT_TRUE(speed);
  EXPECT_EQ(speed->Fields()[0], "0.4257") << "the speed test echoes its time";
  EXPECT_EQ(speed->Fields()[2], "200");

  auto ok = c.Login(10001, "123456");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->error, '0');
  const auto f = ok->Fields();
  ASSERT_GE(f.size(), 33u);
  EXPECT_EQ(f[1], "10001");
  EXPECT_EQ(f[2], "张三");
  EXPECT_EQ(f[18], "2006");
  EXPECT_EQ(f[9], "46374") << "2026-12-18 as days since 1899-12-30";
  EXPECT_EQ(ok->Fields(3)[0], "3");
  EXPECT_EQ(ok->Fields(3)[2], "00100001") << "the Shanghai trading code";
  // The function number sits at byte 21 of the packet header, and flag 19 names the cipher of the
  // body, here the default '2'.
  EXPECT_EQ(ok->packets[0].Text(21, 4), "5100");
  EXPECT_EQ(ok->packets[0].Flag(19), '2');
}

TEST_F(DeltrexBackEnd, OrderFillsCancelsAndPushesReturns) {
  auto c = LoggedIn();
  UdpSocket returns;
  Register(returns, 10001);

  const auto checked = Check(*c, "cu2701");
  ASSERT_GE(checked.size(), 27u);
  EXPECT_EQ(checked[26], "3");
  EXPECT_EQ(checked[5], "10");
  const std::string last = checked[8];
  EXPECT_GT(std::stod(checked[24]), std::stod(last));
  EXPECT_LT(std::stod(checked[25]), std::stod(last));
  // Taken before the first order, to compare with the funds after the fill.
  const double available = std::stod(c->Call(5300, c->Prefix())->Fields()[2]);

  auto price = c->Call(5201, c->Prefix() + "3|cu2701|1|1|" + last + "|1|");
  ASSERT_TRUE(price && price->error == '0');
  EXPECT_GT(std::stoi(price->Fields()[0]), 2);

  // A buy at the last price fills at once, so two returns follow in this order: queued, then
  // filled.
  auto placed = c->Call(5202, OrderBody(*c, "cu2701", '1', '1', last, 2));
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->error, '0') << placed->message;
  const std::string order = placed->Fields()[0];
  auto queued = ReadReturn(returns);
  auto filled = ReadReturn(returns);
  ASSERT_TRUE(queued && filled);
  EXPECT_EQ(queued->type, '3');
  EXPECT_EQ(queued->fields[0], order);
  // Field 20 is the order's state: "2" queued, "8" filled and, after the cancel further down, "6"
  // cancelled.
  EXPECT_EQ(queued->fields[20], "2");
  EXPECT_EQ(filled->fields[20], "8");
  EXPECT_EQ(filled->fields[8], "2");
  EXPECT_EQ(filled->fields[7], last);
  EXPECT_EQ(filled->fields[10], "10001");
  EXPECT_EQ(filled->fields[2], "上海交易所");

  // Both lots were opened today, so field 5, the lots held, and field 10, today's part of them,
  // are both 2.
  auto holdings = c->Call(5303, c->Prefix() + "|||||1|10001|123456||");
  ASSERT_EQ(holdings->Rows().size(), 1u);
  const auto h = holdings->Fields();
  EXPECT_EQ(h[2], "cu2701");
  EXPECT_EQ(h[3], "1");
  EXPECT_EQ(h[5], "2");
  EXPECT_EQ(h[10], "2");
  const auto funds = c->Call(5300, c->Prefix())->Fields();
  EXPECT_LT(std::stod(funds[2]), available - 1000) << "margin of two lots";
  // Two lots cost 10.00, or 5.00 a lot; the summed fills further down show 15.00 for three.
  EXPECT_EQ(funds[11], "10.00") << "fees";

  // An order far below the market waits, and is cancelled.
  auto waiting = c->Call(5202, OrderBody(*c, "cu2701", '1', '1', checked[25], 1));
  ASSERT_EQ(waiting->error, '0');
  const std::string second = waiting->Fields()[0];
  // Takes the queued return off the socket, so that the next one read is the cancel's.
  ASSERT_TRUE(ReadReturn(returns));
  auto cancel = c->Call(5203, c->Prefix() + second + "|");
  ASSERT_EQ(cancel->error, '0');
  auto cancelled = ReadReturn(returns);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->fields[20], "6");
  EXPECT_EQ(cancelled->fields[15], "1");
  // The order is already cancelled, so a second cancel is refused, and the list below still has
  // just two orders.
  auto again = c->Call(5203, c->Prefix() + second + "|");
  EXPECT_EQ(again->error, '1');
  EXPECT_EQ(again->message, "该委托状态不能撤单");

  // A "2006" back end reads the status filter in the older letters: 'C' (已成) and '4' (已撤) list
  // its '8' and '6'; without 'A' (已报) a resting order would not show.
  auto orders = c->Call(5301, c->Prefix() + "|20261218|20261218|99999999|2|1234567ABCEF|0.00|10001|123456|");
  ASSERT_EQ(orders->Rows().size(), 2u);
  EXPECT_EQ(orders->Fields(0)[1], second) << "newest first";
  EXPECT_EQ(orders->Fields(0)[14], "已撤");
  EXPECT_EQ(orders->Fields(1)[14], "已成");
  EXPECT_EQ(orders->Fields(1)[10], "2");

  // Fills one by one, then summed per contract, side and open/close.
  ASSERT_EQ(c->Call(5202, OrderBody(*c, "cu2701", '1', '1', last, 1))->error, '0');
  const std::string fills = c->Prefix() + "|20261218|20261218|99999999|2|10001|";
  // The "0" after the account number lists fills singly, newest first, so the one lot comes before
  // the two. With "3" they become one row of 2 + 1 = 3 lots, and since both filled at the same
  // price, that price stays.
  auto single = c->Call(5302, fills + "0|123456|");
  ASSERT_EQ(single->Rows().size(), 2u);
  EXPECT_EQ(single->Fields(0)[7], "1");
  EXPECT_EQ(single->Fields(1)[7], "2");
  auto summed = c->Call(5302, fills + "3|123456|");
  ASSERT_EQ(summed->Rows().size(), 1u);
  EXPECT_EQ(summed->Fields()[7], "3");
  EXPECT_EQ(summed->Fields()[8], "15.00");
  EXPECT_EQ(summed->Fields()[6], last);

  // Closing the holding: more than is held is refused, the rest closes.
  auto too_many = c->Call(5202, OrderBody(*c, "cu2701", '2', '2', checked[25], 4));
  // Three lots are held after the two buys, so closing four is one too many.
  EXPECT_EQ(too_many->message, "可平仓数量不足");
}

TEST_F(DeltrexBackEnd, QueuedOrdersFillWhenTheFeedCrosses) {
  auto c = LoggedIn();
  UdpSocket returns;
  Register(returns, 10001);
  const auto checked = Check(*c, "rb2701");
  const double last = std::stod(checked[8]);
  // One below the last price, so the order rests in the queue. With a last price of 3000 it asks
  // 2999.
  auto placed = c->Call(5202, OrderBody(*c, "rb2701", '1', '1', FormatPrice(last - 1), 1));
  ASSERT_EQ(placed->error, '0');
  ASSERT_TRUE(ReadReturn(returns));
  {
    // SetLast is called with the book's mutex held, as PriceServer::Step does. The scope lets the
    // lock go before the test waits for the return.
    std::lock_guard lock(sim_->GetBook().Mutex());
    sim_->GetBook().SetLast("rb2701", last - 2, "101600");
  }
  auto filled = ReadReturn(returns);
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->fields[20], "8");
  // The fill takes the new last price and not the order's own limit: from 3000, an order at 2999
  // fills at 2998 once the feed gets there.
  EXPECT_EQ(filled->fields[7], FormatPrice(last - 2));
}

TEST_F(DeltrexBackEnd, OrderRefusals) {
  auto c = LoggedIn();
  const auto cu = Check(*c, "cu2701");
  struct Case {
    std::string body, message;
  };
  // Ten above the upper limit breaks the limit rule. Five below it is within the limits but off
  // the price step, so it reaches the tick check instead.
  const double up = std::stod(cu[24]);
  // Each order breaks one rule: unknown code, market order in Shanghai, price over the limit,
  // price off the tick, no lots, more lots than the funds carry, and close-today where the
  // exchange has no such position.
  for (const Case& k : {Case{OrderBody(*c, "xx9999", '1', '1', "1", 1), "合约代码不存在"},
                        Case{OrderBody(*c, "cu2701", '1', '1', "0", 1), "上海期货交易所不支持市价委托"},
                        Case{OrderBody(*c, "cu2701", '1', '1', FormatPrice(up + 10), 1), "[251018]委托价格超出涨跌停板"},
                        Case{OrderBody(*c, "cu2701", '1', '1', FormatPrice(up - 5), 1), "委托价格不是最小变动价位的整数倍"},
                        Case{OrderBody(*c, "cu2701", '1', '1', cu[8], 0), "委托数量超出范围"},
                        Case{OrderBody(*c, "cu2701", '1', '1', cu[8], 400), "可用资金不足"},
                        Case{OrderBody(*c, "m2701", '4', '1', "0", 1), "该交易所没有平今仓"}}) {
    auto r = c->Call(5202, k.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, '1') << k.body;
    EXPECT_EQ(r->message, k.message) << k.body;
  }
  // The link is logged in, but this request carries another password and is refused all the same.
  auto wrong = c->Call(5300, "0||10001|654321|");
  EXPECT_EQ(wrong->message, "客户不存在或密码错误") << "every request carries the password";
  auto unknown = c->Call(5305, c->Prefix());
  EXPECT_EQ(unknown->message, "未定义的功能号");
}

TEST_F(DeltrexBackEnd, OrderListPagesFromTheNewest) {
  auto c = LoggedIn();
  const auto rb = Check(*c, "rb2701");
  // Buys at the lower limit stay in the queue. On this fresh book they get the numbers 1 to 25,
  // which the last loop relies on.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(c->Call(5202, OrderBody(*c, "rb2701", '1', '1', rb[25], 1))->error, '0');
  // A position above any order number starts the list at the newest order.
  std::string position = "99999999";
  std::vector<int> numbers;
  std::vector<size_t> pages;
  for (int page = 0; page < 3; ++page) {
    auto r = c->Call(5301, c->Prefix() + "|20261218|20261218|" + position + "|2|1234567ABCEF||10001|123456|");
    ASSERT_EQ(r->error, '0');
    pages.push_back(r->Rows().size());
    for (size_t i = 0; i < r->Rows().size(); ++i) {
      numbers.push_back(std::stoi(r->Fields(i)[1]));
      // Field 23 of the last row read is the position to go on from; the empty third page leaves
      // it as it was.
      position = r->Fields(i)[23];
    }
  }
  // Twenty rows fill a page, so 25 orders come as 20, 5 and none.
  EXPECT_EQ(pages, (std::vector<size_t>{20, 5, 0}));
  ASSERT_EQ(numbers.size(), 25u);
  // The numbers run from 25 down to 1, so no order is missing or listed twice where the pages
  // meet.
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], 25 - int(i));
}

TEST_F(DeltrexBackEnd, CompressedAnswerInThreePacketsUnderEachCipher) {
  auto c = LoggedIn();
  auto opt = sim_->Trade().Options();
  opt.compression = Compression::Always;
  opt.answer_cipher = '0';
  // Room for 65536 bytes keeps the compressed answer in one packet, so its size can be measured
  // and its rows kept for comparison.
  opt.packet_body = 1 << 16;
  sim_->Trade().SetOptions(opt);
  auto whole = c->Call(5308, c->Prefix());
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->packets.size(), 1u);
  const size_t compressed = whole->packets[0].body.size();
  // More than 100 bytes makes sure that the rounding below still leaves something for a third
  // packet.
  ASSERT_GT(compressed, 100u);
  const auto rows = whole->Rows();
  EXPECT_EQ(rows.size(), 34u) << "one row per product";
  EXPECT_EQ(whole->Fields(0)[0], "上海");

  for (char cipher : {'0', '1', '2'}) {
    opt.answer_cipher = cipher;
    // A third of the size, rounded up, then rounded up to a multiple of 8: 1000 bytes give 334,
    // then 336, so the packets carry 336, 336 and 328.
    opt.packet_body = ((compressed + 2) / 3 + 7) / 8 * 8;
    sim_->Trade().SetOptions(opt);
    auto r = c->Call(5308, c->Prefix());
    ASSERT_TRUE(r) << cipher;
    ASSERT_EQ(r->packets.size(), 3u) << cipher;
    for (size_t i = 0; i < 3; ++i) {
      // Flag 16 is '1' while more packets follow and blank on the last; flag 5 turns from '0' to
      // '1' there.
      EXPECT_EQ(r->packets[i].Flag(16), i < 2 ? '1' : ' ');
      EXPECT_EQ(r->packets[i].Flag(5), i < 2 ? '0' : '1');
      EXPECT_EQ(r->packets[i].Flag(19), cipher);
    }
    // The rows must equal those of the single packet, which shows that the pieces are joined
    // before they are inflated.
    EXPECT_EQ(r->Rows(), rows) << cipher;
  }
}

TEST_F(DeltrexBackEnd, MarginsPageThroughTheContracts) {
  auto c = LoggedIn();
  size_t total = 0;
  std::string position;
  auto r = c->Call(5309, c->Prefix() + "||0||\r\n");
  // The guard ends the loop after ten pages should the position never come back empty.
  for (int guard = 0; r && r->error == '0' && guard < 10; ++guard) {
    total += r->Rows().size();
    // Field 24 of a page's last row is where the next page starts; empty means there is no more.
    position = r->Fields(r->Rows().size() - 1)[24];
    if (position.empty()) break;
    r = c->Call(5309, c->Prefix() + "||0|" + position + "|");
  }
  EXPECT_EQ(total, 68u) << "two months of 34 products";
  EXPECT_EQ(c->Call(5309, c->Prefix() + "||0||")->Fields()[16], "0.1") << "margin ratio of copper";
}

TEST_F(DeltrexBackEnd, BillArrivesInPagesEndingWithE) {
  auto c = LoggedIn();
  std::string bill;
  std::vector<std::string> marks;
  // Page "0" answers with mark "1", then "2" is asked for, and so on; each request is the last
  // mark plus one until the mark is "e".
  std::string page = "0";
  for (int guard = 0; guard < 20; ++guard) {
    auto r = c->Call(5306, c->Prefix() + "0|" + page + "|0|20261218|10001|123456|");
    ASSERT_EQ(r->error, '0');
    // The piece runs over rows: read the fields from the whole body.
    const auto f = SplitFields(sim::FromGbk(r->body));
    marks.push_back(f[1]);
    bill += f[4];
    if (f[1] == "e") break;
    page = std::to_string(std::stoi(f[1]) + 1);
  }
  // The bill has to be longer than one page, or the paging would not be tested.
  ASSERT_GE(marks.size(), 2u);
  EXPECT_EQ(marks.front(), "1");
  EXPECT_EQ(marks.back(), "e");
  std::lock_guard lock(sim_->GetBook().Mutex());
  // Each piece was converted from GBK on its own, so the joined text matches only if no page ends
  // in the middle of a two-byte character. The lock is held because the account is read straight
  // from the book.
  EXPECT_EQ(bill, sim_->GetBook().FindAccount(10001)->bill);
}

TEST_F(DeltrexBackEnd, SignedUpgradeFiles) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Call(9001, c->Prefix())->Fields()[0], "6.1.3.0042");
  auto list = c->Call(9002, c->Prefix());
  // Two files, each with its ".sig" beside it.
  ASSERT_EQ(list->Rows().size(), 4u);
  std::map<std::string, std::string> files;
  for (size_t i = 0; i < 4; ++i) {
    const auto f = list->Fields(i);
    auto r = c->Call(9003, c->Prefix() + f[0] + "|");
    ASSERT_EQ(r->error, '0') << f[0];
    // The list's size counts the bytes of the file as it is sent, before any inflating.
    EXPECT_EQ(std::to_string(r->body.size()), f[1]);
    files[sim::FromGbk(f[0])] = r->body;
  }
  const std::string key = sim_->Upgrades().PublicKey();
  EXPECT_TRUE(VerifySignature(key, files["Deltrex.exe.Zzip"], files["Deltrex.exe.Zzip.sig"]));
  EXPECT_TRUE(VerifySignature(key, files["Help\\readme.txt"], files["Help\\readme.txt.sig"]));
  // One file with the other's signature must fail; without this check a VerifySignature that
  // accepts everything would pass.
  EXPECT_FALSE(VerifySignature(key, files["Help\\readme.txt"], files["Deltrex.exe.Zzip.sig"]));
  EXPECT_EQ(ZlibInflate(files["Deltrex.exe.Zzip"]).value_or("").substr(0, 23), "DELTREX-UPGRADE-PACKAGE");

  // The name is looked up as it stands, so a path in front of a listed file does not find it.
  auto missing = c->Call(9003, c->Prefix() + "..\\Deltrex.exe.Zzip|");
  EXPECT_EQ(missing->message, "文件不存在");
  // A fault for the terminal's own check: a name that climbs out of the download folder.
  ASSERT_TRUE(sim_->Upgrades().Add({"..\\evil.txt", "x", kDate}, true));
  // The added file brings its signature along: four rows become six.
  EXPECT_EQ(c->Call(9002, c->Prefix())->Rows().size(), 6u);
}

TEST_F(DeltrexBackEnd, AgentTradesForAGroup) {
  auto agent = LoggedIn(20001, "200001");
  auto info = agent->Call(5420, agent->Prefix());
  ASSERT_EQ(info->error, '0');
  // The answer mixes several kinds of rows, told apart by field 0. Counting them also makes sure
  // that the client rows checked inside the loop are there.
  std::map<std::string, int> kinds;
  for (size_t i = 0; i < info->Rows().size(); ++i) {
    const auto f = info->Fields(i);
    ++kinds[f[0]];
    if (f[0] == "2" && f[2] == "10002") {
      // The client's password is sent scrambled; undone, it must be the one that client logs in
      // with below.
      EXPECT_EQ(UnscrambleStoredText(f[4]), "222222");
    }
  }
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"1", 1}, {"2", 2}, {"3", 1}, {"4", 2}}));
  auto check = agent->Call(5100, "0||10002|||222222|6.1.3.0042|1|2|20001|");
  EXPECT_EQ(check->Fields()[2], "李四") << "the agent's client check";
  // In client mode the agent's checks carry the client's number and password and see its funds.
  auto funds = agent->Call(5200, "0||10002|222222|m2701|");
  ASSERT_EQ(funds->error, '0');
  // These are the funds of client 10002, although the link belongs to the agent.
  EXPECT_EQ(funds->Fields()[0], "300000.00");
  EXPECT_EQ(agent->Call(5200, "0||10002|123456|m2701|")->error, '1');
  EXPECT_EQ(agent->Call(5200, "0||10003|x|m2701|")->error, '1') << "not one of the agent's clients";

  // The group order is for one lot at the market price; the clients follow as number=password
  // pairs, each ended by a comma.
  const std::string group = agent->Prefix() + "20001|1|0|m2701|1|1|0|1|1|1|";
  // One wrong password refuses the whole group. The list below has a single row, so the refused
  // order left nothing behind, not even for the client whose password was right.
  auto refused = agent->Call(5426, group + "10001=123456,10002=999999,|\r\n");
  EXPECT_EQ(refused->message, "客户不存在或密码错误");
  auto placed = agent->Call(5426, group + "10001=123456,10002=222222,|\r\n");
  ASSERT_EQ(placed->error, '0') << placed->message;
  auto list = agent->Call(5428, agent->Prefix() + "20001|20261218|20261218|99999999|2|0|");
  ASSERT_EQ(list->Rows().size(), 1u);
  const auto row = list->Fields();
  EXPECT_EQ(row[0], placed->Fields()[0]);
  // One lot times the ratios: 1 for client 10001 and 2 for client 10002, three in all. The last
  // check finds the two lots in the second client's own holdings.
  EXPECT_EQ(row[8], "3") << "base ratios 1 and 2";
  EXPECT_EQ(row[11], "3") << "market orders fill";
  EXPECT_EQ(row[14], row[0]) << "the batch number the detail and the cancel ask by";
  auto detail = agent->Call(5430, agent->Prefix() + "20261218|" + row[14] + "|1|");
  ASSERT_EQ(detail->error, '0') << detail->message;
  // One row for each client of the group.
  EXPECT_EQ(detail->Rows().size(), 2u);
  auto client = LoggedIn(10002, "222222");
  auto holdings = client->Call(5303, client->Prefix() + "|||||1|10002|222222||");
  EXPECT_EQ(holdings->Fields()[5], "2");
}

TEST_F(DeltrexBackEnd, BankTransferMovesFundsAndJournals) {
  auto c = LoggedIn();
  // The funds password "654321" is separate from the login password; the transfers below carry
  // both.
  EXPECT_EQ(c->Call(5102, c->Prefix() + "111111|")->message, "资金密码错误");
  EXPECT_EQ(c->Call(5102, c->Prefix() + "654321|")->error, '0');
  const double before = std::stod(c->Call(5300, c->Prefix())->Fields()[1]);
  // "01" moves money into the account and "02" takes it out.
  auto t = c->Call(5402, c->Prefix() + "654321||01|1000|1|6222020200000001|x|False|");
  ASSERT_EQ(t->error, '0') << t->message;
  EXPECT_DOUBLE_EQ(std::stod(c->Call(5300, c->Prefix())->Fields()[1]), before + 1000);
  // Asks for more than the account can pay out. It is refused and leaves no entry: the transfer
  // list below holds the deposit alone.
  EXPECT_EQ(c->Call(5402, c->Prefix() + "654321||02|99999999|1|x|x|False|")->message, "可取资金不足");
  auto journal = c->Call(5304, c->Prefix() + "20261218|20261218|0|1||");
  ASSERT_EQ(journal->Rows().size(), 2u);
  EXPECT_EQ(journal->Fields(1)[3], "1000.00");
  EXPECT_EQ(c->Call(5403, c->Prefix() + "654321|1|20261218|20261218|999999999|2|")->Rows().size(), 1u);
}

TEST_F(DeltrexBackEnd, PasswordsAndBillConfirmation) {
  auto c = LoggedIn();
  EXPECT_EQ(c->Call(5103, c->Prefix() + "111111|777777|")->message, "原资金密码错误");
  // The old password is right this time, so the refusal comes from the letter in the new one.
  EXPECT_EQ(c->Call(5103, c->Prefix() + "654321|77a777|")->message, "资金密码只能使用数字");
  EXPECT_EQ(c->Call(5103, c->Prefix() + "654321|777777|")->error, '0');
  // The new funds password works at once on the same link.
  EXPECT_EQ(c->Call(5102, c->Prefix() + "777777|")->error, '0');
  EXPECT_EQ(c->Call(5307, c->Prefix())->error, '0');
  // A bill can be confirmed once; the second try is refused.
  EXPECT_EQ(c->Call(5307, c->Prefix())->message, "帐单已经确认");
  EXPECT_EQ(c->Call(5101, "0||10001|0|000000|999999|0|")->message, "旧密码错误");
  EXPECT_EQ(c->Call(5101, "0||10001|0|123456|999999|0|")->error, '0');
  // The body is written out by hand to carry the new password, on the link that logged in with the
  // old one.
  EXPECT_EQ(c->Call(5300, "0||10001|999999|")->error, '0') << "the new password holds from now on";
  TradeClient again(sim_->Trade().Port());
  EXPECT_EQ(again.Login(10001, "999999")->Fields()[7], "0") << "the bill is confirmed";
}

TEST_F(DeltrexBackEnd, KeptAndBatchOrders) {
  auto c = LoggedIn();
  auto stop = c->Call(5438, c->Prefix() + "m2701|1|1|3100|2|3000|3200|");
  ASSERT_EQ(stop->error, '0');
  const std::string serial = stop->Fields()[1];
  auto list = c->Call(5439, c->Prefix());
  ASSERT_EQ(list->Rows().size(), 1u);
  EXPECT_EQ(list->Fields()[2], serial);
  EXPECT_EQ(list->Fields()[3], "1");
  EXPECT_EQ(list->Fields()[5], "m2701") << "the fields it came with";
  // Cancelling keeps the row in the list and turns its state from "1" to "4".
  EXPECT_EQ(c->Call(5454, c->Prefix() + serial + "|")->error, '0');
  EXPECT_EQ(c->Call(5439, c->Prefix())->Fields()[3], "4");
  // No kept order has the serial 999.
  EXPECT_EQ(c->Call(5440, c->Prefix() + "999|x|")->message, "组合流水号不存在");
  EXPECT_TRUE(c->Call(5445, c->Prefix())->Rows().empty()) << "each kind lists its own";

  // A price-triggered order: buy 2 at the market price once the last price falls to the trigger.
  const auto m0 = Check(*c, "m2701");
  const double last = std::stod(m0[8]);
  const std::string trigger = FormatPrice(last - 3);
  auto spring = c->Call(5442, c->Prefix() + "m2701|1|1|2|1|1|2|" + trigger + "|0|2|0|0|20261218|\r\n");
  ASSERT_EQ(spring->error, '0');
  // Asks anew at each call, so the checks below see the state after each price change.
  auto springs = [&] { return c->Call(5445, c->Prefix())->Fields(); };
  EXPECT_EQ(springs()[4], "1") << "not yet";
  {
    std::lock_guard lock(sim_->GetBook().Mutex());
    // With a last price of 3000 the trigger is 2997; 2998 is still above it, so nothing happens.
    sim_->GetBook().SetLast("m2701", last - 2, "101600");
  }
  EXPECT_EQ(springs()[4], "1") << "above the trigger";
  {
    std::lock_guard lock(sim_->GetBook().Mutex());
    // Reaching the trigger exactly is enough. The market order then fills at that same price,
    // which the holdings confirm with two lots.
    sim_->GetBook().SetLast("m2701", last - 3, "101601");
  }
  EXPECT_EQ(springs()[4], "3") << "triggered";
  auto holdings = c->Call(5303, c->Prefix() + "|||||1|10001|123456|");
  ASSERT_EQ(holdings->Rows().size(), 1u);
  EXPECT_EQ(holdings->Fields()[5], "2");
  EXPECT_EQ(holdings->Fields()[4], FormatPrice(last - 3));

  ASSERT_EQ(c->Call(5435, c->Prefix() + "m2701|1|2|3|4|")->error, '0');
  EXPECT_EQ(c->Call(5437, c->Prefix())->Fields()[9], "4");
  EXPECT_EQ(c->Call(5436, c->Prefix() + "m2701|")->error, '0');
  // The first delete removed the entry, so the second finds nothing and fails.
  EXPECT_EQ(c->Call(5436, c->Prefix() + "m2701|")->error, '1');

  const auto m = Check(*c, "m2701");
  // At the lower limit both orders wait in the queue, so the batch cancel has two to take back.
  const std::string low = m[25];
  // A last field of "0" opens a new batch, whose number comes back in field 1. The second order
  // passes that number and joins, so the list shows one batch with two orders.
  auto first = c->Call(5457, c->Prefix() + "2||m2701|1|1|" + low + "|1|0|1|2|0|");
  ASSERT_EQ(first->error, '0') << first->message;
  const std::string batch = first->Fields()[1];
  ASSERT_EQ(c->Call(5457, c->Prefix() + "2||m2701|1|1|" + low + "|1|0|1|2|" + batch + "|")->error, '0');
  auto batches = c->Call(5458, c->Prefix() + "0|");
  ASSERT_EQ(batches->Rows().size(), 1u);
  EXPECT_EQ(batches->Fields()[8], "2");
  auto cancel = c->Call(5427, c->Prefix() + batch + "|1|");
  ASSERT_EQ(cancel->error, '0');
  EXPECT_EQ(cancel->Fields()[1], "2") << "both orders of the batch";
  // Field 10 now counts both orders as cancelled; the batch itself stays in the list.
  EXPECT_EQ(c->Call(5458, c->Prefix() + "0|")->Fields()[10], "2");
}

TEST_F(DeltrexBackEnd, ReservationsClocksAndCombinations) {
  auto c = LoggedIn();
  auto booked = c->Call(5501, c->Prefix() + "|0|1|0|20261220|1000|29991231|备注|0|");
  ASSERT_EQ(booked->error, '0');
  const std::string serial = booked->Fields()[0];
  auto list = c->Call(5502, c->Prefix() + "0||20261201|20261231||||");
  ASSERT_EQ(list->Rows().size(), 1u);
  EXPECT_EQ(list->Fields()[11], "1000.00");
  EXPECT_EQ(list->Fields()[14], "备注");
  // Carries the funds password, the amount as a negative number and the reservation's serial,
  // which ties the withdrawal to the booking.
  const std::string draw = c->Prefix() + "654321|0|1|-1000|周边预约取款：|20261220|" + serial + "|0|||2|0|";
  EXPECT_EQ(c->Call(5503, draw)->error, '0');
  EXPECT_EQ(c->Call(5502, c->Prefix() + "0||||||")->Fields()[12], "2");
  // The withdrawal has used the reservation up (state "2"), so the same serial cannot be handled
  // again.
  EXPECT_EQ(c->Call(5505, c->Prefix() + "0|20261218|" + serial + "|1000|")->message, "预约不存在或已处理");

  auto clocks = c->Call(5506, c->Prefix() + "0|");
  ASSERT_EQ(clocks->Rows().size(), 4u);
  EXPECT_EQ(clocks->Fields(1)[0], "F2");
  // The clock set in Boot, 10:15:30.500, as hours, minutes, seconds and milliseconds.
  EXPECT_EQ(clocks->Fields(1)[2], "101530500");
  EXPECT_EQ(c->Call(5507, c->Prefix() + "|||||||")->Fields()[2], "cfmmc10001");
  EXPECT_EQ(c->Call(5508, c->Prefix() + "2||m2701|m2702||1|1|")->Fields()[0], "m2701&m2702");
  auto combos = c->Call(5510, c->Prefix() + "F2");
  ASSERT_FALSE(combos->Rows().empty());
  // The form with a prefix that PriceServer::Combination takes apart at the blank.
  EXPECT_EQ(combos->Fields()[1], "SP m2701&m2702");
  EXPECT_EQ(c->Call(5510, c->Prefix() + "F9")->error, '1');
  EXPECT_EQ(c->Call(5998, c->Prefix() + "0|")->Fields()[2], "欢迎使用网上交易系统。");
  auto general = c->Call(5509, c->Prefix() + "2||m2701|||1|1|0|1|0||3||0||0|");
  ASSERT_EQ(general->error, '0') << general->message;
  // The list runs from the newest order, so the first row must be the one just placed through the
  // other function.
  EXPECT_EQ(c->Call(5301, c->Prefix() + "|20261218|20261218|99999999|2|||10001|123456|")->Fields()[1],
            general->Fields()[0]);
}

// Faults of the link, each on one answer; the link goes on afterwards where it can.
TEST_F(DeltrexBackEnd, LinkFaults) {
  auto c = LoggedIn();
  sim_->Trade().InjectFault(Fault::BadStartByte, 5300);
  ASSERT_TRUE(c->Send(5300, c->Prefix()));
  // Read as raw bytes, because the damaged packet could not be taken in as a normal answer. A
  // header is 80 bytes long.
  auto head = c->ReadBytes(80);
  ASSERT_TRUE(head);
  EXPECT_EQ((*head)[0], 0x02);
  // The old link still belongs to a broken exchange, so the next fault starts on a new one.
  c = LoggedIn();

  sim_->Trade().InjectFault(Fault::NegativeLength);
  ASSERT_TRUE(c->Send(5300, c->Prefix()));
  head = c->ReadBytes(80);
  ASSERT_TRUE(head);
  // The length sits at byte 26, five characters padded with blanks.
  EXPECT_EQ(head->substr(26, 5), "   -8");
  c = LoggedIn();

  sim_->Trade().InjectFault(Fault::Silence);
  ASSERT_TRUE(c->Send(5300, c->Prefix()));
  // Waits just 300 ms, since here the time-out is the expected result.
  EXPECT_FALSE(c->ReadBytes(1, 300)) << "silence";
  EXPECT_EQ(c->Call(5300, c->Prefix())->error, '0') << "the next request is answered";

  // The terminal's raw line check is taken and never answered.
  ASSERT_TRUE(c->SendRaw("Test"));
  EXPECT_EQ(c->Call(5300, c->Prefix())->error, '0');
  EXPECT_EQ(sim_->Trade().LineTests(), 1);

  Answer scripted;
  scripted.error = '1';
  scripted.message = "该交易站点已达到最大客户连接数";
  // The scripted answer replaces the real one to a login, so even the right password gets this
  // refusal.
  sim_->Trade().ScriptAnswer(5100, scripted);
  TradeClient other(sim_->Trade().Port());
  EXPECT_EQ(other.Login(10001, "123456")->message, "该交易站点已达到最大客户连接数");

  sim_->Trade().InjectFault(Fault::Close);
  ASSERT_TRUE(c->Send(5300, c->Prefix()));
  EXPECT_TRUE(c->WaitClosed());

  // A request whose length reads negative ends the link.
  TradeClient broken(sim_->Trade().Port());
  // An 80-byte header made by hand: start byte 1, blanks, the function number at 21 and the length
  // at 26.
  std::string bad = std::string(1, '\x01') + std::string(79, ' ');
  bad.replace(21, 4, "5300");
  bad.replace(26, 5, "   -1");
  ASSERT_TRUE(broken.SendRaw(bad));
  EXPECT_TRUE(broken.WaitClosed());
}

// A close right behind an answer, links cut at once, and a port that refuses, then drops, then
// takes connects again; the links open meanwhile stay.
TEST(DeltrexBackEndDoors, CloseBehindAnAnswerCutLinksAndDoors) {
  DeltrexSimOptions opt;
  opt.feed_step_ms = 0;
  // The door faults are switched on in the options before Start, so this test builds its own
  // simulator instead of using the fixture.
  opt.trade.door_faults = true;
  DeltrexSim sim(opt);
  BuildDemoBook(sim.GetBook(), kDate, 7);
  ASSERT_TRUE(sim.Start(0, 0, 0));
  auto login = [&] {
    auto c = std::make_unique<TradeClient>(sim.Trade().Port());
    auto r = c->Login(10001, "123456");
    EXPECT_TRUE(r && r->error == '0');
    return c;
  };
  auto c = login();
  // Bound to function 5300, so it waits for the funds request.
  sim.Trade().InjectFault(Fault::CloseAfterAnswer, 5300);
  auto r = c->Call(5300, c->Prefix());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->error, '0') << "the answer comes whole";
  EXPECT_TRUE(c->WaitClosed());

  // Opened before the door changes, to show at the end that they touch new connects alone.
  auto kept = login();
  sim.Trade().SetDoor(sim::TcpServer::Door::Refuse);
  // A non-blocking connect and its outcome within the time given: 0, an errno, or -1 (none yet).
  auto connect = [&](int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(sim.Trade().Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return 0;
    return errno == EINPROGRESS ? -1 : errno;
  };
  auto outcome = [](int fd, int timeout_ms) {
    // A socket turns writable when its connect ends, well or badly; SO_ERROR then tells which,
    // with 0 for success.
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return -1;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err;
  };
  int fd = -1;
  int e = connect(fd);
  // A refusal may come back from connect itself or arrive a moment later, so both ways lead to the
  // same check.
  if (e == -1) e = outcome(fd, 10000);
  EXPECT_EQ(e, ECONNREFUSED);
  ::close(fd);

  sim.Trade().SetDoor(sim::TcpServer::Door::Blackhole);
  e = connect(fd);
  // The connect has to be still pending here, because the same socket is used again once the door
  // opens.
  ASSERT_EQ(e, -1);
  EXPECT_EQ(outcome(fd, 500), -1) << "no answer while the door drops connects";
  sim.Trade().SetDoor(sim::TcpServer::Door::Open);
  // TCP repeats an unanswered connect at growing intervals, so the time-out leaves room for
  // several tries.
  EXPECT_EQ(outcome(fd, 15000), 0) << "the connect's next try gets in";
  ::close(fd);
  login();   // new links are taken again

  EXPECT_EQ(kept->Call(5300, kept->Prefix())->error, '0') << "an open link stays through the doors";
  sim.Trade().DropLinks();
  EXPECT_TRUE(kept->WaitClosed());
}

TEST_F(DeltrexBackEnd, SplitWritesKeepAnswersWhole) {
  // Set before the login, so its answer is split too. Small packets without compression make the
  // answer long enough to be cut in many places.
  auto opt = sim_->Trade().Options();
  opt.writes.split = true;
  opt.writes.seed = 3;
  opt.packet_body = 64;
  opt.compression = Compression::Never;
  sim_->Trade().SetOptions(opt);
  auto c = LoggedIn();
  auto r = c->Call(5308, c->Prefix());
  ASSERT_TRUE(r);
  EXPECT_GT(r->packets.size(), 10u);
  EXPECT_EQ(r->Rows().size(), 34u);
}

TEST_F(DeltrexBackEnd, HoldingsPageOnTheNewerAndMergeOnTheOlderBackEnd) {
  BookSettings small;
  // One row a page, so two holdings already need a second request.
  small.page_size = 1;
  Boot(small);
  auto c = LoggedIn();
  ASSERT_EQ(c->Call(5202, OrderBody(*c, "m2701", '1', '1', "0", 1))->error, '0');
  ASSERT_EQ(c->Call(5202, OrderBody(*c, "m2702", '1', '2', "0", 2))->error, '0');
  const std::string query = c->Prefix() + "|||||1|10001|123456|";
  auto first = c->Call(5303, query);
  ASSERT_EQ(first->Rows().size(), 1u);
  EXPECT_EQ(first->Fields()[2], "m2701");
  // Field 13 of the first page's row, added to the same query, asks for what comes after it.
  auto next = c->Call(5303, query + first->Fields()[13] + "|");
  ASSERT_EQ(next->Rows().size(), 1u);
  EXPECT_EQ(next->Fields()[2], "m2702");
  EXPECT_EQ(next->Fields()[3], "2");

  BookSettings older;
  older.server_version = "20070516";
  Boot(older);
  // Boot has replaced the simulator the former client was linked to, so a new login is needed.
  c = LoggedIn();
  ASSERT_EQ(c->Call(5202, OrderBody(*c, "m2701", '1', '1', "0", 1))->error, '0');
  ASSERT_EQ(c->Call(5202, OrderBody(*c, "m2701", '1', '2', "0", 3))->error, '0');
  auto merged = c->Call(5303, c->Prefix() + "|||||1|10001|123456||1|");
  ASSERT_EQ(merged->Rows().size(), 1u);
  const auto m = merged->Fields();
  EXPECT_EQ(m[0], "m2701");
  // One lot bought and three sold in the same contract come back as a single row with both sides.
  EXPECT_EQ((std::vector<std::string>{m[1], m[2], m[3], m[4]}), (std::vector<std::string>{"1", "3", "1", "3"}));
  EXPECT_EQ(m[8], "2");
}

// Over yesterday's two lots of the demo run: a close-today of the one lot bought today leaves
// nothing open today, and yesterday's bill lists the two lots.
TEST_F(DeltrexBackEnd, CloseTodayTakesTodaysLotsAndTheBillListsYesterdays) {
  std::string code, ask, bid;
  {
    std::lock_guard lock(sim_->GetBook().Mutex());
    AddDemoRunHoldings(sim_->GetBook(), 10001);
    const Contract* cu = FirstCopper(sim_->GetBook());
    ASSERT_NE(cu, nullptr);
    // Code and prices are copied out because the contract may be read only while the lock is held.
    code = cu->code;
    // A buy at the upper limit and a sale at the lower one fill at once wherever the last price
    // stands.
    ask = std::to_string(cu->LimitUp());
    bid = std::to_string(cu->LimitDown());
    const std::string& bill = sim_->GetBook().FindAccount(10001)->bill;
    EXPECT_EQ(bill.find("持仓汇总：无"), std::string::npos);
    EXPECT_NE(bill.find("持仓汇总：\r\n  " + code + "  买  2手"), std::string::npos) << bill;
  }
  auto c = LoggedIn();
  const std::string query = c->Prefix() + "|||||1|10001|123456|";
  // Gives today's lots (field 10) and all lots held (field 5) of the contract, or two empty
  // strings if it is not held.
  auto held = [&] {
    auto r = c->Call(5303, query);
    EXPECT_TRUE(r && r->error == '0');
    for (size_t i = 0; r && i < r->Rows().size(); ++i) {
      const auto f = r->Fields(i);
      if (f.size() > 10 && f[2] == code) return std::pair{f[10], f[5]};
    }
    return std::pair<std::string, std::string>{};
  };
  ASSERT_EQ(c->Call(5202, OrderBody(*c, code, '1', '1', ask, 1))->error, '0');
  // Two lots from yesterday and one bought today: three held, one of them today's.
  EXPECT_EQ(held(), (std::pair<std::string, std::string>{"1", "3"}));
  ASSERT_EQ(c->Call(5202, OrderBody(*c, code, '4', '2', bid, 1))->error, '0');
  EXPECT_EQ(held(), (std::pair<std::string, std::string>{"0", "2"}));
  // Two lots are still held, but none from today, so close-today is refused. The plain close after
  // it takes one of yesterday's and leaves one.
  EXPECT_EQ(c->Call(5202, OrderBody(*c, code, '4', '2', bid, 1))->error, '1');
  ASSERT_EQ(c->Call(5202, OrderBody(*c, code, '2', '2', bid, 1))->error, '0');
  EXPECT_EQ(held(), (std::pair<std::string, std::string>{"0", "1"}));
}

TEST_F(DeltrexBackEnd, OlderBackEndPushesTypeOneReturns) {
  BookSettings older;
  older.server_version = "20070516";
  Boot(older);
  auto c = LoggedIn();
  UdpSocket returns;
  Register(returns, 10001);
  // A second link, opened to read the login fields, which LoggedIn does not hand back.
  TradeClient probe(sim_->Trade().Port());
  const auto login = probe.Login(10001, "123456")->Fields();
  EXPECT_EQ(login[18], "20070516");
  // The newer back end's login answer has at least 33 fields.
  EXPECT_EQ(login.size(), 26u);
  const auto rb = Check(*c, "rb2701");
  // At the last price the order fills at once, giving a queued and a filled return as on the newer
  // back end.
  ASSERT_EQ(c->Call(5202, OrderBody(*c, "rb2701", '1', '1', rb[8], 1))->error, '0');
  auto queued = ReadReturn(returns);
  auto filled = ReadReturn(returns);
  ASSERT_TRUE(queued && filled);
  EXPECT_EQ(filled->type, '1');
  EXPECT_EQ(filled->fields[2], "10001");
  const std::string& display = filled->fields[0];
  EXPECT_EQ(SplitFields(display, ',')[1], "rb2701");
  // The terminal reads the price after "成价:" and the hands after "数量:".
  EXPECT_NE(display.find("成价:" + rb[8] + "数量:1主场单号"), std::string::npos) << display;
  auto orders = c->Call(5301, c->Prefix() + "|20261218|20261218|99999999|2|1234567ABCEF|0.00|10001|123456|");
  // The older back end marks a filled order with the letter "C", where the newer one's return
  // carries "8".
  EXPECT_EQ(orders->Fields()[13], "C");
  EXPECT_EQ(orders->Fields()[14], "已成");
}

}  // namespace
