// zen_stop_bench: the stop-loss engine on live quotes: 256 futures instruments, each held as one
// long position, with 1,000 armed stop items among them (stop-losses, trailing stops and
// take-profits the quotes never reach), fed one real-time quote after another. Its own program:
// the trading library links the widgets, which zen_bench must not load.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_engine.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "bench_market.h"

namespace {

using namespace zenterm;

constexpr int kInstruments = 256;
constexpr int kItems = 1000;
constexpr std::uint32_t kDivisor = 100;
constexpr std::uint32_t kBasePrice = 350000;   // 3500.00

std::string CodeOf(int i) { return "c" + std::to_string(10000 + i); }

// Does nothing: the benchmark measures the engine, not the panel.
class QuietHost : public StopEngineHost {
 public:
  explicit QuietHost(const MarketRegistry& markets) : library{settings, markets} {}
  TradeLibrary& Library() override { return library; }
  bool AutoOrdersEnabled() const override { return true; }
  void SetStopMark(int, bool) override {}
  void SetFloatingProfit(int, const std::string&, const std::string&) override {}
  void StopItemsChanged(const InvestorPosition_Lite&) override {}
  void ReportStopProblem(const std::string&) override {}
  void TestConditionOrders(const STKPTR&, const RealQuote&) override {}
  void RunOrderScripts(bool) override {}
  void LogStopSettings() override {}

  UtilSettings settings;   // no user folder
  TradeLibrary library;   // the contracts the engine values the positions with
};

struct StopBook {
  StopBook() {
    // Market slot 3 is the one the trading contracts come from; slots 0-2 hold one instrument.
    std::vector<MarketInfoRecord> markets;
    const char* folders[] = {"M0", "M1", "M2", "CZCE"};
    for (int m = 0; m < 4; ++m) {
      MarketInfoRecord info = zenbench::FuturesMarket(m == 3 ? kInstruments : 1);
      std::memset(info.folder, 0, sizeof info.folder);
      std::memset(info.extension, 0, sizeof info.extension);
      plat::CopyToField(info.folder, sizeof info.folder, folders[m]);
      plat::CopyToField(info.extension, sizeof info.extension, "dat");
      markets.push_back(info);
      const int n = m == 3 ? kInstruments : 1;
      std::vector<NameTableEntry> names(n);
      std::vector<ShortNameEntry> shorts(n);
      for (int i = 0; i < n; ++i) {
        plat::CopyToField(names[i].code, sizeof names[i].code, CodeOf(i));
        names[i].priceDivisor = kDivisor;
        names[i].decimals = 2;
        std::memcpy(shorts[i].code, CodeOf(i).data(), CodeOf(i).size());
      }
      root.Write(std::string("data/") + folders[m] + "/nametbl.dat", names);
      if (m == 3) root.Write(std::string("data/") + folders[m] + "/nametble.dat", shorts);
    }
    root.Write("cfg/mkinfo.cfg", markets);
    context.Feed().clock = root.Clock();
    io = std::make_unique<TDataIO>(context, 0);

    const std::string account = root.Root() + "user/8001/";
    plat::MakeDirs(account);
    for (int i = 0; i < kInstruments; ++i) {
      CZentrikContractField c{};
      std::memcpy(c.ContractCode, CodeOf(i).data(), CodeOf(i).size());
      std::memcpy(c.ExchangeCode, "CZCE", 4);
      c.VolumeMultiple = 10;
      c.PriceTick = 1;
      c.Valid = 1;
      host.library.Contracts().AddContract(account, c);
    }
    host.library.Contracts().FinishList(account);
    settings.accountDir = account;

    TMarketData* market = context.Markets().GetMarket(3);
    for (int i = 0; i < kInstruments; ++i) {
      market->quotes[i].last = kBasePrice;
      InvestorPosition_Lite p{};
      std::memcpy(p.ContractCode, CodeOf(i).data(), CodeOf(i).size());
      p.PosiDirection = '2';
      p.HedgeFlag = '1';
      p.Volume = 20;
      p.OpenAvgPrice = p.PositionAvgPrice = 3400;
      p.stock = STKPTR(3, 0, std::uint16_t(i));
      tables.positions.Add(p);
    }
    for (int k = 0; k < kItems; ++k) {
      InvestorPosition_Lite& p = tables.positions.GetData()[k % kInstruments];
      switch (k % 3) {
        case 0: AddStopItem(context.Markets(), tables.positions, p, 1, 3000 - k % 7, 0, 0, 0, 0); break;
        case 1: AddStopItem(context.Markets(), tables.positions, p, 1, 2900, 5, 0, 4000, 0); break;   // trails from far above
        default: AddStopItem(context.Markets(), tables.positions, p, 1, 0, 0, 4500 + k % 5, 0, 0); break;
      }
    }
    for (int i = 0; i < kInstruments; ++i) SortStopItems(tables.positions.GetData()[i]);
  }
  ~StopBook() { FreeStopStores(tables.positions); }

