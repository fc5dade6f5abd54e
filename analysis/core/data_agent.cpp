/*
 * Keeps the table of shared data series: subscribers asking for the same instrument, kind and
 * parameter join one entry as long as it has room. A bar series attaches itself to the minute
 * series of its instrument as a dependent, so new minutes lead to rebuilt bars and then to
 * WM_AGENT_DATA messages to the windows. When the last subscriber detaches, the entry is emptied
 * for reuse and its hold on the parent ends. Series are known by their index, which must stay
 * fixed while they live. Message handlers may attach or detach in the middle of a notice, so the
 * loops look entries up again at each step.
 */
#include "analysis/core/data_agent.h"

#include <algorithm>
#include <deque>
#include <new>
#include <unordered_map>
#include <vector>

#include "analysis/core/data_agent_detail.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/messages.h"

namespace zenterm {

namespace {

std::uint32_t InstrumentKey(const STKPTR& stock) {
  // Market in the high half, index in the low: market 1, index 5 gives 0x00010005. The group is
  // left out, as in SameInstrument.
  return (static_cast<std::uint32_t>(stock.market) << 16) | stock.index;
}
void IndexSeries(DataAgentTable& table, const STKPTR& stock, int index) {
  std::vector<int>& list = table.byInstrument[InstrumentKey(stock)];
  // Kept in ascending order, as UnindexSeries and NextSeriesOf find their place by binary search.
  list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}
void UnindexSeries(DataAgentTable& table, const STKPTR& stock, int index) {
  auto it = table.byInstrument.find(InstrumentKey(stock));
  if (it == table.byInstrument.end()) return;
  std::vector<int>& list = it->second;
  auto at = std::lower_bound(list.begin(), list.end(), index);
  // FreeAll also passes empty slots, which are not in the list; without the comparison a neighbour
  // would be erased.
  if (at != list.end() && *at == index) list.erase(at);
  if (list.empty()) table.byInstrument.erase(it);
}

bool SameInstrument(const CDataAgent& s, const STKPTR& stock) {
  return s.stock.market == stock.market && s.stock.index == stock.index;
}

void Release(DataAgentTable& table, int index) {
  CDataAgent& s = table.agents[static_cast<std::size_t>(index)];
  // Must come before the reset, while s.stock still names the instrument. The slot itself stays in
  // the table, so the indexes of other series do not shift.
  UnindexSeries(table, s.stock, index);
  MemFree(s.records);
  MemFree(s.dayBuffer);
  s = CDataAgent{};
}

int RecordSizeOf(std::uint8_t kind) {
  switch (kind) {
    case kSeriesTicks:
    case kSeriesRecentTicks: return sizeof(TickRecord);
    case kSeriesMinutes: return sizeof(MinuteRecord);
    default: return sizeof(BarRecord);
  }
}

// Relies on the bar kinds being numbered without a gap from minute to quarter bars.
bool IsBarKind(std::uint8_t kind) { return kind >= kSeriesMinuteBars && kind <= kSeriesQuarterBars; }

// Whether a file notice of (kind, parameter) concerns the series.
bool Concerns(const CDataAgent& s, std::uint8_t kind, std::uint32_t parameter) {
  // Notices for 60, 5 and 1 minutes reach all lengths built on them: 120 and 240 follow 60, 15 and
  // 30 follow 5, 3 and 7 follow 1. RequestHistory divides the lengths the same way.
  if (kind == kSeriesMinuteBars && (parameter == 60 || parameter == 5 || parameter == 1)) {
    if (s.kind != kSeriesMinuteBars) return false;
    std::uint32_t n = s.parameter;
    if (parameter == 60) return n % 60 == 0;
    if (parameter == 5) return n % 5 == 0 && n % 60 != 0;
    return n % 5 != 0;
  }
  // Week, month and quarter bars follow the day bars too, whatever their parameter.
  if (kind == kSeriesDayBars) return s.kind > kSeriesMinuteBars;
  if (s.kind != kind) return false;
  return kind == kSeriesTicks || kind == kSeriesRecentTicks || s.parameter == parameter;
}

}  // namespace

int CDataAgent::Capacity() const {
  // Taken from the real size of the allocation, rounded down to whole records.
  return records && recordSize > 0 ? static_cast<int>(MemSize(records) / static_cast<std::size_t>(recordSize)) : 0;
}

const CDataAgent* DataAgentTable::At(int index) const {
  // An index of -1, meaning no series, gives null like any other index outside the table.
  return index >= 0 && static_cast<std::size_t>(index) < agents.size() ? &agents[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

CDataAgent* DataAgentTable::At(int index) {
  return const_cast<CDataAgent*>(static_cast<const DataAgentTable&>(*this).At(index));
}

int DataAgentTable::Attach(const STKPTR& stock, std::uint8_t kind, std::uint32_t parameter, std::uint32_t subscriber,
                           int subscriberKind) {
  const bool window = subscriberKind == kSubscriberWindow;
  int free = -1;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    CDataAgent& s = agents[i];
    if (!s.IsLive()) {
      if (free < 0) free = static_cast<int>(i);
      continue;
    }
    if (!SameInstrument(s, stock) || s.kind != kind || s.parameter != parameter) continue;
    // When the matching entry has no room for this kind of subscriber, the search goes on, and in
    // the end a second series with the same data is opened.
    if (window && s.windowCount < kMaxSeriesWindows) {
      s.windows[s.windowCount++] = subscriber;
      return static_cast<int>(i);
    }
    if (!window && s.dependentCount < kMaxSeriesDependents) {
      s.dependents[s.dependentCount++] = subscriber;
      return static_cast<int>(i);
    }
  }
  int index = free;
  if (index < 0) {
    try {
      agents.emplace_back();
    } catch (const std::bad_alloc&) {
      return -1;
    }
    index = static_cast<int>(agents.size()) - 1;
  }
  CDataAgent& s = agents[static_cast<std::size_t>(index)];
  s = CDataAgent{};
  s.stock = STKPTR(stock.market, 0, stock.index);
  IndexSeries(*this, s.stock, index);
  s.kind = kind;
  s.parameter = parameter;
  // Belongs to the series, not the slot: a reused slot gets a new number.
  s.requesterId = nextRequesterId++;
  // The subscriber is entered before anything is loaded, because the nested Attach below scans the
  // table again and must not take this slot for a free one.
  if (window) {
    s.windows[s.windowCount++] = subscriber;
  } else {
    s.dependents[s.dependentCount++] = subscriber;
  }
  s.recordSize = RecordSizeOf(kind);
  if (IsBarKind(kind)) {
    // The nested call may append to agents while s is in use, so the container must keep
    // references valid when it grows at the end. If it fails, parentIndex is -1 and the series
    // goes without a parent.
    s.parentIndex = Attach(stock, kSeriesMinutes, 0, static_cast<std::uint32_t>(index), kSubscriberSeries);
    BuildBars(index, true, 0);
  } else {
    agent_detail::ReloadSeries(*this, index, true);
  }
  return index;
}

void DataAgentTable::Detach(int index, std::uint32_t subscriber, int subscriberKind) {
  CDataAgent* s = At(index);
  if (!s) return;
  std::uint32_t* list = subscriberKind == kSubscriberWindow ? s->windows : s->dependents;
  std::uint32_t& n = subscriberKind == kSubscriberWindow ? s->windowCount : s->dependentCount;
  std::uint32_t* found = std::find(list, list + n, subscriber);
  if (found == list + n) return;
  // Removes one entry only: a subscriber that attached twice stays until its second Detach.
  std::copy(found + 1, list + n, found);
  --n;
  if (s->IsLive()) return;
  int parent = s->parentIndex;
  // The link is cut before the parent is detached, so this series never points to a slot that was
  // released.
  s->parentIndex = -1;
  if (parent >= 0) Detach(parent, static_cast<std::uint32_t>(index), kSubscriberSeries);
  Release(*this, index);
}

void DataAgentTable::GetItems(int series, const void*& items, int& count) const {
  const CDataAgent* s = At(series);
  // The pointer leads into the series' own buffer and must not be kept across a reload or release.
  items = s ? s->records : nullptr;
  count = s && s->records ? s->count : 0;
  if (s && s->kind == kSeriesRecentTicks && count > kRecentTicksShown) {
    // Skips the oldest records: with 10 more than the limit, the first 10 are left out.
    items = static_cast<const TickRecord*>(s->records) + (count - kRecentTicksShown);
    count = kRecentTicksShown;
  }
}

void DataAgentTable::Refresh(int series) {
  CDataAgent* s = At(series);
  if (!s || !s->IsLive()) return;
  if (IsBarKind(s->kind) && s->parentIndex >= 0) {
    // The parent goes first, since the bars take the day's minutes from it.
    Refresh(s->parentIndex);
    // The parent's notices may have released this series.
    if (!s->IsLive()) return;
  }
  // The data is renewed before the windows hear of it, as their handlers may read it at once.
  agent_detail::ReloadSeries(*this, series, true);
  agent_detail::SendToWindows(*this, series, 100);
  agent_detail::NotifyDependents(*this, series, 100, true);
}

void DataAgentTable::RequestHistory(int series) const {
  const CDataAgent* s = At(series);
  IInfoRequests* client = infoClient.get();
  if (!s || !client || !IsBarKind(s->kind) || s->count >= static_cast<int>(settings.maxDataRecords)) return;
  std::uint32_t n = s->parameter;
  int period = 1;
  std::uint32_t multiplier = 1;
  switch (s->kind) {
    case kSeriesMinuteBars:
      // Picks the longest base period that divides the length: 240 minutes become period 7 times
      // 4, 15 become period 4 times 3, 7 become period 1 times 7.
      if (n % 60 == 0) {
        period = 7;
        multiplier = n / 60;
      } else if (n % 5 == 0) {
        period = 4;
        multiplier = n / 5;
      } else {
        multiplier = n;
      }
      break;
    case kSeriesDayBars: period = 8; multiplier = n; break;
    // Week, month and quarter bars are numbered in a row and give periods 9, 10 and 11, matching
    // CycleToDataType; the multiplier stays 1.
    default: period = 9 + (s->kind - kSeriesWeekBars); break;
  }
  client->RequestHistory(s->stock.market, s->stock.index, period, static_cast<int>(multiplier), 1, s->requesterId);
}

void CycleToDataType(int cycle, std::uint32_t n, std::uint8_t& kind, std::uint32_t& parameter) {
  struct Type { std::uint8_t kind; std::uint32_t parameter; };
  // Also the result for cycle 8 and for unknown codes. n counts only for cycles 3 and 12.
  Type t{kSeriesDayBars, 1};
  switch (cycle) {
    case 1: t = {kSeriesMinuteBars, 1}; break;
    case 2: t = {kSeriesMinuteBars, 3}; break;
    case 3: t = {kSeriesMinuteBars, n}; break;
    case 4: t = {kSeriesMinuteBars, 5}; break;
    case 5: t = {kSeriesMinuteBars, 15}; break;
    case 6: t = {kSeriesMinuteBars, 30}; break;
    case 7: t = {kSeriesMinuteBars, 60}; break;
    case 9: t = {kSeriesWeekBars, 1}; break;
    case 10: t = {kSeriesMonthBars, 1}; break;
    case 11: t = {kSeriesQuarterBars, 1}; break;
    case 12: t = {kSeriesDayBars, n}; break;
    case 13: t = {kSeriesMinuteBars, 120}; break;
    case 14: t = {kSeriesMinuteBars, 240}; break;
    default: break;
  }
  kind = t.kind;
  parameter = t.parameter;
}

void DataAgentTable::Notify(const STKPTR& stock, std::uint8_t kind, std::uint32_t parameter, std::uint32_t wParam) {
  // Taken once, so series that a handler appends during the loop are not visited.
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const CDataAgent* s = At(i);
    if (!s->IsLive() || !SameInstrument(*s, stock) || !Concerns(*s, kind, parameter)) continue;
    // Only 100 loads the data again; with other values the windows are just told.
    if (wParam == 100) agent_detail::ReloadSeries(*this, i, false);
    agent_detail::SendToWindows(*this, i, wParam);
    // Dependents are rebuilt for 0 and 100; any other value is merely passed on to their windows.
    agent_detail::NotifyDependents(*this, i, wParam, wParam == 0 || wParam == 100);
  }
}

void DataAgentTable::RefreshOf(const STKPTR& stock) {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const CDataAgent* s = At(i);
    if (s->IsLive() && SameInstrument(*s, stock)) Refresh(i);
  }
}

