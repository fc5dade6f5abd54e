// libKobaltrader.so as zenterm uses it: loaded by its Windows name from the program folder, bound
// by name, logged in to the simulated trade back end, with every result arriving as a posted
// message whose record the host hands back once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "adapter/exports/kobaltrader_names.h"
#include "adapter/trade_event_poster.h"
#include "adapter/trade_records.h"
#include "analysis/core/des_enc.h"
#include "platform/dynlib.h"
#include "platform/socket.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "adapter/tests/trade_sim_market.h"
#include "sim/proxies.h"
#include "sim/trade_server.h"

namespace kobaltrader {
namespace {

namespace fs = std::filesystem;
constexpr std::uintptr_t kWindow = 91;
constexpr std::uint32_t kMessage = 2566;

struct Event {
  std::uint32_t code;
  bool error;
  std::intptr_t lParam;
};

struct Host {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Event> events;
  int boxes = 0;
} gHost;

bool HostPost(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (window != kWindow || message != kMessage) return false;
  std::lock_guard lock(gHost.mu);
  gHost.events.push_back({EventCodeOf(wParam), IsErrorEvent(wParam), lParam});
  gHost.cv.notify_all();
  return true;
}

int HostBox(std::uintptr_t, const char*, const char*, unsigned) {
  std::lock_guard lock(gHost.mu);
  ++gHost.boxes;
  return 1;
}

// A host whose box fails by throwing, as a C++ host's might.
int ThrowingBox(std::uintptr_t, const char*, const char*, unsigned) { throw std::runtime_error("the host's box failed"); }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", p[i]);
    out += two;
  }
  return out;
}

template <typename F>
F Bind(plat::HMODULE module, const char* name) {
  return reinterpret_cast<F>(plat::GetProcAddress(module, name));
}

class KobaltraderLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    AddCopperMarket(model_);
    opt_.accounts.push_back({"123", "pw123"});
    opt_.key_seed = 11;  // the key the deployment holds, whenever the back end starts
    server_ = std::make_unique<sim::TradeServer>(model_, log_, opt_);
    ASSERT_TRUE(server_->Start(0));
    const auto key = server_->PublicKeyDer();
    const auto tag = server_->Tag();
    dir_.Write("CFG/Consign.ini", "[qx]\ns1=Demo\ns1a=127.0.0.1\ns1p=" + std::to_string(server_->Port()) +
                                      "\nPublicKey=" + Hex(key.data(), key.size()) + "\nServerTag=" +
                                      Hex(tag.data(), tag.size()) + "\n");
    dir_.Write("user/Consign.ini", "[UI]\n");
    fs::create_directories(dir_ / "bin");
    old_ = fs::current_path();
    fs::current_path(dir_ / "bin");
    module_ = plat::LoadLibrary("Kobaltrader.dll");
    ASSERT_TRUE(module_);
    Bind<void (*)(HostPostFn, HostMessageBoxFn)>(module_, "SetTradeHost")(HostPost, HostBox);
  }
  void TearDown() override {
    if (module_) Bind<int (*)()>(module_, "TradeFinalize")();
    // Every request went out as a server that keeps to the protocol reads it.
    if (server_)
      for (const std::string& b : server_->Breaches()) ADD_FAILURE() << b;
    fs::current_path(old_);
    std::lock_guard lock(gHost.mu);
    gHost.events.clear();
    gHost.boxes = 0;
  }

  // Waits for the first event with this code (and error flag) after index from; its index.
  std::size_t WaitFor(std::uint32_t code, bool error, std::size_t from = 0, bool endMarker = false) {
    std::unique_lock lock(gHost.mu);
    std::size_t found = SIZE_MAX;
    gHost.cv.wait_for(lock, std::chrono::seconds(20), [&] {
      for (std::size_t i = from; i < gHost.events.size(); ++i)
        if (gHost.events[i].code == code && gHost.events[i].error == error && (!endMarker || gHost.events[i].lParam == 0)) {
          found = i;
          return true;
        }
      return false;
    });
    return found;
  }
  // The first connection event with this state after index from; its index.
  std::size_t WaitForConnection(std::intptr_t state, std::size_t from) {
    for (std::size_t i = WaitFor(kEventConnection, false, from); i != SIZE_MAX; i = WaitFor(kEventConnection, false, i + 1))
      if (At(i).lParam == state) return i;
    return SIZE_MAX;
  }
  int Initialize(const char* investor = "123", const char* password = "pw123") {
    const std::string settings = dir_ / "user/Consign.ini";
    return Bind<int (*)(std::uintptr_t, std::uint32_t, int, const char*, const char*, const char*)>(
        module_, "TradeInitialize")(kWindow, kMessage, 0, investor, password, settings.c_str());
  }
  void Free(std::intptr_t record) { Bind<void (*)(void*)>(module_, "TraderDllFree")(reinterpret_cast<void*>(record)); }
  Event At(std::size_t i) {
    std::lock_guard lock(gHost.mu);
    return gHost.events.at(i);
  }
  std::size_t Count() {
    std::lock_guard lock(gHost.mu);
    return gHost.events.size();
  }

  plat::testing::TempDir dir_;
  fs::path old_;
  sim::MarketModel model_;
  sim::EventLog log_;
  sim::TradeServerOptions opt_;
  std::unique_ptr<sim::TradeServer> server_;
  plat::HMODULE module_ = nullptr;
};

