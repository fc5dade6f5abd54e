// The registry's instrument-level loaders: the files of one instrument, found through its
// STKPTR, read into caller-owned buffers, with the information server asked for fresh data.
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"

namespace zenterm {

// Gives the store only if it also has an entry for the index, so the loaders below need just one
// null test for both an unknown market and an unknown instrument.
TMarketData* MarketRegistry::StoreOf(const STKPTR& stock) const {
  TMarketData* store = GetMarket(stock.market);
  return store && store->Entry(stock.index) ? store : nullptr;
}

namespace {

// Counts the records, makes the buffer hold them, reads them and asks the server (with a
// tag) so that the file is refreshed; with no records only the server is asked.
template <typename Record, typename Count, typename Read, typename Ask>
int LoadRecords(TMarketData* store, Record*& buffer, int& count, std::uint32_t tag, IInfoRequests* client,
                Count countFn, Read readFn, Ask askFn) {
  // For an unknown instrument the caller's buffer and count stay as they were.
  if (!store) return 0;
  int n = countFn(*store);
  // A tag of 0 or a null client means local data only.
  auto ask = [&] {
    if (tag && client) askFn(*client);
  };
  // No local records is still a success: the result is 1 with a count of 0, and the buffer is
  // kept.
  if (n == 0) {
    ask();
    count = 0;
    return 1;
  }
  std::size_t bytes = static_cast<std::size_t>(n) * sizeof(Record);
  // The buffer only grows: one that held 1000 records is reused for 240. A larger need frees it
  // before allocating, so the old contents are lost and pointers into it become invalid. It must
  // be null or come from MemAlloc.
  if (!buffer || MemSize(buffer) < bytes) {
    MemFree(buffer);
    buffer = static_cast<Record*>(MemAlloc(bytes));
    if (!buffer) {
      count = 0;
      return 0;
    }
  }
  count = n;
  // count goes in as the expected number, and the reader takes it by reference, so it can correct
  // it.
  int result = readFn(*store, buffer, count);
  // Asked after the read and whatever its result; the records returned now are those already on
  // disk.
  ask();
  return result;
}

}  // namespace

int MarketRegistry::CountTicksOf(const STKPTR& stock) const {
  TMarketData* store = StoreOf(stock);
  return store ? store->CountTicks(stock.index) : 0;
}

int MarketRegistry::LoadTicks(TickRecord*& buffer, const STKPTR& stock, int& count, std::uint32_t requestTag,
                              IInfoRequests* client) const {
  const int index = stock.index;
  return LoadRecords(
      StoreOf(stock), buffer, count, requestTag, client, [&](TMarketData& s) { return s.CountTicks(index); },
      [&](TMarketData& s, TickRecord* b, int& n) { return s.ReadTicks(b, index, n); },
      [&](IInfoRequests& c) { c.RequestTicks(stock.market, index, requestTag); });
}

// Works like LoadTicks on the recent trades, but the request names a fixed 50 trades, however many
// are held locally.
int MarketRegistry::LoadRecentTicks(TickRecord*& buffer, const STKPTR& stock, int& count, std::uint32_t requestTag,
                                    IInfoRequests* client) const {
  const int index = stock.index;
  return LoadRecords(
      StoreOf(stock), buffer, count, requestTag, client, [&](TMarketData& s) { return s.CountRecentTicks(index); },
      [&](TMarketData& s, TickRecord* b, int& n) { return s.ReadRecentTicks(b, index, n); },
      [&](IInfoRequests& c) { c.RequestRecentTicks(stock.market, index, 50, requestTag); });
}

int MarketRegistry::LoadMinutes(MinuteRecord*& buffer, const STKPTR& stock, int& count, float& buyVolume,
                                float& sellVolume, std::uint32_t& referencePrice, float& openInterest,
                                std::uint32_t requestTag, IInfoRequests* client) const {
  // Cleared first because LoadRecords can return without reading, when the instrument is unknown,
  // has no minutes or memory runs out. The caller then sees zeros instead of the previous
  // instrument's values.
  buyVolume = 0;
  sellVolume = 0;
  referencePrice = 0;
  openInterest = 0;
  const int index = stock.index;
  return LoadRecords(
      StoreOf(stock), buffer, count, requestTag, client, [&](TMarketData& s) { return s.CountMinutes(index); },
      [&](TMarketData& s, MinuteRecord* b, int& n) {
        return s.ReadMinutes(b, index, n, buyVolume, sellVolume, referencePrice, openInterest);
      },
      [&](IInfoRequests& c) { c.RequestMinutes(stock.market, index, requestTag); });
}

// Unlike the loaders above, this neither counts nor allocates: the caller's buffer must already be
// large enough for a trend day.
int MarketRegistry::LoadTrendData(plat::FileCache& files, const STKPTR& stock, PackedTime date, TrendRecord* buffer,
                                  std::uint32_t& n, std::uint32_t requestTag, IInfoRequests* client) const {
  TMarketData* store = StoreOf(stock);
  if (!store) return 0;
  int result = store->ReadTrendDay(stock.index, date, buffer, n, files);
  // The server is asked only if the local read gave 0; a day already on disk is not requested
  // again.
  if (result == 0 && requestTag != 0 && client) client->RequestTrend(stock.market, stock.index, date, requestTag);
  return result;
}

void MarketRegistry::MergeTrendDay(const STKPTR& stock, PackedTime date) const {
  if (TMarketData* store = StoreOf(stock)) store->MergeTrendDayFile(stock.index, date);
}

// Looks the instrument up by its code, so no index is needed. pair must have room for two bars; a
// null pair, an empty code or a market out of range gives 0.
int MarketRegistry::ReadDayBar(std::uint16_t market, std::string_view code, PackedTime date,
                               BarRecord pair[2]) const {
  if (!pair || code.empty() || market >= MarketCount()) return 0;
  TMarketData* store = GetMarket(market);
  return store && store->ReadDayBarPair(code, date, pair) ? 1 : 0;
}

}  // namespace zenterm
