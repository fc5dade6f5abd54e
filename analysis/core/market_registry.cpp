/*
 * Builds one store per market listed in a configuration file and finds instruments in them by
 * packed reference or by code. Creating a TDataIO empties the registry, makes it the source that
 * instrument references ask for their group, then reads the market list and creates and loads the
 * stores in slot order. Lookups by market number go through GetMarket, so an absent market ends as
 * a null pointer. What they return points into the tables of the stores, so look it up again after
 * DestroyMarkets.
 */
#include "analysis/core/market_registry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "analysis/core/app_context.h"
#include "analysis/core/file_util.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

// A packed STKPTR works out its group whenever it is made or assigned (records read from files,
// copies of copies), with no registry at hand: it asks the name tables of the markets the living
// TDataIO loaded, one data folder per process. Its worker may install them while the GUI thread waits.
std::atomic<MarketRegistry*> groupSource{nullptr};

// Gives -1 without a registry or a store, which the STKPTR code turns into group 255.
int RegistryGroupOf(std::uint8_t market, std::uint16_t index) {
  MarketRegistry* r = groupSource.load(std::memory_order_relaxed);
  TMarketData* store = r ? r->GetMarket(market) : nullptr;
  return store ? store->GetGroupOf(index) : -1;
}

void Progress(plat::HWND window, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
  if (window) plat::SendMessage(window, msg, w, l);
}

}  // namespace

TDataIO::TDataIO(AppContext& context, plat::HWND progressWindow, ICoreNotices* notices)
    : notices_(notices), context_(context) {
  context_.Markets().marketCount_ = 0;
  // The source and the lookup are both set before InitMarkets, so references made while the stores
  // load can already ask for a group. The old source is kept for the destructor.
  previousGroupSource_ = groupSource.exchange(&context_.Markets(), std::memory_order_relaxed);
  SetStkGroupLookup(&RegistryGroupOf);
  if (InitMarkets(true, progressWindow) == 0) status = -1;
}

TDataIO::~TDataIO() {
  DestroyMarkets();
  MarketRegistry* mine = &context_.Markets();
  // Puts the previous source back only if this registry is still the current one; a source set
  // since then stays.
  groupSource.compare_exchange_strong(mine, previousGroupSource_, std::memory_order_relaxed);
  if (!previousGroupSource_) SetStkGroupLookup(nullptr);
}

void TDataIO::DestroyMarkets() {
  for (auto& slot : context_.Markets().slots_) slot.reset();
}

// Returns 0 at the first failure, leaving the stores made before it in their slots, and clears
// firstInit only after the loop has gone through all markets.
int TDataIO::InitMarkets(bool destroyExisting, plat::HWND window) {
  if (destroyExisting) DestroyMarkets();
  LoadTimeZones(context_.Settings(), context_.Settings().timeZones);
  MarketRegistry& r = context_.Markets();
  if (!r.LoadMarketInfo()) return 0;
  for (int m = 0; m < r.marketCount_; ++m) {
    r.slots_[m].reset(new (std::nothrow) TMarketData(m, r.infos_[m], context_.Feed().clock));
    // A store without its tables must not be loaded: it fails like a store that could not be made.
    if (!r.slots_[m] || r.slots_[m]->status != 0) {
      r.slots_[m].reset();
      Progress(window, LOGIN_PROGRESS_ERROR, 0, 0);
      TellUser(notices_, 0, "内存不足，初始化失败。  ", "错误");
      return 0;
    }
    Progress(window, LOGIN_PROGRESS_MARKET, static_cast<plat::WPARAM>(r.marketCount_), m);
    // A market whose folder name is unsafe stays empty (reported by the store) instead of
    // failing the start.
    if (r.slots_[m]->HasSafeNames() && !r.slots_[m]->Load(&context_.InfoClientSlot(), notices_)) {
      Progress(window, LOGIN_PROGRESS_ERROR, 0, 0);
      return 0;
    }
  }
  Progress(window, LOGIN_PROGRESS_DONE, 0, 0);
  firstInit = false;
  return 1;
}

MarketRegistry::MarketRegistry() = default;
MarketRegistry::~MarketRegistry() = default;

// A slot within the count can be null too, before its store is made or after DestroyMarkets, so
// callers have to test the pointer.
TMarketData* MarketRegistry::GetMarket(int market) const {
  return market >= 0 && market < marketCount_ ? slots_[market].get() : nullptr;
}

