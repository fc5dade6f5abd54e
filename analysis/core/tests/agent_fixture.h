// The data root of the market tests with data series on top: SHFE (market 1, futures at
// UTC+8, groups with sessions 09:00-10:15, 10:30-11:30, 13:30-15:00) on Monday 2012-03-05 at
// 10:00 market time, a connected fake information client, and writers for the day's files.
#pragma once

#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "market_fixture.h"

namespace zenterm::testing {

class AgentFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    Connect();
    shfe = Markets().GetMarket(1);
  }
  void TearDown() override {
    Agents().FreeAll();
    DataRootFixture::TearDown();
  }

  static TickRecord Tick(std::uint32_t price, float cumulative, float amount = 0, std::uint8_t direction = 2) {
    return TickRecord{MakePackedTime(2012, 3, 5, 9, 30), price, cumulative, amount, direction, {}};
  }
  static MinuteRecord Minute(std::uint32_t price, float cumulative, float turnover = 0) {
    return MinuteRecord{price, cumulative, 0, turnover, price, price, price};
  }
  void WriteTicks(const std::string& file, const std::vector<TickRecord>& ticks) {
    WriteRecords(DataFile("SHFE", "tick/" + file), ticks);
    Freshen(DataFile("SHFE", "tick/" + file));
  }
  void WriteMinutes(const std::string& code, const std::vector<MinuteRecord>& minutes, std::uint32_t reference = 0,
                    float openInterest = 0) {
    MinuteFileHeader header{0, 0, reference, openInterest};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(minutes.data()), minutes.size() * sizeof(MinuteRecord));
    tmp.Write("prog/data/SHFE/tick/" + code + ".trd", bytes);
    Freshen(DataFile("SHFE", "tick/" + code + ".trd"));
  }
  // A fresh quote of SHFE's instrument index.
  RealQuote& ResetQuote(int index, std::uint32_t last, float volume, float amount = 0, std::uint32_t previousClose = 0) {
    RealQuote& q = shfe->quotes[index];
    q = RealQuote{};
    q.last = last;
    q.volume = volume;
    q.amount = amount;
    q.previousClose = previousClose;
    return q;
  }
  // The market clock moved to a time of the same Monday (or another day).
  void SetClock(PackedTime marketTime) { shfe->SetMarketClock(marketTime); }

  // The series of the fixture's context.
  DataAgentTable& Agents() { return Context().Agents(); }

  template <typename T>
  const T* Items(int series, int& count) {
    const void* items = nullptr;
    Agents().GetItems(series, items, count);
    return static_cast<const T*>(items);
  }

  TMarketData* shfe = nullptr;
  const STKPTR cu{1, 0, 0};
};

}  // namespace zenterm::testing