TEST_F(KobaltraderLibrary, LoadsByNameAndLogsInQueriesOrdersAndTransfers) {
  for (const char* name : kKobaltraderExports) EXPECT_TRUE(plat::GetProcAddress(module_, name)) << name;
  EXPECT_EQ(Bind<int (*)()>(module_, "GetTraderDllVersion")(), kKobaltraderVersion);
  EXPECT_EQ(Bind<int (*)(std::uint32_t*)>(module_, "GetShortNameOfTradeSystem")(nullptr), 2);
  char name[16] = {};
  EXPECT_EQ(Bind<int (*)(char*)>(module_, "GetNameOfTradeSystem")(name), 7);
  EXPECT_STREQ(name, "Quorix");
  EXPECT_EQ(Bind<int (*)()>(module_, "GetServerCount")(), 1);

  auto init = Bind<int (*)(std::uintptr_t, std::uint32_t, int, const char*, const char*, const char*)>(module_,
                                                                                                    "TradeInitialize");
  const std::string settings = dir_ / "user/Consign.ini";
  EXPECT_EQ(init(kWindow, kMessage, 0, "", "pw123", settings.c_str()), 0x7FFFFFFD);
  EXPECT_EQ(gHost.boxes, 0);
  EXPECT_EQ(init(kWindow, kMessage, 3, "123", "pw123", settings.c_str()), 0x7FFFFFFD);  // no such server
  EXPECT_EQ(gHost.boxes, 0);
  // A password the session cannot keep whole, or an investor past an integer, never reaches the
  // server cut or wrapped into another login.
  const std::string over(41, '7');
  for (const auto& [investor, password] : {std::pair<const char*, const char*>{"123", over.c_str()},
                                           {"99999999999999999999", "pw123"}, {"4294967419", "pw123"}}) {
    EXPECT_EQ(init(kWindow, kMessage, 0, investor, password, settings.c_str()), 0x7FFFFFFD) << investor;
  }
  EXPECT_EQ(gHost.boxes, 0);
  EXPECT_EQ(Count(), 0u) << "no login was started";
  ASSERT_EQ(init(kWindow, kMessage, 0, "00123", "pw123", settings.c_str()), 0);

  // Blocks are reused once handed back, so each posted event's record is freed once by its index.
  std::set<std::size_t> freed;
  auto release = [&](std::size_t event) {
    ASSERT_TRUE(freed.insert(event).second);
    Bind<void (*)(void*)>(module_, "TraderDllFree")(reinterpret_cast<void*>(At(event).lParam));
  };
  const std::size_t login = WaitFor(kEventLogin, false);
  ASSERT_NE(login, SIZE_MAX);
  ASSERT_NE(WaitFor(kEventConnection, false), SIZE_MAX);
  const auto* loginRecord = reinterpret_cast<const CZentrikLoginField*>(At(login).lParam);
  ASSERT_TRUE(loginRecord);
  const std::string heading = Read(loginRecord->CustomerFile);
  EXPECT_NE(plat::GbkToUtf8(heading).find("客户号: 123"), std::string::npos);
  EXPECT_EQ(fs::status(loginRecord->CustomerFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  release(login);

  char date[16] = {};
  Bind<int (*)(char*)>(module_, "GetTradeDate")(date);
  ASSERT_EQ(std::strlen(date), 8u);

  std::size_t mark = Count();
  EXPECT_EQ(Bind<int (*)()>(module_, "QueryContract")(), 0);
  ASSERT_NE(WaitFor(kEventContract, false, mark, true), SIZE_MAX);

  mark = Count();
  Bind<int (*)(const char*, int)>(module_, "QueryTradingAccount")(date, 1);
  const std::size_t funds = WaitFor(kEventReport, false, mark);
  ASSERT_NE(funds, SIZE_MAX);
  const char* fundsFile = reinterpret_cast<const char*>(At(funds).lParam);
  EXPECT_NE(plat::GbkToUtf8(Read(fundsFile)).find(" 风险率:"), std::string::npos);
  fs::remove(fundsFile);
  release(funds);

  char orderNo[4] = "x", note[256] = "demo";
  auto insert = Bind<int (*)(const char*, const char*, double, int, int, int, int, char*, int, char*, int)>(
      module_, "OrderInsert");
  mark = Count();
  ASSERT_EQ(insert("cu2601", "SHFE", 75000, 1, 1, 0, 1, orderNo, sizeof orderNo, note, sizeof note), 0) << note;
  // The number is cut to the buffer the host gave.
  EXPECT_GT(std::strlen(orderNo), 0u);
  EXPECT_LT(std::strlen(orderNo), sizeof orderNo);
  ASSERT_NE(WaitFor(kEventOrderChanged, false, mark), SIZE_MAX);

  mark = Count();
  Bind<int (*)(int)>(module_, "QueryOrder")(1);
  const std::size_t order = WaitFor(kEventOrder, false, mark);
  ASSERT_NE(order, SIZE_MAX);
  ASSERT_NE(WaitFor(kEventOrder, false, mark, true), SIZE_MAX);
  mark = Count();
  Bind<int (*)(const CZentrikOrderField*, const char*)>(module_, "OrderAction")(
      reinterpret_cast<const CZentrikOrderField*>(At(order).lParam), "");
  // The order filled at the market's price: the cancel is refused.
  ASSERT_NE(WaitFor(kEventCancel, true, mark), SIZE_MAX);

  mark = Count();
  Bind<int (*)(const char*, const char*, int)>(module_, "QueryTrade")(date, date, 1);
  const std::size_t trades = WaitFor(kEventReport, false, mark);
  ASSERT_NE(trades, SIZE_MAX);
  EXPECT_NE(Read(reinterpret_cast<const char*>(At(trades).lParam)).find("cu2601"), std::string::npos);

  // The statement of the confirm date, asked twice: the second file holds one statement, not two.
  for (int pass = 0; pass < 2; ++pass) {
    mark = Count();
    Bind<int (*)(const char*, int, int)>(module_, "QuerySettlementInfo")("", 1, 1);
    const std::size_t statement = WaitFor(kEventSettlementReady, false, mark);
    ASSERT_NE(statement, SIZE_MAX);
    EXPECT_EQ(plat::GbkToUtf8(Read(reinterpret_cast<const char*>(At(statement).lParam))),
              "模拟结算单：无交易以外的资金变动。\r\n");
  }

  // Another kind of statement without a date asks for the month before the trade date's.
  const int today = std::atoi(date);
  const int month = today / 100 % 100 == 1 ? (today / 10000 - 1) * 100 + 12 : today / 100 - 1;
  mark = Count();
  Bind<int (*)(const char*, int, int)>(module_, "QuerySettlementInfo")("", 2, 1);
  ASSERT_TRUE(plat::testing::PumpUntil([&] {
    const auto r = server_->Requests();
    return !r.empty() && r.back() == "6072|2|" + std::to_string(month) + "|" + std::to_string(month);
  }));
  // Its answer is through before the next query: a session still busy with it refuses one.
  ASSERT_NE(WaitFor(kEventSettlementReady, false, mark), SIZE_MAX);

  // Fund flows: a reversed range is refused at once; one day is asked for.
  auto money = Bind<int (*)(const char*, const char*)>(module_, "QueryMoneyHistory");
  mark = Count();
  money("20261217", "20261216");
  ASSERT_NE(WaitFor(kEventReport, true, mark), SIZE_MAX);
  mark = Count();
  money(date, date);
  ASSERT_NE(WaitFor(kEventReport, false, mark), SIZE_MAX);
  EXPECT_EQ(server_->Requests().back(), std::string("6043|") + date + "|" + date);

  mark = Count();
  Bind<int (*)(const void*, const char*, const char*, const char*, double)>(module_, "TransferBankToFuture")(
      nullptr, "1", "bankpw", "fundpw", 500.0);
  ASSERT_NE(WaitFor(kEventBankToFutures, false, mark), SIZE_MAX);

  // The margin-monitoring-centre account is asked for once; then the session's copy is posted.
  auto cfmmc = Bind<int (*)()>(module_, "QueryCFMMC");
  for (int pass = 0; pass < 2; ++pass) {
    mark = Count();
    cfmmc();
    const std::size_t account = WaitFor(kEventCfmmc, false, mark);
    ASSERT_NE(account, SIZE_MAX);
    EXPECT_STREQ(reinterpret_cast<const CZentrikCfmmcField*>(At(account).lParam)->Password, "cfmmc123");
  }
  const auto requests = server_->Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "4006"), 1);

  EXPECT_EQ(Bind<int (*)(const char*)>(module_, "ProcessCloseToday")("F3"), 1);
  EXPECT_EQ(Bind<int (*)(const char*)>(module_, "ProcessCloseToday")("F3 "), 0);
  EXPECT_EQ(Bind<int (*)(const char*)>(module_, "ProcessCloseToday")("f3"), 0);

  // Every record goes back once, before the session ends.
  for (std::size_t i = 0; i < Count(); ++i) {
    const Event e = At(i);
    if (e.code != kEventConnection && e.lParam > 0x10000 && !freed.count(i)) release(i);
  }
  Bind<int (*)()>(module_, "TradeFinalize")();
  EXPECT_EQ(gHost.boxes, 0);

  // The trade log: plain and enciphered, without the login's bank key in the clear.
  const std::string logBase = (dir_ / "user/123/tradelog/") + date + "tradeodr.";
  const std::string plain = Read(logBase + "txt");
  EXPECT_NE(plain.find(plat::Utf8ToGbk("连接服务器成功。")), std::string::npos);
  EXPECT_EQ(plain.find("SIMBANK"), std::string::npos);
  // The enciphered twin is as readable to anyone with the shared key: it holds no key either.
  const std::string records = Read(logBase + "dat");
  std::string deciphered;
  for (std::size_t at = 0; at + 4 <= records.size();) {
    const std::size_t length = std::uint8_t(records[at]) | std::uint8_t(records[at + 1]) << 8 |
                               std::uint8_t(records[at + 2]) << 16 | std::size_t(std::uint8_t(records[at + 3])) << 24;
    const std::size_t padded = (length + 7) / 8 * 8;
    ASSERT_LE(at + 4 + padded, records.size());
    std::string block(padded, '\0');
    zenterm::CDesEnc(zenterm::kTradeLogKeyText).Decrypt(block.data(), records.data() + at + 4, padded);
    deciphered += block.substr(0, length);
    at += 4 + padded;
  }
  EXPECT_NE(deciphered.find(plat::Utf8ToGbk("连接服务器成功。")), std::string::npos);
  EXPECT_EQ(deciphered.find("SIMBANK"), std::string::npos);

  // Without its tradelog folder the next login goes on and writes no log.
  fs::remove_all(dir_ / "user/123/tradelog");
  ASSERT_EQ(init(kWindow, kMessage, 0, "123", "pw123", settings.c_str()), 0);
  Bind<int (*)()>(module_, "TradeFinalize")();
  EXPECT_FALSE(fs::exists(dir_ / "user/123/tradelog"));
}

