// Shared inside the data series code: loading, notification and the market rules the series
// apply. Not for use outside the series and bar builder sources.
#pragma once

#include <cstdint>

#include "analysis/core/data_agent.h"
#include "analysis/core/market_data.h"

namespace zenterm::agent_detail {

// Tick and recent-tick series (algorithm of the tick loader); askServer passes the
// series' requester id to the loaders.
bool LoadTickSeries(DataAgentTable& table, int index, bool askServer);
bool LoadMinuteSeries(DataAgentTable& table, int index, bool askServer);
// Reloads a series of any kind from the files (bar series rebuild with their files re-read).
bool ReloadSeries(DataAgentTable& table, int index, bool askServer);

// Sends WM_AGENT_DATA to the series' windows: to each window attached when the notice began
// and still attached when its turn comes.
void SendToWindows(const DataAgentTable& table, int index, std::uintptr_t wParam);
// Each dependent (bar series) still built on the series is rebuilt from the day's minutes
// when asked and told with wParam.
void NotifyDependents(DataAgentTable& table, int index, std::uintptr_t wParam, bool rebuild);

// The smallest index above after of a series set up for the instrument (and not released
// since), or -1: the instrument's series in index order, as a scan of every index finds them.
int NextSeriesOf(const DataAgentTable& table, const STKPTR& stock, int after);

// The store of a series' instrument (in the table's markets) and the instrument's group; null
// for no instrument.
TMarketData* StoreOf(const DataAgentTable& table, const CDataAgent& series, int& group);
// Index of the minute record that is being traded now: 0 before the first session, the
// offset + 1 within the day, the day minutes after it (and on another day).
int CurrentMinuteRecord(const TMarketData& store, int group);
// Markets where every change of the last price is a trade.
bool CountsEveryPriceChange(const TMarketData& store, int group);
// Types 2 and 7 divide open interest by the volume unit too.
inline bool DividesAmount(const TMarketData& store) {
  return store.info.marketType == 2 || store.info.marketType == 7;
}

}  // namespace zenterm::agent_detail
