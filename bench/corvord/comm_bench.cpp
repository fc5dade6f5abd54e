// The trading server's packages through the writer and the reader, as the trade link sends and
// receives them, and the daily log written from eight threads at once.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/field_package.h"
#include "platform/files.h"

namespace {

// Every heap allocation of the program, so that a benchmark can show what one package costs.
std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using corvord::AllocatePackage;
using corvord::TISO8583Package;

// A quote push of group 3 with 40 fields: codes, five levels, prices and lots, times.
void FillQuote(TISO8583Package& p, int n) {
  p.group = 3;
  p.protocol = 0x9301;
  p.PutField(0, static_cast<std::int64_t>(n));
  p.PutField(6, static_cast<std::int64_t>(1000000 + n));
  p.PutField(10, "1");
  p.PutField(20, "IF1001");
  p.PutField(54, "2010-05-06 09:30:00");
  p.PutField(12, "2010-05-06 09:30:00");
  const int prices[] = {38, 39, 44, 45, 46, 47, 48, 49, 57, 58, 59, 61, 62, 63, 96, 98, 100, 102, 104, 106, 108, 110};
  const int lots[] = {40, 41, 50, 51, 52, 97, 99, 101, 103, 105, 107, 109};
  double base = 3512.4 + (n % 50) * 0.2;
  for (int fid : prices) p.PutField(fid, base + fid * 0.2);
  for (int fid : lots) p.PutField(fid, static_cast<std::int64_t>(fid * 7 + n % 13));
}

// An order push of group 2 with 50 fields.
void FillOrder(TISO8583Package& p, int n) {
  p.group = 2;
  p.protocol = 0x9001;
  const int texts[] = {1, 3, 8, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 43, 44, 46, 57, 61, 77, 84, 85, 87};
  const int codes[] = {4, 5, 10, 19, 21, 24, 25, 26, 27, 28, 29, 31, 32, 36, 40, 41, 42};
  const int prices[] = {30, 33, 34, 35, 47, 50, 52};
  const int volumes[] = {0, 37, 48, 49};
  for (int fid : texts) p.PutField(fid, fid == 61 ? "192.168.001.020 00-1A-2B-3C-4D-5E" : "A2010050600001234");
  for (int fid : codes) p.PutField(fid, "1");
  for (int fid : prices) p.PutField(fid, 3512.4 + fid + n % 7);
  for (int fid : volumes) p.PutField(fid, static_cast<std::int64_t>(n % 100 + fid));
}

// Runs step (one package from the pool, through the writer or the reader, and back) to warm
// the pool, then under the timer; reports packages/s and bytes and heap allocations per
// package. The summed byte counts keep the work from being optimised away.
template <class Step>
void MeasurePackages(benchmark::State& state, Step step) {
  for (int warm = 0; warm < 64; ++warm) step(warm);
  long long before = g_allocations.load();
  int n = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) bytes += step(n++);
  double count = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes/pkg"] = static_cast<double>(bytes) / count;
  state.counters["allocs/pkg"] = static_cast<double>(g_allocations.load() - before) / count;
}

template <void (*Fill)(TISO8583Package&, int)>
void BM_WritePackage(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(10240);
  MeasurePackages(state, [&](int n) {
    TISO8583Package* p = AllocatePackage();
    Fill(*p, n);
    int written = p->WriteBuffer(buffer.data(), static_cast<int>(buffer.size()));
    p->Recycle();
    return written;
  });
}

template <void (*Fill)(TISO8583Package&, int)>
void BM_ReadPackage(benchmark::State& state) {
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 0; i < 16; ++i) {
    TISO8583Package* p = AllocatePackage();
    Fill(*p, i);
    std::vector<std::uint8_t> b(10240);
    b.resize(static_cast<std::size_t>(p->WriteBuffer(b.data(), static_cast<int>(b.size()))));
    images.push_back(std::move(b));
    p->Recycle();
  }
  MeasurePackages(state, [&](int n) {
    const auto& image = images[static_cast<std::size_t>(n) % images.size()];
    TISO8583Package* p = AllocatePackage();
    int used = p->ReadBuffer(image.data(), static_cast<int>(image.size()));
    p->Recycle();
    return used;
  });
}

// The anchor: the written package's bytes copied once, the least a package costs to hand on.
template <void (*Fill)(TISO8583Package&, int)>
void BM_CopyPackage(benchmark::State& state) {
  TISO8583Package* p = AllocatePackage();
  Fill(*p, 0);
  std::vector<std::uint8_t> image(10240), copy(10240);
  const int size = p->WriteBuffer(image.data(), static_cast<int>(image.size()));
  p->Recycle();
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), static_cast<std::size_t>(size));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_CopyPackage, FillQuote)->Name("BM_CopyQuotePush40");
BENCHMARK_TEMPLATE(BM_CopyPackage, FillOrder)->Name("BM_CopyOrderPush50");
BENCHMARK_TEMPLATE(BM_WritePackage, FillQuote)->Name("BM_WriteQuotePush40");
BENCHMARK_TEMPLATE(BM_ReadPackage, FillQuote)->Name("BM_ReadQuotePush40");
BENCHMARK_TEMPLATE(BM_WritePackage, FillOrder)->Name("BM_WriteOrderPush50");
BENCHMARK_TEMPLATE(BM_ReadPackage, FillOrder)->Name("BM_ReadOrderPush50");

// Lines of a typical failure text, each thread its own, into a folder of the run.
void BM_DailyLogLines(benchmark::State& state) {
  static std::string folder;
  if (state.thread_index() == 0) {
    folder = plat::TempDir() + "corv_comm_bench_log/";
    plat::MakeDirs(folder);
    corvord::testhooks::SetDailyLogFolder(folder);
  }
  const std::string text = "TCommCorvane.Send发送失败，pkg=协议组:02命令:$2001 @用户编号=8001 @合约=IF1001 thread " +
                           std::to_string(state.thread_index());
  for (auto _ : state) corvord::WriteDailyLog(text);
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    corvord::testhooks::SetDailyLogFolder({});
    for (const plat::DirEntry& e : plat::ListDir(folder, "*.log")) plat::RemoveFile(folder + e.name);
  }
}
BENCHMARK(BM_DailyLogLines)->Threads(8)->UseRealTime();

// The anchor: the same lines appended with a plain locked write to one open file.
void BM_PlainLogLines(benchmark::State& state) {
  static std::FILE* file = nullptr;
  static std::mutex lock;
  static std::string path;
  if (state.thread_index() == 0) {
    path = plat::TempDir() + "corv_comm_bench_plain.log";
    file = std::fopen(path.c_str(), "ab");
  }
  const std::string text = "[09:30:00.1]TCommCorvane.Send发送失败，pkg=协议组:02命令:$2001 @用户编号=8001 @合约=IF1001 thread " +
                           std::to_string(state.thread_index()) + "\r\n";
  for (auto _ : state) {
    std::lock_guard<std::mutex> hold(lock);
    if (file) std::fwrite(text.data(), 1, text.size(), file);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    if (file) std::fclose(file);
    file = nullptr;
    plat::RemoveFile(path);
  }
}
BENCHMARK(BM_PlainLogLines)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