// The server list lies where the deployment put it, in whatever case: the panel's "..\cfg" and the
// adapter's "..\CFG" are one folder.
TEST_F(KobaltraderLibrary, ServerListIsFoundInTheFolderAsThePanelSpellsIt) {
  fs::rename(dir_ / "CFG", dir_ / "cfg");
  EXPECT_EQ(Bind<int (*)()>(module_, "GetServerCount")(), 1);
  char name[32] = {};
  EXPECT_EQ(Bind<int (*)(int, char*, int)>(module_, "GetServerName")(0, name, sizeof name), 4);
  EXPECT_STREQ(name, "Demo");
}

TEST_F(KobaltraderLibrary, OrderPricesCarryTheContractsDecimalsAndDayFundsKeepTheirWithdrawals) {
  AddBondMarket(model_);  // a half-tick of 0.005 beside the copper

  const std::string settings = dir_ / "user/Consign.ini";
  ASSERT_EQ(Bind<int (*)(std::uintptr_t, std::uint32_t, int, const char*, const char*, const char*)>(
                module_, "TradeInitialize")(kWindow, kMessage, 0, "123", "pw123", settings.c_str()),
            0);
  std::size_t mark = Count();
  Bind<int (*)()>(module_, "QueryContract")();
  ASSERT_NE(WaitFor(kEventContract, false, mark, true), SIZE_MAX);
  std::map<std::string, std::pair<int, double>> offered;  // code -> volume multiple, tick
  for (std::size_t k = mark; k < Count(); ++k)
    if (const Event e = At(k); e.code == kEventContract && e.lParam) {
      const auto* c = reinterpret_cast<const CZentrikContractField*>(e.lParam);
      offered[c->ContractCode] = {c->VolumeMultiple, c->PriceTick};
    }
  EXPECT_EQ(offered["cu2601"], (std::pair<int, double>{5, 10.0}));
  EXPECT_EQ(offered["T2612"], (std::pair<int, double>{10000, 0.005}));

  auto insert = Bind<int (*)(const char*, const char*, double, int, int, int, int, char*, int, char*, int)>(
      module_, "OrderInsert");
  char orderNo[16] = {}, note[256] = {};
  mark = Count();
  ASSERT_EQ(insert("T2612", "CFFEX", 108.455, 2, 1, 0, 1, orderNo, sizeof orderNo, note, sizeof note), 0)
      << plat::GbkToUtf8(note);
  EXPECT_EQ(server_->Requests().back().rfind("6021|CFFEX|T2612|0|0|0|2|108.455|", 0), 0u) << server_->Requests().back();
  const std::size_t placed = WaitFor(kEventOrderChanged, false, mark);
  ASSERT_NE(placed, SIZE_MAX);
  const auto* order = reinterpret_cast<const CZentrikOrderField*>(At(placed).lParam);
  EXPECT_DOUBLE_EQ(order->LimitPrice, 108.455);
  EXPECT_EQ(order->VolumeTotal, 2);
  EXPECT_EQ(order->Direction, '0');
  EXPECT_EQ(order->HedgeFlag, '1');

  // Prices exact in cents go in the money form, a market order's 0 too; only a price that needs a
  // third decimal carries one.
  for (const auto& [price, text] : {std::pair{108.42, "108.42"}, std::pair{108.5, "108.50"}, std::pair{0.0, "0.00"}}) {
    std::strcpy(note, "");
    EXPECT_EQ(insert("T2612", "CFFEX", price, 1, 1, 0, 1, orderNo, sizeof orderNo, note, sizeof note), 0)
        << text << " " << plat::GbkToUtf8(note);
    EXPECT_EQ(server_->Requests().back().rfind(std::string("6021|CFFEX|T2612|0|0|0|1|") + text + "|", 0), 0u)
        << server_->Requests().back();
  }

  // The strict back end refuses a price off the tick grid.
  std::strcpy(note, "");
  EXPECT_EQ(insert("T2612", "CFFEX", 108.452, 1, 1, 0, 1, orderNo, sizeof orderNo, note, sizeof note), -6);
  EXPECT_EQ(plat::GbkToUtf8(note), "委托价格不是最小变动价位的整数倍");

  mark = Count();
  Bind<int (*)(const char*, const char*, double, int, int, int)>(module_, "QueryMaxOrderVolume")("T2612", "CFFEX",
                                                                                                 108.455, 1, 2, 1);
  const std::size_t most = WaitFor(kEventMaxVolume, false, mark);
  ASSERT_NE(most, SIZE_MAX);
  EXPECT_EQ(server_->Requests().back(), "6044|T2612|CFFEX|108.455|0|2|0");
  const auto* max = reinterpret_cast<const CZentrikMaxVolumeField*>(At(most).lParam);
  EXPECT_STREQ(max->ContractCode, "T2612");
  EXPECT_EQ(max->Direction, '0');
  EXPECT_EQ(max->OffsetFlag, '3');
  Free(At(most).lParam);
  mark = Count();
  Bind<int (*)(const char*, const char*, double, int, int, int)>(module_, "QueryMaxOrderVolume")("T2612", "CFFEX",
                                                                                                 108.0, 1, 0, 1);
  ASSERT_NE(WaitFor(kEventMaxVolume, false, mark), SIZE_MAX);
  EXPECT_EQ(server_->Requests().back(), "6044|T2612|CFFEX|108.00|0|0|0");

  // Funds of another day: the short form, ending with that day's deposits and withdrawals.
  mark = Count();
  Bind<int (*)(const char*, int)>(module_, "QueryTradingAccount")("20200102", 1);
  const std::size_t funds = WaitFor(kEventReport, false, mark);
  ASSERT_NE(funds, SIZE_MAX);
  const std::string report = plat::GbkToUtf8(Read(reinterpret_cast<const char*>(At(funds).lParam)));
  EXPECT_NE(report.find(" 持仓盈亏:"), std::string::npos);
  EXPECT_TRUE(report.ends_with(" 入金:               5000.00          出金:             2000.00")) << report;
}

