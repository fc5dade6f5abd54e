// The receive path of the order terminal: each reply handler against tables of 100,000 records,
// and bursts of orders and fills dispatched a batch at a time as the refresh thread hands them
// to the main thread, with the main thread's time per batch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/comm/field_package.h"
#include "orderclient/engine/receive_path.h"

namespace {

using corvord::AllocatePackage;
using corvord::EngineWindows;
using corvord::TISO8583Package;
using corvord::TReceivePath;
using corvord::TStreamNo;

constexpr int kRecords = 100000;

void FillOrder(TISO8583Package& p, int protocol, int n, const char* status) {
  p.Clear();
  p.group = 2;
  p.protocol = static_cast<std::uint16_t>(protocol);
  p.PutField(4, std::string_view("1"));
  p.PutField(87, std::string_view(std::to_string(n)));
  p.PutField(16, std::string_view("S" + std::to_string(n)));
  p.PutField(40, std::string_view(status));
  p.PutField(8, std::string_view("80001"));
  p.PutField(18, std::string_view("cu2701"));
  p.PutChar(10, '1');
  p.PutChar(29, n % 2 ? '1' : '3');
  p.PutChar(28, '1');
  p.PutField(19, static_cast<std::int64_t>(99));
  p.PutField(37, static_cast<std::int64_t>(5));
  p.PutField(30, 70000.0 + n % 100 * 10);
  p.PutField(6, std::string_view(std::to_string(n)));
}

void FillFill(TISO8583Package& p, int n) {
  p.Clear();
  p.group = 2;
  p.protocol = 0x9020;
  p.PutField(4, std::string_view("1"));
  p.PutField(46, std::string_view(std::to_string(n)));
  p.PutField(45, std::string_view("10:00:00"));
  p.PutField(16, std::string_view("S" + std::to_string(n % kRecords)));
  p.PutField(8, std::string_view("80001"));
  p.PutField(18, std::string_view("cu2701"));
  p.PutChar(10, '1');
  p.PutChar(29, n % 2 ? '1' : '3');
  p.PutChar(28, '1');
  p.PutField(48, static_cast<std::int64_t>(1));
  p.PutField(47, 70000.0 + n % 100 * 10);
  p.PutField(6, std::string_view(std::to_string(n)));
}

struct Loaded {
  EngineWindows windows;
  TStreamNo streams;
  TReceivePath rx{windows, streams};
  Loaded() {
    rx.Session().Initialised = true;
    TISO8583Package* p = AllocatePackage();
    for (int n = 0; n < kRecords; ++n) {
      FillOrder(*p, 0x1011, n, "2");
      rx.OnOrderReply(*p);
      FillFill(*p, n);
      rx.OnFillReply(*p);
    }
    p->Recycle();
  }
};

// An order push updating one of 100,000 stored orders.
void BM_OrderPushAt100k(benchmark::State& state) {
  Loaded t;
  TISO8583Package* p = AllocatePackage();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int k = n++;
    FillOrder(*p, 0x9003, k % kRecords, k % 2 ? "10" : "2");
    state.ResumeTiming();
    t.rx.OnOrderReply(*p);
  }
  p->Recycle();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderPushAt100k)->Unit(benchmark::kMicrosecond);

// A new fill among 100,000, with its two sums and its order's average.
void BM_NewFillAt100k(benchmark::State& state) {
  Loaded t;
  TISO8583Package* p = AllocatePackage();
  int n = kRecords;
  for (auto _ : state) {
    state.PauseTiming();
    FillFill(*p, n++);
    state.ResumeTiming();
    t.rx.OnFillReply(*p);
  }
  p->Recycle();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewFillAt100k)->Unit(benchmark::kMicrosecond);

// A position push that changes the volume.
void BM_PositionPushAt100k(benchmark::State& state) {
  Loaded t;
  TISO8583Package* p = AllocatePackage();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FillOrder(*p, 0x9023, n % 200, "3");
    p->PutField(48, static_cast<std::int64_t>(1 + n++ % 7));
    state.ResumeTiming();
    t.rx.OnPositionReply(*p);
  }
  p->Recycle();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionPushAt100k)->Unit(benchmark::kMicrosecond);

// Anchor: the least a keyed record update costs: one find in a hash map of 100,000 string keys and
// a 744-byte record copied over the found one.
void BM_MapUpdateAnchorAt100k(benchmark::State& state) {
  struct Rec {
    char bytes[744];
  };
  std::unordered_map<std::string, Rec> map;
  map.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) map.emplace(std::to_string(i), Rec{});
  Rec incoming{};
  int n = 0;
  for (auto _ : state) {
    auto it = map.find(std::to_string(n++ % kRecords));
    std::memcpy(it->second.bytes, incoming.bytes, sizeof incoming.bytes);
    benchmark::DoNotOptimize(it->second.bytes);
  }
}
BENCHMARK(BM_MapUpdateAnchorAt100k)->Unit(benchmark::kMicrosecond);

// A burst of 50,000 new orders and 50,000 fills of them, handed over in batches of the given
// size (what a 50 ms refresh period collects); "batch_ms" is the main thread's time per batch.
void BM_BurstThroughBatches(benchmark::State& state) {
  const int batchSize = static_cast<int>(state.range(0));
  double batchSeconds = 0;
  long long batches = 0;
  EngineWindows windows;
  TStreamNo streams;
  std::unique_ptr<TReceivePath> rx;
  for (auto _ : state) {
    state.PauseTiming();
    rx.reset();
    rx = std::make_unique<TReceivePath>(windows, streams);
    rx->Session().Initialised = true;
    std::vector<TISO8583Package*> burst;
    burst.reserve(100000);
    for (int n = 0; n < 50000; ++n) {
      burst.push_back(AllocatePackage());
      FillOrder(*burst.back(), 0x9001, n, "2");
      burst.push_back(AllocatePackage());
      FillFill(*burst.back(), n);
    }
    state.ResumeTiming();
    for (std::size_t at = 0; at < burst.size(); at += static_cast<std::size_t>(batchSize)) {
      std::vector<TISO8583Package*> batch(burst.begin() + static_cast<long>(at),
                                          burst.begin() + static_cast<long>(std::min(burst.size(), at + batchSize)));
      const auto start = std::chrono::steady_clock::now();
      rx->OnTradeBatch(batch);
      batchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++batches;
    }
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["batch_ms"] = batches ? batchSeconds * 1000 / static_cast<double>(batches) : 0;
}
BENCHMARK(BM_BurstThroughBatches)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
