// Data series: one shared series of an instrument (its trades of the day, its latest trades,
// its minute records of the day, or its bars of one period) that views subscribe to. Series
// load from the local files, ask the information server for fresh data, take live quotes and
// tell their subscriber windows with WM_AGENT_DATA (sent: the window has handled it before
// the next series is touched).
//
// A receiver of WM_AGENT_DATA may attach or detach series in its handler. Series therefore
// live in storage that never moves them, are named by index, and every loop that sends
// re-checks a series after each send. GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "analysis/core/market_records.h"

namespace plat {
class FileCache;
}

namespace zenterm {

struct UtilSettings;
class IInfoRequests;
class MarketRegistry;

// Series kinds.
enum : std::uint8_t {
  kSeriesTicks = 1,
  kSeriesRecentTicks = 2,
  kSeriesMinutes = 3,
  kSeriesMinuteBars = 6,   // N minutes
  kSeriesDayBars = 7,      // N days
  kSeriesWeekBars = 8,
  kSeriesMonthBars = 9,
  kSeriesQuarterBars = 10,
};

constexpr int kMaxSeriesWindows = 64;
constexpr int kMaxSeriesDependents = 32;
constexpr int kRecentTicksShown = 50;
constexpr int kRecentTicksCapacity = 566;
constexpr int kMinuteCapacity = 1441;
constexpr int kDayBufferBars = 1444;

// Change flags of a live quote update.
enum : std::uint32_t { kQuoteNewTrade = 0x100, kQuoteAtAsk = 0x200, kQuoteAtBid = 0x400 };

struct CDataAgent {
  STKPTR stock;
  std::uint8_t kind = 0;
  // Kinds 6 and 7: N; kinds 8-10: 1; the minute series under bar series: 0. Kinds 1 and 2
  // count the live trades appended since the last load.
  std::uint32_t parameter = 0;
  void* records = nullptr;           // MemAlloc, owned
  BarRecord* dayBuffer = nullptr;    // bar kinds: one-minute bars of the day, owned
  std::int32_t recordSize = 0;
  std::int32_t count = 0;
  float buyVolume = 0;
  float sellVolume = 0;
  float turnoverSum = 0;             // non-stock-like markets: for the average price
  float volumeSum = 0;
  std::int32_t historyCount = 0;     // bar kinds: bars from the files
  std::uint8_t lastHistoryComplete = 0;
  float historyLastVolume = 0;
  float historyLastAmount = 0;
  std::uint32_t requesterId = 0;
  std::int32_t parentIndex = -1;     // bar kinds: the instrument's minute series
  std::uint32_t windows[kMaxSeriesWindows] = {};
  std::uint32_t windowCount = 0;
  std::uint32_t dependents[kMaxSeriesDependents] = {};
  std::uint32_t dependentCount = 0;

  bool IsLive() const { return windowCount > 0 || dependentCount > 0; }
  // Records the buffer holds.
  int Capacity() const;
};

// Subscriber kinds.
enum : int { kSubscriberWindow = 0, kSubscriberSeries = 1 };

// The series of an application context (AppContext::Agents()), over the context's settings (the
// largest series, the bar scratch buffer), its day-file cache and its markets (where the series'
// instruments and files are found); it frees what they hold.
struct DataAgentTable {
  // infoClient: the owner's slot of the connected client, read at each request.
  DataAgentTable(UtilSettings& settings, plat::FileCache& dayFiles, const std::unique_ptr<IInfoRequests>& infoClient,
                 const MarketRegistry& markets);
  ~DataAgentTable();
  DataAgentTable(const DataAgentTable&) = delete;
  DataAgentTable& operator=(const DataAgentTable&) = delete;

  // The series at index, or null. The entry stays where it is for the table's life, but it
  // may be freed and reused for another series by any attach or detach.
  CDataAgent* At(int index);
  const CDataAgent* At(int index) const;
  int Count() const { return static_cast<int>(agents.size()); }

  // The index of the live series of that key with room for the subscriber (a new one, loaded
  // at once, when none has); -1 when a new series cannot be stored.
  int Attach(const STKPTR& stock, std::uint8_t kind, std::uint32_t parameter, std::uint32_t subscriber,
             int subscriberKind);
  // Removes the subscriber; a series left without subscribers is freed (and leaves its parent).
  void Detach(int index, std::uint32_t subscriber, int subscriberKind);

  // The series' records and count; a recent-tick series shows its last 50.
  void GetItems(int series, const void*& items, int& count) const;
  // Reloads (ticks and minutes asking the server; bars after refreshing their minute series,
  // with the files re-read) and notifies with WPARAM 100.
  void Refresh(int series);
  // Asks the server for bars older than those held, while the series is below its maximum.
  void RequestHistory(int series) const;
  // Builds a bar series: history from the bar files (with reRead), then the current day from
  // the minute series or the live quote. False when its buffers cannot be had.
  bool BuildBars(int series, bool reRead, int wantOlder);

  // Every live series of the instrument takes the updated quote.
  void Feed(const STKPTR& stock, const RealQuote& quote, std::uint32_t changeFlags);
  // New files arrived for the instrument: the series they concern reload (WPARAM 100) and notify.
  void Notify(const STKPTR& stock, std::uint8_t kind, std::uint32_t parameter, std::uint32_t wParam);
  void RefreshOf(const STKPTR& stock);
  // Every live series of the market and group (255 matches any).
  void RefreshAll(int market, int group);

  // Frees every series (program end).
  void FreeAll();

  // Series are never moved or removed, only freed and reused, so an index (and the entry it
  // names) survives every attach made while a notice is being sent.
  std::deque<CDataAgent> agents;
  // The indexes of each instrument's series (set up by an attach, not yet released), in
  // ascending order: a live quote reaches its instrument's few series without looking through
  // every series.
  std::unordered_map<std::uint32_t, std::vector<int>> byInstrument;
  std::uint32_t nextRequesterId = 1;
  UtilSettings& settings;
  plat::FileCache& dayFiles;
  const std::unique_ptr<IInfoRequests>& infoClient;
  const MarketRegistry& markets;
};

// Series kind and parameter of a chart period code (ChartCycle) and N.
void CycleToDataType(int cycle, std::uint32_t n, std::uint8_t& kind, std::uint32_t& parameter);

}  // namespace zenterm