// The bank list goes with the login's bank-transfer key; the fund password is changed without
// holding it against the trading password; today's funds record carries the available funds.
TEST_F(KobaltraderLibrary, BankListFundPasswordAndTodaysFundsAsTheServerExpects) {
  ASSERT_EQ(Initialize(), 0);
  std::size_t mark = Count();
  EXPECT_EQ(Bind<int (*)()>(module_, "QueryBank")(), 0);
  const std::size_t bank = WaitFor(kEventBank, false, mark);
  ASSERT_NE(bank, SIZE_MAX);
  ASSERT_NE(At(bank).lParam, 0);
  EXPECT_STREQ(reinterpret_cast<const CZentrikTransferBankField*>(At(bank).lParam)->BankId, "1");
  ASSERT_NE(WaitFor(kEventBank, false, mark, true), SIZE_MAX);
  EXPECT_EQ(server_->Requests().back(), "6042|SIMBANK");
  for (std::size_t i = mark; i < Count(); ++i) EXPECT_FALSE(At(i).error) << At(i).code;

  auto change = Bind<int (*)(int, const char*, const char*)>(module_, "ChangePassword");
  mark = Count();
  change(1, "fund-pw", "fund-new");
  const std::size_t changed = WaitFor(kEventPasswordChanged, false, mark);
  ASSERT_NE(changed, SIZE_MAX);
  EXPECT_EQ(At(changed).lParam, 1);
  mark = Count();
  change(1, "pw123", "other");  // the trading password is not the fund password: the server says so
  const std::size_t refused = WaitFor(kEventPasswordChanged, true, mark);
  ASSERT_NE(refused, SIZE_MAX);
  EXPECT_EQ(plat::GbkToUtf8(reinterpret_cast<const char*>(At(refused).lParam)), "原密码不正确");

  char date[16] = {};
  Bind<int (*)(char*)>(module_, "GetTradeDate")(date);
  mark = Count();
  Bind<int (*)(const char*, int)>(module_, "QueryTradingAccount")(date, 1);
  const std::size_t funds = WaitFor(kEventReport, false, mark);
  ASSERT_NE(funds, SIZE_MAX);
  const char* record = reinterpret_cast<const char*>(At(funds).lParam);
  double available[2] = {};
  std::memcpy(available, record + std::strlen(record) + 1, sizeof available);
  EXPECT_DOUBLE_EQ(available[0], 1000000.0);
  EXPECT_DOUBLE_EQ(available[1], 1000000.0);
}

