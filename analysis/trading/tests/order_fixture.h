// A logged-in account for the order tests: the market fixture's market 3 as tradable contracts
// (CF1601 and SR1601 on CZCE, TA1601 on DCE), investor 8001 with its tradelog folder, trading
// date 20261218, and a scripted back end behind OrderInsert and OrderAction. Boxes are answered
// from a queue and recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm::testing {

struct SentOrder {
  std::string contract, exchange;
  double price;
  int volume, direction, offset, speculation;
  std::string remark;  // UTF-8
};

struct BackEndAnswer {
  int result = 0;
  std::string text;       // UTF-8 error text of a refusal
  bool noNumber = false;  // accepted without an order reference
};

// What the fake library functions answer from and record into.
struct FakeBackEnd {
  std::vector<SentOrder> sent;
  std::deque<BackEndAnswer> answers;  // accepted when empty
  int nextOrder = 1;
  std::vector<std::string> cancels;  // order references
  int cancelResult = 0;
};

inline FakeBackEnd* g_backEnd = nullptr;

inline int FakeInvestor(char*, char* investor, char*) {
  if (investor) std::strcpy(investor, "8001");
  return 0;
}
inline int FakeTradeDate(char* out) {
  std::strcpy(out, "20261218");
  return 0;
}
inline int FakeInsert(const char* contract, const char* exchange, double price, int volume, int direction, int offset,
                      int hedge, char* orderNo, int orderNoSize, char* note, int noteSize) {
  FakeBackEnd& b = *g_backEnd;
  b.sent.push_back({contract, exchange, price, volume, direction, offset, hedge,
                    plat::GbkToUtf8(std::string(note, strnlen(note, std::size_t(noteSize))))});
  BackEndAnswer a;
  if (!b.answers.empty()) {
    a = b.answers.front();
    b.answers.pop_front();
  }
  if (a.result != 0) {
    plat::CopyToField(note, std::size_t(noteSize), plat::Utf8ToGbk(a.text));
    return a.result;
  }
  if (orderNo && !a.noNumber) std::snprintf(orderNo, std::size_t(orderNoSize), "%08d", b.nextOrder++);
  return 0;
}
inline int FakeAction(const CZentrikOrderField* order, const char*) {
  g_backEnd->cancels.emplace_back(order->OrderNo, strnlen(order->OrderNo, sizeof order->OrderNo));
  return g_backEnd->cancelResult;
}
inline int FakeSystemName(char* out) {
  plat::CopyToField(out, 32, plat::Utf8ToGbk("模拟"));
  return 0;
}
inline int FakeCloseToday(const char* exchange) { return std::strcmp(exchange, "SHFE") == 0; }

struct ShownBox {
  std::string text, caption;
  unsigned flags;
};

class OrderFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    account = tmp.path() + "user/8001/";
    ASSERT_TRUE(plat::MakeDirs(account + "tradelog"));
    tradeLibrary.Clear();
    g_backEnd = &backEnd;
    TradeAdapterTable& t = tradeLibrary.Table();
    t.GetInvestor = FakeInvestor;
    t.GetTradeDate = FakeTradeDate;
    t.OrderInsert = FakeInsert;
    t.OrderAction = FakeAction;
    t.GetNameOfTradeSystem = FakeSystemName;
    t.ProcessCloseToday = FakeCloseToday;
    for (auto [code, exchange, tick] :
         {std::tuple{"CF1601", "CZCE", 5.0}, {"TA1601", "DCE", 0.2}, {"SR1601", "CZCE", 1.0}}) {
      CZentrikContractField c{};
      std::strcpy(c.ContractCode, code);
      std::strcpy(c.ExchangeCode, exchange);
      c.VolumeMultiple = 10;
      c.PriceTick = tick;
      c.Valid = 1;
      tradeLibrary.Contracts().AddContract(account, c);
    }
    ASSERT_EQ(tradeLibrary.Contracts().FinishList(account), "");
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes.push_back({r.text, r.caption, r.flags});
      if (answers.empty()) return int(plat::IDYES);
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
    plat::SetTickCountSource([this] { return tick; });
  }
  void TearDown() override {
    plat::SetTickCountSource(nullptr);
    plat::SetMessageBoxResponder(nullptr);
    tradeLibrary.Contracts().Release();
    tradeLibrary.Clear();
    g_backEnd = nullptr;
    DataRootFixture::TearDown();
  }

  // The day's log of a kind as UTF-8 lines, stamps cut off.
  std::vector<std::string> LogLines(char kind = 'c') const {
    const auto bytes = plat::ReadFileBytes(account + "tradelog/20261218tradere" + kind + ".txt");
    std::vector<std::string> lines;
    if (!bytes) return lines;
    const std::string text = plat::GbkToUtf8(*bytes);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (line.size() > 26 && line[0] == '<' && line[25] == ' ') line.erase(0, 26);
      lines.push_back(line);
      at = end + 2;
    }
    return lines;
  }
  bool Logged(const std::string& line, char kind = 'c') const {
    for (const std::string& l : LogLines(kind))
      if (l == line) return true;
    return false;
  }

  CZentrikOrderField Order(const char* no, char status, const char* sys = "") const {
    CZentrikOrderField o{};
    std::strcpy(o.ExchangeCode, "CZCE");
    std::strcpy(o.ContractCode, "CF1601");
    std::strcpy(o.OrderNo, no);
    std::strcpy(o.SysOrderNo, sys);
    o.OrderStatus = status;
    o.SubmitStatus = '3';
    o.VolumeTotal = 3;
    return o;
  }

  // The library the code under test trades through.
  TradeLibrary tradeLibrary{Context().Settings(), Context().Markets()};
  std::string account;
  FakeBackEnd backEnd;
  TradingTables tables;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::uint32_t tick = 100000;
};

}  // namespace zenterm::testing
