// Positions, stop items and a logged-in account over the market fixture, for the tests of the
// stop store, its engine and its dialog. Market 3 of the fixture holds CF1601 (index 0), TA1601
// and SR1601, divisor 100; the account is investor 8001 on trading day 2012-03-05.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm::testing {

inline InvestorPosition_Lite Position(const char* code, char direction, std::int32_t volume,
                                      std::uint8_t dateKind = 0, char hedge = '1') {
  InvestorPosition_Lite p{};
  std::strncpy(p.ContractCode, code, 7);
  p.PosiDirection = direction;
  p.HedgeFlag = hedge;
  p.DateKind = dateKind;
  p.Volume = volume;
  p.stock.market = 255;
  p.stock.index = STKPTR::kNone;
  return p;
}

inline StopItem Item(std::int32_t volume, double stop, double take, std::int32_t expiry = 0, double trailing = 0) {
  StopItem i{};
  i.volume = volume;
  i.stopLoss = stop;
  i.takeProfit = take;
  i.trailing = trailing;
  i.expiry = expiry;
  i.link = 0xDEADBEEF;   // meaningless on file
  return i;
}

inline std::vector<StopItem> ItemsOf(const InvestorPosition_Lite& p) {
  if (!p.stops) return {};
  return {p.stops->items.GetData(), p.stops->items.GetData() + p.stops->items.GetCount()};
}

inline std::vector<std::int32_t> Volumes(const InvestorPosition_Lite& p) {
  std::vector<std::int32_t> v;
  for (const StopItem& i : ItemsOf(p)) v.push_back(i.volume);
  return v;
}

class CountingLog : public StopSettingsLog {
 public:
  void LogStopSettings() override { ++calls; }
  int calls = 0;
};

class StopFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    account = tmp.path() + "user/8001/";
    ASSERT_TRUE(plat::MakeDirs(account + "tradelog"));
  }
  void TearDown() override {
    FreeStopStores(positions);
    tradeLibrary.Clear();
    DataRootFixture::TearDown();
  }
  // The library's account and trading date, so that the trade log is written.
  void LogIn() {
    tradeLibrary.Table().GetInvestor = [](char* name, char* investor, char* password) {
      name[0] = password[0] = 0;
      std::strcpy(investor, "8001");
      return 0;
    };
    tradeLibrary.Table().GetTradeDate = [](char* out) {
      std::strcpy(out, "20120305");
      return 0;
    };
  }
  // The day's lines of a trade-log kind, UTF-8, without their time stamps.
  std::vector<std::string> LogLines(char kind) const {
    const auto bytes = plat::ReadFileBytes(account + "tradelog/20120305tradere" + kind + ".txt");
    std::vector<std::string> lines;
    if (!bytes) return lines;
    const std::string text = plat::GbkToUtf8(*bytes);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line[0] == '<') line = line.substr(line.find("> ") + 2);
      lines.push_back(line);
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return lines;
  }
  InvestorPosition_Lite& Add(const InvestorPosition_Lite& p) { return positions.GetData()[positions.Add(p)]; }
  InvestorPosition_Lite& At(int i) { return positions.GetData()[i]; }
  static CZentrikContractField Contract(const char* code, double tick, int multiple = 10) {
    CZentrikContractField c{};
    std::strncpy(c.ContractCode, code, 7);
    std::strcpy(c.ExchangeCode, "CZCE");
    c.VolumeMultiple = multiple;
    c.PriceTick = tick;
    c.Valid = 1;
    return c;
  }

  // The library the code under test trades through.
  TradeLibrary tradeLibrary{Context().Settings(), Context().Markets()};
  std::string account;
  TradingTables tables;
  EArray<InvestorPosition_Lite>& positions = tables.positions;
};

}  // namespace zenterm::testing