int MarketRegistry::LoadMarketInfo() {
  int h = FileOpen(ProgramFile("..\\cfg\\mkinfo.cfg").c_str(), "rb");
  if (h <= 0) return 0;
  std::int64_t records = FileGetSize(h) / static_cast<std::int64_t>(sizeof(MarketInfoRecord));
  // Takes whole records only and at most kMaxMarkets, as they are read straight into infos_. The
  // final count follows the bytes read; an empty file gives 0 markets and still returns 1.
  std::size_t n = static_cast<std::size_t>(std::clamp<std::int64_t>(records, 0, kMaxMarkets));
  infos_ = {};
  marketCount_ = static_cast<int>(FileRead(h, infos_.data(), sizeof(MarketInfoRecord), n) / sizeof(MarketInfoRecord));
  FileClose(h);
  return 1;
}

// The market is in the low byte and the index in the high 16 bits, so 0x00050001 means market 1,
// index 5; the group byte between them is ignored.
NameTableEntry* MarketRegistry::GetNameEntry(std::uint32_t packedStock) const {
  TMarketData* store = GetMarket(static_cast<std::uint8_t>(packedStock));
  int index = static_cast<int>(packedStock >> 16);
  return store && store->nameTable && index < store->instrumentCount ? &store->nameTable[index] : nullptr;
}

ShortNameEntry* MarketRegistry::GetShortNameEntry(std::uint32_t packedStock) const {
  TMarketData* store = GetMarket(static_cast<std::uint8_t>(packedStock));
  int index = static_cast<int>(packedStock >> 16);
  return store && store->shortNames && index < store->instrumentCount ? &store->shortNames[index] : nullptr;
}

NameTableEntry* MarketRegistry::FindCodeEntry(std::string_view code, const TMarketData* store) {
  if (code.empty() || !store) return nullptr;
  int i = store->FindCodeIndex(code);
  return i >= 0 ? &store->nameTable[i] : nullptr;
}

NameTableEntry* MarketRegistry::FindCodeInMarket(std::string_view code, std::uint32_t market) const {
  return market < static_cast<std::uint32_t>(MarketCount()) ? FindCodeEntry(code, GetMarket(static_cast<int>(market)))
                                                            : nullptr;
}

// market is both start and result: it moves to the market of the hit and stays as it was when
// nothing is found. To search on after a hit, call again with market + 1.
NameTableEntry* MarketRegistry::FindCodeFrom(std::string_view code, std::uint32_t& market) const {
  for (std::uint32_t m = market; m < static_cast<std::uint32_t>(MarketCount()); ++m) {
    if (NameTableEntry* e = FindCodeInMarket(code, m)) {
      market = m;
      return e;
    }
  }
  return nullptr;
}

// The given market wins even if others list the same code; with searchAll the rest are tried from
// 0 upwards. A market out of range gives null even with searchAll.
NameTableEntry* MarketRegistry::FindStockByCode(std::string_view code, std::uint16_t& market, bool searchAll) const {
  int count = MarketCount();
  if (market >= count || code.data() == nullptr) return nullptr;
  if (NameTableEntry* e = FindCodeInMarket(code, market)) return e;
  if (!searchAll) return nullptr;
  for (int m = 0; m < count; ++m) {
    if (m == market) continue;
    if (NameTableEntry* e = FindCodeInMarket(code, static_cast<std::uint32_t>(m))) {
      market = static_cast<std::uint16_t>(m);
      return e;
    }
  }
  return nullptr;
}

// position is read as starting with a 7-byte code field. shortNames and nameTable share their
// index, so a match in the first returns the entry of the second.
NameTableEntry* MarketRegistry::FindPositionStock(const void* position, std::uint32_t market) const {
  if (!position || market >= static_cast<std::uint32_t>(MarketCount())) return nullptr;
  std::string_view code = FieldText(static_cast<const char*>(position), 7);
  TMarketData* store = GetMarket(static_cast<int>(market));
  if (code.empty() || !store || !store->shortNames) return nullptr;
  for (int i = 0; i < store->instrumentCount; ++i) {
    std::string_view shortName = FieldText(store->shortNames[i].code, sizeof store->shortNames[i].code);
    if (GbkEqualNoCase(shortName, code)) return &store->nameTable[i];
    // A code with a one-digit year (SR601) names the same contract as SR1601.
    if (store->nameTable[i].group == 2 && shortName.size() == 6) {
      // Leaves out the third character: SR1601 gives SR and 601, joined to SR601.
      std::string fiveDigit = std::string(shortName.substr(0, 2)) + std::string(shortName.substr(3));
      if (GbkEqualNoCase(fiveDigit, code)) return &store->nameTable[i];
    }
  }
  return nullptr;
}

TMarketData* MarketRegistry::FindMarketByName(std::string_view folder) const {
  if (folder.empty()) return nullptr;
  for (int m = 0; m < MarketCount(); ++m) {
    TMarketData* store = GetMarket(m);
    if (store && GbkEqualNoCase(FieldText(store->info.folder, sizeof store->info.folder), folder)) return store;
  }
  return nullptr;
}

}  // namespace zenterm
