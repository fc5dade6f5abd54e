// The stop-loss/take-profit items the user attaches to a position, shared by the today's and the
// earlier record of one contract, direction and hedge, and kept in the account's `.sto` files
// (stoporder/<code><direction><hedge>.sto: the magic "zkstop2" and its NUL, then 56-byte items).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "analysis/core/earray.h"
#include "analysis/core/packed_time.h"
#include "analysis/trading/trade_records.h"

namespace zenterm {

class MarketRegistry;

// A value counts as set above this.
inline constexpr double kStopPriceSet = 0.0001;

// One item, in memory and on file (little-endian, 56 bytes).
struct StopItem {
  std::uint32_t reserved1;
  PackedTimeSec setTime;     // when the item was made
  std::int32_t volume;       // lots it still protects
  std::uint32_t link;        // the older file form's list link; written 0, ignored on reading
  double stopLoss;           // 0 when none
  double trailing;           // distance and step of the trailing stop; only with a stop-loss
  double takeProfit;         // 0 when none
  double reference;          // the price the trailing distance is measured from
  std::int32_t expiry;       // 0: until it fires; else the trading date (yyyymmdd) it is valid for
  std::uint32_t reserved2;

  bool HasStopLoss() const { return stopLoss > kStopPriceSet; }
  bool HasTakeProfit() const { return takeProfit > kStopPriceSet; }
  bool IsLive() const { return volume > 0 && (HasStopLoss() || HasTakeProfit()); }
};
static_assert(sizeof(StopItem) == 56);
static_assert(std::is_trivially_copyable_v<StopItem>);

// The items of one position, in the order the market reaches them (see SortStopItems), and the
// number of position records that point to the store.
struct StopStore {
  EArray<StopItem> items{4};
  std::int32_t shareCount = 0;
};

// The dump of the current stop settings to the trade log (kind 's'), which the keeper of the
// positions list writes after a logged save and after loading.
class StopSettingsLog {
 public:
  virtual ~StopSettingsLog() = default;
  virtual void LogStopSettings() = 0;
};

// Same contract (case-insensitive), direction and hedge: the records that share one store.
bool SameStopPosition(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b);

void AcquireStopStore(StopStore* store);
// Drops one share; true when it was the last (the items are gone and the caller deletes the store).
bool ReleaseStopStore(StopStore* store);
// Releases every record's store and deletes the ones no record shares any more (before the
// positions are queried again).
void FreeStopStores(EArray<InvestorPosition_Lite>& positions);

// The instrument's last price (0 when it has none or the record names no instrument of the
// loaded markets).
double PositionLastPrice(const MarketRegistry& markets, const InvestorPosition_Lite& position);

// Appends an item to the record's store, making the store when the record has none (every other
// record of the same position then shares it). Nothing (true) when the volume is not above 0 or
// neither price is set. The trailing distance is kept only with a stop-loss; a trailing item
// without a reference takes the instrument's last price. expiry: 0, or the trading date
// (yyyymmdd) of an item valid that day only. False when memory is short.
bool AddStopItem(const MarketRegistry& markets, EArray<InvestorPosition_Lite>& positions, InvestorPosition_Lite& position,
                 std::int32_t volume, double stopLoss, double trailing, double takeProfit, double reference, std::int32_t expiry);

int CountStopItems(const InvestorPosition_Lite& position);
// Items with a stop-loss first: highest stop first for a long position, lowest for a short one;
// then the take-profit-only items, lowest target first for a long position, highest for a short
// one; equal prices keep their order.
void SortStopItems(const InvestorPosition_Lite& position);
// Lots of the items with a stop-loss / with a take-profit.
std::int32_t SumStopLossVolume(const StopStore& store);
std::int32_t SumTakeProfitVolume(const StopStore& store);
// The lots of the records sharing the store.
std::int32_t StopStorePositionVolume(const EArray<InvestorPosition_Lite>& positions, const StopStore* store);
// Keeps the stop-loss lots, then the take-profit lots, within the position's volume by taking
// the excess from the head of the list; true when anything changed.
bool TrimStopItems(const EArray<InvestorPosition_Lite>& positions, StopStore* store);

// The record's file: <accountDir>stoporder/<code><'2'|'3'|'1'><'1'|'3'|'0'>.sto; empty when the
// code could not name a file.
std::string StopStoreFile(const std::string& accountDir, const InvestorPosition_Lite& position);

// Rebuilds every record's store from the account's files; items bound to a day before
// tradeDate are dropped. The older settings file stopordr.ini, when present, is migrated instead
// and deleted once every record's file was written. Sorts, trims and writes each file, then
// logs the settings. 1 when memory ran out, else 0.
int LoadStopStores(EArray<InvestorPosition_Lite>& positions, const std::string& accountDir, std::uint32_t tradeDate,
                   StopSettingsLog* log);
// Rewrites the file of the record (of every record when null), then logs the settings when log
// is given. Non-zero when a file could not be written.
int SaveStopStore(const EArray<InvestorPosition_Lite>& positions, const InvestorPosition_Lite* position,
                  const std::string& accountDir, StopSettingsLog* log);

}  // namespace zenterm
