// The market registry: the market list ..\cfg\mkinfo.cfg, one loaded TMarketData per market
// (at most 48), the lookups that turn codes, folder names and packed STKPTRs into name-table
// entries, and the instrument-level loaders the data series call.
//
// The registry is the context's (AppContext::Markets()); its TDataIO fills and clears it. GUI
// thread (the connect dialog's worker may run the initialisation while the GUI thread waits).
// Codes are GBK bytes as in the records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "analysis/core/core_notices.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class AppContext;
class IInfoRequests;

class MarketRegistry {
 public:
  MarketRegistry();
  ~MarketRegistry();
  MarketRegistry(const MarketRegistry&) = delete;
  MarketRegistry& operator=(const MarketRegistry&) = delete;

  // Number of markets read from mkinfo.cfg (at most 48).
  int MarketCount() const { return marketCount_; }
  // The store of a market slot; null when the slot is empty or not below the market count.
  TMarketData* GetMarket(int market) const;
  // Reads ..\cfg\mkinfo.cfg (whole records only, at most 48). 1 or 0 when it cannot be opened.
  int LoadMarketInfo();

  // Lookups by packed STKPTR (market in the low byte, index in the high 16 bits).
  NameTableEntry* GetNameEntry(std::uint32_t packedStock) const;
  ShortNameEntry* GetShortNameEntry(std::uint32_t packedStock) const;
  // Searches the markets from market on; sets market to the market where the code was found.
  NameTableEntry* FindCodeFrom(std::string_view code, std::uint32_t& market) const;
  NameTableEntry* FindCodeInMarket(std::string_view code, std::uint32_t market) const;
  // Searches market first, then (with searchAll) every other market in order, setting market.
  NameTableEntry* FindStockByCode(std::string_view code, std::uint16_t& market, bool searchAll) const;
  // A trading position's contract code (its first 7 bytes) against the market's short names;
  // for group 2 a six-character short name also matches without its third character.
  NameTableEntry* FindPositionStock(const void* position, std::uint32_t market) const;
  // The first store whose folder name equals the text without regard to case.
  TMarketData* FindMarketByName(std::string_view folder) const;
  static NameTableEntry* FindCodeEntry(std::string_view code, const TMarketData* store);

  // Instrument-level loaders. A non-zero request tag (the series' requester id) also asks the
  // information server (client, null while offline) for fresh data. Buffers are MemAlloc blocks
  // owned by the caller; one smaller than needed is replaced.
  int CountTicksOf(const STKPTR& stock) const;
  int LoadTicks(TickRecord*& buffer, const STKPTR& stock, int& count, std::uint32_t requestTag,
                IInfoRequests* client) const;
  int LoadRecentTicks(TickRecord*& buffer, const STKPTR& stock, int& count, std::uint32_t requestTag,
                      IInfoRequests* client) const;
  int LoadMinutes(MinuteRecord*& buffer, const STKPTR& stock, int& count, float& buyVolume, float& sellVolume,
                  std::uint32_t& referencePrice, float& openInterest, std::uint32_t requestTag,
                  IInfoRequests* client) const;
  // A stored trend day, read through files (the context's trend-file cache).
  int LoadTrendData(plat::FileCache& files, const STKPTR& stock, PackedTime date, TrendRecord* buffer,
                    std::uint32_t& n, std::uint32_t requestTag, IInfoRequests* client) const;
  void MergeTrendDay(const STKPTR& stock, PackedTime date) const;
  int ReadDayBar(std::uint16_t market, std::string_view code, PackedTime date, BarRecord pair[2]) const;

 private:
  friend class TDataIO;   // builds and destroys the stores
  TMarketData* StoreOf(const STKPTR& stock) const;

  int marketCount_ = 0;
  std::array<MarketInfoRecord, kMaxMarkets> infos_{};
  std::array<std::unique_ptr<TMarketData>, kMaxMarkets> slots_;
};

class TDataIO {
 public:
  // Initialises the markets at once, reporting progress to the window (0 for none); status
  // -1 when that failed. Installs the group lookup of STKPTR. Failures the user must hear of
  // go to notices (borrowed; it outlives the object). From the context (borrowed too): the
  // stored time zone read from the settings' user folder, the clock the stores start on, and
  // the slot of the connected client the name tables download through (empty: offline).
  TDataIO(AppContext& context, plat::HWND progressWindow, ICoreNotices* notices = nullptr);
  // Destroys every store (each writes its quote file).
  ~TDataIO();
  TDataIO(const TDataIO&) = delete;
  TDataIO& operator=(const TDataIO&) = delete;

  // Loads the time zones and the market list, then builds and loads one store per market,
  // sending WM_LOGIN_PROGRESS 2726 per market, 2727 when done and 2725 on a failure. 1 or 0.
  int InitMarkets(bool destroyExisting, plat::HWND window);

  std::int32_t status = 0;
  bool firstInit = true;

 private:
  void DestroyMarkets();
  ICoreNotices* notices_ = nullptr;
  AppContext& context_;
  MarketRegistry* previousGroupSource_ = nullptr;
};

}  // namespace zenterm
