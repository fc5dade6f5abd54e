// The order terminal's quote side: a quote push through the containers, the change marks, the
// board feed and the derived combinations (500 watched contracts, 100 combinations); one step of
// the 160 ms mark fade over 2,000 shown quotes; UDP records parsed and applied.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/comm/field_package.h"
#include "orderclient/engine/board_feed.h"
#include "orderclient/engine/quotes.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/udp_quotes.h"

namespace {

using namespace corvord;

// Contracts "C0000".. on exchange '1', each with a tick of 1.
class Lookups : public corvord::testing::QuietQuoteLookups {
 public:
  explicit Lookups(int n) {
    for (int i = 0; i < n; ++i) codes.push_back(Code(i));
  }
  // Zero-padded to four digits, so 7 gives "C0007". It is static because the benchmarks also build
  // codes for their messages without going through a Lookups object.
  static std::string Code(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "C%04d", i);
    return b;
  }
  bool ContractExists(std::string_view) const override { return true; }
  char GetExchangeOf(std::string_view) const override { return '1'; }
  char GetContractType(std::string_view) const override { return '1'; }
  double GetPriceTick(std::string_view) const override { return 1; }
  std::vector<std::string> codes;
};

// Both boards shown; a row update costs what a counter costs.
class Boards : public corvord::testing::QuietQuoteBoards {
 public:
  int MarketTabIndex() const override { return 2; }
  bool FuturesBoardExists() const override { return true; }
  bool FuturesBoardVisible() const override { return true; }
  void UpdateFuturesRow(RecSingleQuote&) override { ++rows; }
  bool CmbBoardExists() const override { return true; }
  bool CmbBoardVisible() const override { return true; }
  void UpdateCmbRow(RecCmbQuote&) override { ++rows; }
  long long rows = 0;
};

// The members' order matters: they are constructed as declared, so feed, which is given the other
// four, comes last and is destroyed first.
struct Side {
  // Needs contracts >= 2 * combinations, since combination i takes the codes 2i and 2i + 1 with no
  // bounds check. With 500 and 100 the last pair is C0198/C0199, and the codes from C0200 on
  // belong to no combination.
  Side(int contracts, int combinations) : lookups(contracts) {
    feed.SingleList() = lookups.codes;
    for (int i = 0; i < combinations; ++i)
      feed.CmbList().push_back(lookups.codes[static_cast<std::size_t>(2 * i)] + "/" +
                               lookups.codes[static_cast<std::size_t>(2 * i + 1)]);
    feed.RebuildWatchedList();
    for (const std::string& c : lookups.codes) quotes.SubscribeSingleQuote('1', c, '1');
    // Each line is split again at its slash: "C0000/C0001" subscribes the legs C0000 and C0001.
    for (const std::string& line : feed.CmbList())
      quotes.SubscribeCmbQuote('1', line.substr(0, line.find('/')), line.substr(line.find('/') + 1));
  }
  Lookups lookups;
  Boards boards;
  plat::CriticalSection lock;
  TQuoteModule quotes;
  TQuoteFeed feed{quotes, lookups, boards, lock};
};

