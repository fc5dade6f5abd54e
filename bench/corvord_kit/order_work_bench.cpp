// The order work's hot calls: a list window's find-or-insert of a row per order update at 1,000
// and 5,000 rows, the self-trade check over 10,000 working orders before a ticket sends, and the
// pending closes summed over 100,000 orders per keystroke of a ticket.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/list_grids.h"
#include "platform/tree_list.h"

namespace {

using corvord::FindTreeListNode;
using corvord::Global;
using corvord::TOrderRec;
using corvord::TOrderWork;

std::string Key(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%08d", n);
  return b;
}

// Row updates per second: three of four updates find their row, one inserts a new key (trimmed
// at ListMaxCount like the lists' own).
void BM_FindTreeListNode(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Global().Settings.ListMaxCount = rows;
  plat::TreeListModel grid;
  grid.AddColumn("dxOrderNo", "定单号");
  grid.AddColumn("dxStatus", "状态");
  for (int i = 0; i < rows; ++i) grid.AddRow({Key(i * 2), "2"});
  int next = rows * 2;
  int n = 0;
  for (auto _ : state) {
    const std::string key = n % 4 == 3 ? Key(++next) : Key(static_cast<int>(static_cast<long long>(n) * 7919 % rows) * 2);
    benchmark::DoNotOptimize(FindTreeListNode(grid, 0, true, false, key));
    ++n;
  }
  state.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindTreeListNode)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Anchor: the same updates on a plain sorted vector of keys (binary search, insert, trim).
void BM_SortedVectorAnchor(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  for (int i = 0; i < rows; ++i) keys.push_back(Key(i * 2));
  std::sort(keys.begin(), keys.end());
  int next = rows * 2;
  int n = 0;
  for (auto _ : state) {
    const std::string key = n % 4 == 3 ? Key(++next) : Key(static_cast<int>(static_cast<long long>(n) * 7919 % rows) * 2);
    auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key) {
      keys.insert(at, key);
      if (static_cast<int>(keys.size()) > rows) keys.pop_back();
    }
    benchmark::DoNotOptimize(keys.data());
    ++n;
  }
  state.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortedVectorAnchor)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The calls measured ask and tell nothing.
struct QuietHost : corvord::testing::QuietOrderWorkHost {
  bool AskOk(const std::string&) override { return false; }
  void Inform(const std::string&) override {}
};

struct Tables {
  corvord::EngineWindows windows;
  corvord::TStreamNo streams;
  corvord::TReceivePath rx{windows, streams};
  QuietHost host;
  TOrderWork work{rx, host};

  // Orders of four accounts on 200 contracts, a fifth of them working.
  void Fill(int count, bool working) {
    for (int i = 0; i < count; ++i) {
      TOrderRec o;
      o.Key = Key(i);
      o.UserNO = i % 4 == 0 ? "80001" : "8000" + std::to_string(2 + i % 3);
      o.Trade = '3';
      o.Commodity = "cu" + std::to_string(2601 + i % 200);
      o.Direct = i % 2 ? '1' : '3';
      o.Offset = i % 3 ? '3' : '1';
      o.OrderStatus = working || i % 5 == 0 ? "2" : "3";
      o.Price = 70000 + i % 100;
      o.Vol = 3;
      TOrderRec* stored = rx.Tables().Orders.Store(o.Key.view(), o);
      rx.UpdateWorkingOrders(*stored);
    }
  }
};

void BM_FindSelfMatchOrderAt10kWorking(benchmark::State& state) {
  Global().Config.AutoMatchCheck = true;
  Global().Config.IgnoreUncertainty = true;
  Tables t;
  t.Fill(10000, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(t.work.FindSelfMatchOrder("80001", "cu2799", "", 69000, '1', 0));
}
BENCHMARK(BM_FindSelfMatchOrderAt10kWorking)->Unit(benchmark::kMicrosecond);

void BM_GetPendingCloseVolAt100k(benchmark::State& state) {
  Tables t;
  t.Fill(100000, false);
  for (auto _ : state) benchmark::DoNotOptimize(t.work.GetPendingCloseVol('1', "80001", false, "cu2601"));
}
BENCHMARK(BM_GetPendingCloseVolAt100k)->Unit(benchmark::kMicrosecond);

// Anchor: a plain loop over 100,000 small records summing the volume of the matching ones.
void BM_PlainSumAnchorAt100k(benchmark::State& state) {
  struct Rec {
    char trade, direct, offset;
    int vol;
  };
  std::vector<Rec> recs;
  for (int i = 0; i < 100000; ++i) recs.push_back({'3', i % 2 ? '1' : '3', i % 3 ? '3' : '1', 3});
  for (auto _ : state) {
    long long sum = 0;
    for (const Rec& r : recs)
      if (r.direct == '1' && r.offset != '1') sum += r.vol;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainSumAnchorAt100k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
