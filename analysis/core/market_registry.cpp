#include "analysis/core/market_registry.h"

#include <algorithm>
#include <array>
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

struct Registry {
  int marketCount = 0;
  std::array<MarketInfoRecord, kMaxMarkets> infos{};
  std::array<std::unique_ptr<TMarketData>, kMaxMarkets> slots;
};

Registry& State() {
  static Registry* registry = new Registry;   // lives for the process; stores are freed by TDataIO
  return *registry;
}

int RegistryGroupOf(std::uint8_t market, std::uint16_t index) {
  TMarketData* store = GetMarket(market);
  return store ? store->GetGroupOf(index) : -1;
}

void Progress(plat::HWND window, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
  if (window) plat::SendMessage(window, msg, w, l);
}

}  // namespace

TDataIO::TDataIO(AppContext& context, plat::HWND progressWindow, ICoreNotices* notices)
    : notices_(notices), context_(context) {
  State().marketCount = 0;
  SetStkGroupLookup(&RegistryGroupOf);
  if (InitMarkets(true, progressWindow) == 0) status = -1;
}

TDataIO::~TDataIO() {
  DestroyMarkets();
  SetStkGroupLookup(nullptr);
}

void TDataIO::DestroyMarkets() {
  for (auto& slot : State().slots) slot.reset();
}

int TDataIO::InitMarkets(bool destroyExisting, plat::HWND window) {
  if (destroyExisting) DestroyMarkets();
  LoadTimeZones(context_.Settings(), context_.Settings().timeZones);
  if (!LoadMarketInfo()) return 0;
  Registry& r = State();
  for (int m = 0; m < r.marketCount; ++m) {
    r.slots[m].reset(new (std::nothrow) TMarketData(m, r.infos[m], context_.Feed().clock));
    // A store without its tables must not be loaded: it fails like a store that could not be made.
    if (!r.slots[m] || r.slots[m]->status != 0) {
      r.slots[m].reset();
      Progress(window, LOGIN_PROGRESS_ERROR, 0, 0);
      TellUser(notices_, 0, "内存不足，初始化失败。  ", "错误");
      return 0;
    }
    Progress(window, LOGIN_PROGRESS_MARKET, static_cast<plat::WPARAM>(r.marketCount), m);
    // A market whose folder name is unsafe stays empty (reported by the store) instead of
    // failing the start.
    if (r.slots[m]->HasSafeNames() && !r.slots[m]->Load(&context_.InfoClientSlot(), notices_)) {
      Progress(window, LOGIN_PROGRESS_ERROR, 0, 0);
      return 0;
    }
  }
  Progress(window, LOGIN_PROGRESS_DONE, 0, 0);
  firstInit = false;
  return 1;
}

int MarketCount() { return State().marketCount; }

TMarketData* GetMarket(int market) {
  Registry& r = State();
  return market >= 0 && market < r.marketCount ? r.slots[market].get() : nullptr;
}

int LoadMarketInfo() {
  Registry& r = State();
  int h = FileOpen(ProgramFile("..\\cfg\\mkinfo.cfg").c_str(), "rb");
  if (h <= 0) return 0;
  std::int64_t records = FileGetSize(h) / static_cast<std::int64_t>(sizeof(MarketInfoRecord));
  std::size_t n = static_cast<std::size_t>(std::clamp<std::int64_t>(records, 0, kMaxMarkets));
  r.infos = {};
  r.marketCount = static_cast<int>(FileRead(h, r.infos.data(), sizeof(MarketInfoRecord), n) / sizeof(MarketInfoRecord));
  FileClose(h);
  return 1;
}

NameTableEntry* GetNameEntry(std::uint32_t packedStock) {
  TMarketData* store = GetMarket(static_cast<std::uint8_t>(packedStock));
  int index = static_cast<int>(packedStock >> 16);
  return store && store->nameTable && index < store->instrumentCount ? &store->nameTable[index] : nullptr;
}

ShortNameEntry* GetShortNameEntry(std::uint32_t packedStock) {
  TMarketData* store = GetMarket(static_cast<std::uint8_t>(packedStock));
  int index = static_cast<int>(packedStock >> 16);
  return store && store->shortNames && index < store->instrumentCount ? &store->shortNames[index] : nullptr;
}

NameTableEntry* FindCodeEntry(std::string_view code, const TMarketData* store) {
  if (code.empty() || !store) return nullptr;
  int i = store->FindCodeIndex(code);
  return i >= 0 ? &store->nameTable[i] : nullptr;
}

NameTableEntry* FindCodeInMarket(std::string_view code, std::uint32_t market) {
  return market < static_cast<std::uint32_t>(MarketCount()) ? FindCodeEntry(code, GetMarket(static_cast<int>(market)))
                                                            : nullptr;
}

NameTableEntry* FindCodeFrom(std::string_view code, std::uint32_t& market) {
  for (std::uint32_t m = market; m < static_cast<std::uint32_t>(MarketCount()); ++m) {
    if (NameTableEntry* e = FindCodeInMarket(code, m)) {
      market = m;
      return e;
    }
  }
  return nullptr;
}

NameTableEntry* FindStockByCode(std::string_view code, std::uint16_t& market, bool searchAll) {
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

NameTableEntry* FindPositionStock(const void* position, std::uint32_t market) {
  if (!position || market >= static_cast<std::uint32_t>(MarketCount())) return nullptr;
  std::string_view code = FieldText(static_cast<const char*>(position), 7);
  TMarketData* store = GetMarket(static_cast<int>(market));
  if (code.empty() || !store || !store->shortNames) return nullptr;
  for (int i = 0; i < store->instrumentCount; ++i) {
    std::string_view shortName = FieldText(store->shortNames[i].code, sizeof store->shortNames[i].code);
    if (GbkEqualNoCase(shortName, code)) return &store->nameTable[i];
    // A code with a one-digit year (SR601) names the same contract as SR1601.
    if (store->nameTable[i].group == 2 && shortName.size() == 6) {
      std::string fiveDigit = std::string(shortName.substr(0, 2)) + std::string(shortName.substr(3));
      if (GbkEqualNoCase(fiveDigit, code)) return &store->nameTable[i];
    }
  }
  return nullptr;
}

TMarketData* FindMarketByName(std::string_view folder) {
  if (folder.empty()) return nullptr;
  for (int m = 0; m < MarketCount(); ++m) {
    TMarketData* store = GetMarket(m);
    if (store && GbkEqualNoCase(FieldText(store->info.folder, sizeof store->info.folder), folder)) return store;
  }
  return nullptr;
}

}  // namespace zenterm