void DataAgentTable::RefreshAll(int market, int group) {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const CDataAgent* s = At(i);
    if (!s->IsLive()) continue;
    STKPTR current = s->stock;   // the group as the name table has it now
    // 255 stands for any market or any group.
    if ((market == 255 || current.market == market) && (group == 255 || current.group == group)) Refresh(i);
  }
}

DataAgentTable::DataAgentTable(UtilSettings& settings, plat::FileCache& dayFiles,
                               const std::unique_ptr<IInfoRequests>& infoClient, const MarketRegistry& markets)
    : settings(settings), dayFiles(dayFiles), infoClient(infoClient), markets(markets) {}

DataAgentTable::~DataAgentTable() {
  for (CDataAgent& s : agents) {
    MemFree(s.records);
    MemFree(s.dayBuffer);
  }
}

void DataAgentTable::FreeAll() {
  // Parents are not detached one by one: every slot goes, so no link is left to undo.
  for (int i = 0; i < Count(); ++i) Release(*this, i);
  agents.clear();
  byInstrument.clear();
}

namespace agent_detail {

int NextSeriesOf(const DataAgentTable& table, const STKPTR& stock, int after) {
  auto it = table.byInstrument.find(InstrumentKey(stock));
  if (it == table.byInstrument.end()) return -1;
  const std::vector<int>& list = it->second;
  // Finds the next higher index even when after itself has left the list, so a caller can start at
  // -1 and pass on each result while series are being released.
  auto next = std::upper_bound(list.begin(), list.end(), after);
  return next == list.end() ? -1 : *next;
}

bool ReloadSeries(DataAgentTable& table, int index, bool askServer) {
  const CDataAgent* s = table.At(index);
  if (!s) return false;
  switch (s->kind) {
    case kSeriesTicks:
    case kSeriesRecentTicks: return LoadTickSeries(table, index, askServer);
    case kSeriesMinutes: return LoadMinuteSeries(table, index, askServer);
    // askServer has no effect on bar series.
    default: return IsBarKind(s->kind) && table.BuildBars(index, true, 0);
  }
}

void SendToWindows(const DataAgentTable& table, int index, std::uintptr_t wParam) {
  const CDataAgent* s = table.At(index);
  if (!s) return;
  std::uint32_t windows[kMaxSeriesWindows];
  const std::uint32_t n = s->windowCount;
  // Works on a copy, as a Detach in a handler shifts the live list and a window would be passed
  // over.
  std::copy(s->windows, s->windows + n, windows);
  for (std::uint32_t k = 0; k < n; ++k) {
    // A handler may have detached this window (or freed the series) meanwhile.
    if (std::find(s->windows, s->windows + s->windowCount, windows[k]) == s->windows + s->windowCount) continue;
    plat::SendMessage(windows[k], WM_AGENT_DATA, wParam, index);
  }
}

void NotifyDependents(DataAgentTable& table, int index, std::uintptr_t wParam, bool rebuild) {
  const CDataAgent* s = table.At(index);
  if (!s) return;
  std::uint32_t dependents[kMaxSeriesDependents];
  const std::uint32_t n = s->dependentCount;
  std::copy(s->dependents, s->dependents + n, dependents);
  for (std::uint32_t k = 0; k < n; ++k) {
    const int d = static_cast<int>(dependents[k]);
    const CDataAgent* dependent = table.At(d);
    // The slot may be empty by now or hold another series; parentIndex shows whether it still
    // depends on this one.
    if (!dependent || !dependent->IsLive() || dependent->parentIndex != index) continue;
    // Bars are rebuilt before their windows are told, so the handlers find the new ones.
    if (rebuild) table.BuildBars(d, false, 0);
    SendToWindows(table, d, wParam);
  }
}

TMarketData* StoreOf(const DataAgentTable& table, const CDataAgent& series, int& group) {
  TMarketData* store = table.markets.GetMarket(series.stock.market);
  // group is set only when a store is returned.
  if (!store || !store->Entry(series.stock.index)) return nullptr;
  group = store->GetGroupOf(series.stock.index);
  return store;
}

int CurrentMinuteRecord(const TMarketData& store, int group) {
  const int dayMinutes = store.DayMinutes(group);
  // On any other day all minutes are complete.
  if (!store.IsCurrentTradingDay(group)) return dayMinutes;
  const MarketGroupRecord& g = store.info.groups[group];
  if (g.sessionCount == 0) return dayMinutes;
  const int sessions = std::min<int>(g.sessionCount, 4);
  // After midnight of a session running past it the minute counts on from 1440.
  const std::uint16_t m = store.SessionMinute(group);
  if (m < g.sessionStart[0]) return 0;
  // On the scale running past midnight 01:00 counts as 1500, so it compares correctly with the end
  // of a night session.
  if (m >= g.sessionEnd[sessions - 1]) return dayMinutes;
  // The running minute is counted in: offset 0 gives 1.
  return store.MinuteToOffset(m, group) + 1;
}

bool CountsEveryPriceChange(const TMarketData& store, int group) {
  const int type = store.info.marketType;
  if (type == 3 || type == 4 || type == 7) return true;
  // In type 6 the group decides; its range is tested before it indexes groups.
  return type == 6 && group >= 0 && group < store.GroupCount() && store.info.groups[group].noBook != 0;
}

}  // namespace agent_detail
}  // namespace zenterm