// A push the server repeats is one fill; the order's changes go through each time. Both legs of
// a self-trade share the fill number and differ by side: each is a fill of its own.
TEST_F(KobaltraderLibrary, RepeatedPushIsOneFillAndEachSideOfASelfTradeIsOne) {
  ASSERT_EQ(Initialize(), 0);
  ASSERT_NE(WaitForConnection(1, 0), SIZE_MAX);
  const std::size_t mark = Count();
  auto push = [](const char* order, char side) {
    return std::string("N|9|") + order + "|cu2601|" + side + "|0|0|1|c|75010.00|1|1|T9|75100.00|" + '\0' + '\0';
  };
  const std::vector<std::string> pushes{push("S9", '0'), push("S9", '0'), push("S10", '1'), push("S9", '0'),
                                        push("S10", '1')};
  for (const std::string& p : pushes) ASSERT_EQ(server_->SendText(p), 1);
  ASSERT_TRUE(plat::testing::PumpUntil([&] {
    std::lock_guard lock(gHost.mu);
    return std::count_if(gHost.events.begin() + long(mark), gHost.events.end(),
                         [](const Event& e) { return e.code == kEventOrderChanged; }) == long(pushes.size());
  }, 20000));
  std::lock_guard lock(gHost.mu);
  std::vector<char> sides;
  for (auto e = gHost.events.begin() + long(mark); e != gHost.events.end(); ++e)
    if (e->code == kEventNewFill) sides.push_back(reinterpret_cast<const CZentrikTradeField*>(e->lParam)->Direction);
  EXPECT_EQ(sides, (std::vector<char>{'0', '1'}));
}