// The packages are built before the timed loop and stay owned by pushes, so an iteration pays for
// setting one field and for the dispatch, not for building a message.
void QuoteUpdateChain(benchmark::State& state) {
  Side side(500, 100);
  std::vector<PackagePtr> pushes;
  for (int i = 0; i < 500; ++i) {
    PackagePtr p = AllocatePackageHeld();
    p->group = 3;
    p->protocol = 0x9011;
    p->PutChar(10, '1');
    p->PutField(20, Lookups::Code(i));
    p->PutField(61, 3000.0);
    p->PutField(58, 3000.0);
    p->PutField(51, 1000 + i);
    // Both groups of fields vary with the contract: number 20 gets 3020 in the first group and 25
    // in the second.
    for (int f : {38, 39, 96, 98, 100, 102}) p->PutField(f, 3000.0 + i);
    for (int f : {40, 41, 97, 99, 101, 103}) p->PutField(f, 5 + i);
    pushes.push_back(std::move(p));
  }
  std::size_t n = 0;
  double last = 3000;
  for (auto _ : state) {
    TISO8583Package& p = *pushes[n % pushes.size()];
    // The price moves once per round of 500 packages: all contracts get 3001 in the first round,
    // 3002 in the second. Each dispatch therefore brings its contract a last price different from
    // its previous one; with a constant price, later rounds would repeat the same quote.
    if (n % pushes.size() == 0) last += 1;
    p.PutField(44, last);
    side.quotes.DispatchQuotePackage(p);
    ++n;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(QuoteUpdateChain);

// One package is reused to give all 2,000 contracts a quote before timing starts, with only the
// code in field 20 replaced. The timed part calls the timer's handler directly, so no real timer
// is waited for.
void FadeStep(benchmark::State& state) {
  Side side(2000, 0);
  PackagePtr p = AllocatePackageHeld();
  p->group = 3;
  p->protocol = 0x9011;
  p->PutChar(10, '1');
  p->PutField(61, 3000.0);
  for (const std::string& c : side.lookups.codes) {
    p->PutField(20, c);
    side.quotes.DispatchQuotePackage(*p);
  }
  for (auto _ : state) {
    side.feed.timRefMarketTimer();
    // Marks that ran out start again, so that every step fades all of them.
    state.PauseTiming();
    // The result of GetSingleQuote is used without a null check, which relies on every code having
    // been subscribed by Side and dispatched above.
    for (const std::string& c : side.lookups.codes) side.feed.GetSingleQuote(c)->Marks.fill(kMarkRisen);
    state.ResumeTiming();
  }
}
BENCHMARK(FadeStep)->Unit(benchmark::kMillisecond);

void UdpParseAndApply(benchmark::State& state) {
  Side side(500, 0);
  TUdpDM udp(side.quotes, side.feed, "/nonexistent/Config.ini");
  udp.TakeQuoteHandlers();
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < 500; ++i) {
    // Zero-filled first, so the five characters of the code, at offsets 3 to 7, are followed by
    // zeros.
    std::vector<std::uint8_t> b(kUdpBinaryRecordSize, 0);
    b[0] = 'a';
    b[1] = '1';
    b[2] = 2;
    const std::string code = Lookups::Code(i);
    std::copy(code.begin(), code.end(), b.begin() + 3);
    // Sets one byte in every four from offset 36 to 180, 37 in all, and leaves the other three at
    // zero. The cast keeps the low eight bits: i = 300 at offset 36 gives 336, stored as 80.
    for (int at = 36; at < 184; at += 4) b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(i + at);
    records.push_back(std::move(b));
  }
  std::size_t n = 0;
  for (auto _ : state) {
    // The records are not altered between rounds, so from datagram 501 on each contract receives
    // the same bytes again.
    const auto& b = records[n % records.size()];
    udp.HandleDatagram(b.data(), static_cast<int>(b.size()), static_cast<int>(b.size()), 0x7F000001);
    ++n;
  }
  state.counters["datagrams/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(UdpParseAndApply);

// Anchor: the least an update of a quote costs: a find among 500 codes in a hash map and a
// 193-byte record copied over the found one.
void RecordCopyAnchor(benchmark::State& state) {
  struct Rec {
    char bytes[193];
  };
  std::unordered_map<std::string, Rec> quotes;
  std::vector<std::string> codes;
  for (int i = 0; i < 500; ++i) {
    codes.push_back("cu" + std::to_string(2601 + i));
    quotes.emplace(codes.back(), Rec{});
  }
  Rec incoming{};
  std::size_t n = 0;
  for (auto _ : state) {
    // The iterator needs no check against end(), because every code in the list was inserted into
    // the map above.
    auto it = quotes.find(codes[n++ % codes.size()]);
    std::memcpy(it->second.bytes, incoming.bytes, sizeof incoming.bytes);
    // Makes the copied bytes count as used, so the compiler cannot drop the memcpy.
    benchmark::DoNotOptimize(it->second.bytes);
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RecordCopyAnchor);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