  // The next quote: instrument n mod 256, its last price moving a few ticks about 3500.
  const RealQuote& Next(std::uint64_t n, STKPTR& stock) {
    const int i = int(n % kInstruments);
    stock = STKPTR(3, 0, std::uint16_t(i));
    RealQuote& q = context.Markets().GetMarket(3)->quotes[i];
    q.last = kBasePrice + std::uint32_t(n / kInstruments % 8) * kDivisor;
    return q;
  }

  zenbench::BenchRoot root{"stops"};   // first: the store below lives in it
  AppContext context;   // no user folder: the markets' own time
  std::unique_ptr<TDataIO> io;
  TradingTables tables;
  StopEngineSettings settings;
  QuietHost host{context.Markets()};
};

StopBook& Book() {
  static StopBook book;
  return book;
}

// One quote after another through `run`; an item that fires spoils the figure.
template <typename Run>
void FeedQuotes(benchmark::State& state, Run run) {
  StopBook& b = Book();
  std::uint64_t n = 0;
  STKPTR stock;
  for (auto _ : state) {
    const RealQuote& q = b.Next(n++, stock);
    run(b, stock, q);
  }
  if (b.tables.scripts.GetCount() != 0) state.SkipWithError("an item fired");
  state.SetItemsProcessed(state.iterations());
}

// Trailing, tests and firing of the quoted instrument's items: the engine's stop part.
void BM_StopItems(benchmark::State& state) {
  FeedQuotes(state, [](StopBook& b, const STKPTR& stock, const RealQuote& q) {
    benchmark::DoNotOptimize(RunStopItems(b.tables, b.host.library.Contracts(), b.settings, b.host, stock, q));
  });
}
BENCHMARK(BM_StopItems);

// The whole engine per quote, the profit columns of the quoted position included.
void BM_StopOrderEngine(benchmark::State& state) {
  FeedQuotes(state, [](StopBook& b, const STKPTR& stock, const RealQuote& q) {
    StopOrderEngine(b.tables, b.host.library.Contracts(), b.settings, b.host, stock, q);
  });
}
BENCHMARK(BM_StopOrderEngine);

// The anchor: the least any per-quote pass over the positions does, finding the quoted
// instrument's records and reading their items' stop prices.
void BM_PositionScan(benchmark::State& state) {
  FeedQuotes(state, [](StopBook& b, const STKPTR& stock, const RealQuote& q) {
    const double last = double(q.last) / kDivisor;
    int reached = 0;
    for (int r = 0; r < b.tables.positions.GetCount(); ++r) {
      const InvestorPosition_Lite& p = b.tables.positions.GetData()[r];
      if (!(p.stock == stock) || !p.stops) continue;
      for (int k = 0; k < p.stops->items.GetCount(); ++k) reached += p.stops->items.GetData()[k].stopLoss >= last;
    }
    benchmark::DoNotOptimize(reached);
  });
}
BENCHMARK(BM_PositionScan);

}  // namespace

BENCHMARK_MAIN();