// Texts go as GBK: a note cut to its 255 bytes never ends inside a character (whose lead byte
// would take the '|' after it), and the proxy gets the user and password as the file holds them.
TEST_F(KobaltraderLibrary, NotesAreCutWholeAndProxyCredentialsGoAsTheFilesBytes) {
  sim::ProxyOptions proxy;
  proxy.user = plat::Utf8ToGbk("代理用户");
  proxy.password = plat::Utf8ToGbk("口令一");
  proxy.socks5_auth = sim::Socks5Auth::UserPassword;
  sim::ProxyServers proxies(log_, proxy);
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  dir_.Write("user/server.ini", "[ProxyServer]\nUseProxy=1\nAddress=127.0.0.1\nPort=" +
                                    std::to_string(proxies.Socks5Port()) + "\nCertUser=1\nUserName=" + proxy.user +
                                    "\nPassword=" + proxy.password + "\n");
  ASSERT_EQ(Initialize(), 0);
  EXPECT_EQ(gHost.boxes, 0);

  auto insert = Bind<int (*)(const char*, const char*, double, int, int, int, int, char*, int, char*, int)>(
      module_, "OrderInsert");
  char orderNo[16] = {}, note[300] = {};
  std::memset(note, 'a', 254);
  std::strcpy(note + 254, (plat::Utf8ToGbk("撤") + "b").c_str());  // the character spans bytes 255 and 256
  ASSERT_EQ(insert("cu2601", "SHFE", 75000, 1, 1, 0, 1, orderNo, sizeof orderNo, note, sizeof note), 0)
      << plat::GbkToUtf8(note);
  const std::string sent = server_->Requests().back();
  EXPECT_NE(sent.find("|" + std::string(254, 'a') + "|"), std::string::npos) << sent;
  proxies.Stop();
}

