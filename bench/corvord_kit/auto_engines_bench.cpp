// The automatic engines per quote: the spread engine's derived-quote event with 1,000 spread
// orders (all on one pair, and 10 on each of 100 pairs), and the re-pricing engine's quote event
// with 1,000 watched orders over 100 contracts. No price is reachable, so nothing is sent.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/windows/auto_hit.h"
#include "orderclient/windows/auto_spread.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "platform/files.h"

namespace {

using namespace corvord;

// The engines' files, in a folder of their own below the temporary folder.
std::string Folder() {
  const std::string dir = plat::TempDir() + "/corv_auto_bench/";
  plat::MakeDirs(dir);
  return dir;
}

std::string Code(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "c%04d", i);
  return b;
}

void BM_AutoSpreadQuoteChanged(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  testing::FakeAutoHost host;
  const std::string dir = Folder();
  for (int p = 0; p < pairs; ++p) {
    host.AddContract(Code(2 * p), 1);
    host.AddContract(Code(2 * p + 1), 1);
    host.Quote(Code(2 * p), 3000, 3001);
    host.Quote(Code(2 * p + 1), 2990, 2992);
    host.Cmb(Code(2 * p), Code(2 * p + 1), 8, 10, 5, 5);
  }
  TAutoSpread engine(host, dir + "Spread.dat", dir + "SpreadParam.dat", dir + "Config.ini");
  for (int i = 0; i < 1000; ++i) {
    const int p = i % pairs;
    SpreadRec r;
    r.Contract1 = Code(2 * p);
    r.Contract2 = Code(2 * p + 1);
    r.Direct = '1';
    r.Price = 5;   // below the derived ask: never reached
    r.Vol = 5;
    r.Kind = kSpreadLocal;
    engine.AddSpread(r);
  }
  RecCmbQuote* cmb = host.CmbQuote(Code(0), Code(1));
  const RecSingleQuote* q1 = host.SingleQuote(Code(0));
  const RecSingleQuote* q2 = host.SingleQuote(Code(1));
  for (auto _ : state) engine.QuoteChanged(cmb, q1, q2);
}
BENCHMARK(BM_AutoSpreadQuoteChanged)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AutoHitQuoteChanged(benchmark::State& state) {
  testing::FakeAutoHost host;
  const std::string dir = Folder();
  for (int c = 0; c < 100; ++c) {
    host.AddContract(Code(c), 1);
    host.Quote(Code(c), 2998, 2999, 2999, 3300, 2700);
  }
  TAutoHit hit(host, dir + "HitParam.dat");
  hit.OpenBlock() = HitBlock{1, 3, 1, 50, 0};
  for (int i = 0; i < 1000; ++i) {
    TOrderRec& o = host.Order("k" + std::to_string(i), Code(i % 100), '1', 3000, 5, "2");
    o.Offset = '1';
    hit.StampOrder(o);
    hit.OrderChanged(o);
  }
  const RecSingleQuote* q = host.SingleQuote(Code(0));
  for (auto _ : state) hit.QuoteChanged(q, q);
}
BENCHMARK(BM_AutoHitQuoteChanged)->Unit(benchmark::kMicrosecond);

// Anchor: the least a quote event over 1,000 watched orders costs: a plain loop comparing each
// order's price with the quote's best price.
void BM_PlainPriceScanAnchor(benchmark::State& state) {
  struct Watched {
    int contract;
    double price;
    bool buy;
  };
  std::vector<Watched> orders;
  for (int i = 0; i < 1000; ++i) orders.push_back({i % 100, 3000.0 + i % 7, i % 2 == 0});
  double best = 2990;
  for (auto _ : state) {
    int reachable = 0;
    for (const Watched& w : orders)
      if (w.contract == 7 && (w.buy ? w.price >= best : w.price <= best)) ++reachable;
    benchmark::DoNotOptimize(reachable);
    best += 0.5;
    if (best > 3010) best = 2990;
  }
}
BENCHMARK(BM_PlainPriceScanAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