// An exception thrown inside a call stays in the library: the call gives its failure value, and
// the library takes the next call as before.
TEST_F(KobaltraderLibrary, NoExceptionCrossesTheInterface) {
  auto setHost = Bind<void (*)(HostPostFn, HostMessageBoxFn)>(module_, "SetTradeHost");
  setHost(HostPost, ThrowingBox);
  int result = 0;
  EXPECT_NO_THROW(result = Initialize("123", "wrong"));  // the failed login shows its box
  EXPECT_EQ(result, 0x7FFFFFFC);

  setHost(HostPost, HostBox);
  ASSERT_EQ(Initialize(), 0);
  const std::size_t login = WaitFor(kEventLogin, false);
  ASSERT_NE(login, SIZE_MAX);
  Free(At(login).lParam);
}

// A block the host holds stays readable after TradeFinalize until the host hands it back; the
// finalize does not wait out a silent server's time-out.
TEST_F(KobaltraderLibrary, PostedBlocksOutliveTheSessionAndFinalizeIsQuick) {
  ASSERT_EQ(Initialize(), 0);
  const std::size_t login = WaitFor(kEventLogin, false);
  ASSERT_NE(login, SIZE_MAX);
  const auto* record = reinterpret_cast<const CZentrikLoginField*>(At(login).lParam);
  const std::string file = record->CustomerFile;

  // The back end goes; in its place a server that takes the connection and never answers.
  const std::uint16_t port = server_->Port();
  std::size_t mark = Count();
  server_->Stop();
  ASSERT_NE(WaitForConnection(-1, mark), SIZE_MAX);
  const plat::SOCKET silent = plat::SocketOpen(plat::SocketKind::Stream);
  ASSERT_NE(silent, plat::INVALID_SOCKET);
  plat::SocketSetReuseAddress(silent, true);
  ASSERT_EQ(plat::SocketBind(silent, *plat::ParseDottedAddress("127.0.0.1"), port), 0);
  ASSERT_EQ(plat::SocketListen(silent, 4), 0);
  ASSERT_GT(plat::SocketWait(silent, false, 10000), 0);  // the adapter connects and waits for the hello's answer
  const plat::SOCKET taken = plat::SocketAccept(silent);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  Bind<int (*)()>(module_, "TradeFinalize")();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  plat::SocketClose(taken);
  plat::SocketClose(silent);

  EXPECT_EQ(std::string(record->CustomerFile), file);
  Free(At(login).lParam);
}

// The back end started again (its key follows its seed) takes the adapter back each time: the
// adapter logs in again by itself.
TEST_F(KobaltraderLibrary, LogsInAgainAfterEachRestartOfTheBackEnd) {
  ASSERT_EQ(Initialize(), 0);
  ASSERT_NE(WaitForConnection(1, 0), SIZE_MAX);
  const std::uint16_t port = server_->Port();
  const auto start = std::chrono::steady_clock::now();
  for (int restart = 0; restart < 20; ++restart) {
    SCOPED_TRACE(restart);
    const std::size_t mark = Count();
    server_.reset();
    server_ = std::make_unique<sim::TradeServer>(model_, log_, opt_);
    ASSERT_TRUE(server_->Start(port));
    ASSERT_NE(WaitForConnection(1, mark), SIZE_MAX);
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
  }
  const std::size_t mark = Count();
  Bind<int (*)(int)>(module_, "QueryInvestorPosition")(1);
  EXPECT_NE(WaitFor(kEventPosition, false, mark, true), SIZE_MAX);
}

}  // namespace
}  // namespace kobaltrader
