/*
 * Keeps the stop-loss and take-profit items of the position records and stores them in one file
 * per position. Records of the same contract, direction and hedge point to one counted store, so a
 * change made through one record is seen by the others. Loading first links every record to its
 * store and fills it from the position's file or the older settings file, then sorts, trims and
 * rewrites each position once. Sorting has to come before trimming, because trimming takes lots
 * from the head of the list.
 */
#include "analysis/trading/stop_store.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

constexpr char kMagicV1[8] = {'z', 'k', 's', 't', 'o', 'p', '1', 0};
constexpr char kMagicV2[8] = {'z', 'k', 's', 't', 'o', 'p', '2', 0};
// An older item is the leading 48 bytes of StopItem, up to and including reference; expiry and
// reserved2 come after them.
constexpr std::size_t kItemSizeV1 = 48;

std::string_view CodeOf(const InvestorPosition_Lite& p) { return FieldText(p.ContractCode, sizeof p.ContractCode); }

// Any other flag, a zero byte included, becomes '1', so the file name and the ini key get one of
// three characters.
char DirectionChar(const InvestorPosition_Lite& p) {
  return p.PosiDirection == '2' || p.PosiDirection == '3' ? p.PosiDirection : '1';
}
char HedgeChar(const InvestorPosition_Lite& p) { return p.HedgeFlag == '1' || p.HedgeFlag == '3' ? p.HedgeFlag : '0'; }

// The first record before `index` that shares the position of positions[index]; -1 when none.
int EarlierSameRecord(const EArray<InvestorPosition_Lite>& positions, int index) {
  const InvestorPosition_Lite* data = positions.GetData();
  // A result of -1 marks the first record of its position; loading and saving use that to handle a
  // shared store once.
  for (int i = 0; i < index; ++i)
    if (SameStopPosition(data[i], data[index])) return i;
  return -1;
}

void EraseItem(StopStore& store, int i) { store.items.RemoveAt(i, 1); }

// Takes `excess` lots from the head of the list, from the items `pick` accepts.
template <typename Pick>
bool TakeFromHead(StopStore& store, std::int64_t excess, Pick pick) {
  // With an excess of 5 and accepted items of 3 and 4 lots, the first item goes and the second
  // keeps 2.
  bool changed = false;
  // The index moves on only past an item that stays; after an erase the next item has slid into
  // the same place.
  for (int i = 0; i < store.items.GetCount() && excess > 0;) {
    StopItem& item = store.items.GetData()[i];
    if (!pick(item)) {
      ++i;
      continue;
    }
    const std::int32_t cut = std::int32_t(std::min<std::int64_t>(excess, item.volume));
    item.volume -= cut;
    excess -= cut;
    changed = changed || cut > 0;
    if (item.volume <= 0)
      EraseItem(store, i);
    else
      ++i;
  }
  return changed;
}

bool KnownMagic(const std::string& bytes) {
  // The length is tested first, so a short file is never compared beyond its end.
  return bytes.size() >= 8 && (std::memcmp(bytes.data(), kMagicV1, 8) == 0 || std::memcmp(bytes.data(), kMagicV2, 8) == 0);
}

// Items of a file image after its magic, keeping the live ones; false when memory ran out.
bool ReadItems(StopStore& store, const std::string& bytes, std::uint32_t tradeDate) {
  // The caller must have checked the magic: with at least 8 bytes present, the unsigned
  // subtraction in the loop cannot wrap. An incomplete item at the end is ignored, so a file of
  // 130 bytes (8 + 2 * 56 + 10) gives two items.
  const bool older = std::memcmp(bytes.data(), kMagicV1, 8) == 0;
  const std::size_t size = older ? kItemSizeV1 : sizeof(StopItem);
  for (std::size_t at = 8; bytes.size() - at >= size; at += size) {
    // Starts zeroed because an older item fills just 48 of the 56 bytes.
    StopItem item{};
    std::memcpy(&item, bytes.data() + at, size);
    item.link = 0;
    item.reserved1 = 0;
    item.reserved2 = 0;
    if (older) item.expiry = 0;
    // An item bound to the trade date itself stays; 0 means no day limit and must not be compared
    // as a date.
    if (item.expiry != 0 && std::uint32_t(item.expiry) < tradeDate) continue;
    if (!item.HasStopLoss()) item.trailing = 0;
    if (!item.IsLive()) continue;
    if (store.items.Add(item) < 0) return false;
  }
  return true;
}

// The older settings file's value: four numbers each followed by a comma.
bool ParseIniItem(const std::string& value, StopItem& item) {
  // The last number needs its comma too: "10.5,0.2,0,10.8," gives a stop of 10.5, a trailing
  // distance of 0.2, no target and a reference of 10.8, while "10.5,0.2,0,10.8" is refused. A
  // refused value leaves the item untouched, and the volume is left to the caller.
  double numbers[4] = {};
  std::size_t at = 0;
  for (double& n : numbers) {
    const std::size_t comma = value.find(',', at);
    if (comma == std::string::npos) return false;
    n = std::atof(value.substr(at, comma - at).c_str());
    at = comma + 1;
  }
  item.stopLoss = numbers[0];
  item.trailing = item.HasStopLoss() ? numbers[1] : 0;
  item.takeProfit = numbers[2];
  item.reference = numbers[3];
  return true;
}

// The new store already counts one share, for the record the caller attaches it to; null when
// memory is short.
StopStore* NewStore() {
  StopStore* store = new (std::nothrow) StopStore;
  if (store) store->shareCount = 1;
  return store;
}

}  // namespace

bool SameStopPosition(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b) {
  return a.PosiDirection == b.PosiDirection && a.HedgeFlag == b.HedgeFlag && GbkEqualNoCase(CodeOf(a), CodeOf(b));
}

// Null is accepted because a record may copy the pointer of an earlier one that got no store.
void AcquireStopStore(StopStore* store) {
  if (store) ++store->shareCount;
}

bool ReleaseStopStore(StopStore* store) {
  if (!store || store->shareCount <= 0) return false;
  if (--store->shareCount > 0) return false;
  store->items.RemoveAll();
  return true;
}

// Of two records sharing a store, the first takes the count from 2 to 1 and the second to 0, and
// that one deletes it.
void FreeStopStores(EArray<InvestorPosition_Lite>& positions) {
  for (int i = 0; i < positions.GetCount(); ++i) {
    InvestorPosition_Lite& p = positions.GetData()[i];
    if (ReleaseStopStore(p.stops)) delete p.stops;
    p.stops = nullptr;
  }
}

double PositionLastPrice(const MarketRegistry& markets, const InvestorPosition_Lite& position) {
  if (position.stock.IsEmpty()) return 0;
  const TMarketData* market = markets.GetMarket(position.stock.market);
  // The index is checked against the instrument count before it is used on either the name table
  // or the quotes.
  if (!market || !market->quotes || !market->nameTable || position.stock.index >= market->instrumentCount) return 0;
  const std::uint32_t divisor = market->nameTable[position.stock.index].priceDivisor;
  const std::uint32_t last = market->quotes[position.stock.index].last;
  // Quotes hold whole numbers scaled by the instrument's divisor: 1234 with a divisor of 100 is
  // 12.34.
  return divisor == 0 || last == 0 ? 0 : double(last) / divisor;
}

bool AddStopItem(const MarketRegistry& markets, EArray<InvestorPosition_Lite>& positions, InvestorPosition_Lite& position,
                 std::int32_t volume, double stopLoss, double trailing, double takeProfit, double reference, std::int32_t expiry) {
  if (volume <= 0 || (stopLoss <= kStopPriceSet && takeProfit <= kStopPriceSet)) return true;
  if (!position.stops) {
    StopStore* store = NewStore();
    if (!store) return false;
    position.stops = store;
    // Linking is done when the store is made, so later items reach the other records without
    // another search.
    for (int i = 0; i < positions.GetCount(); ++i) {
      InvestorPosition_Lite& other = positions.GetData()[i];
      if (&other == &position || !SameStopPosition(other, position)) continue;
      // A record that still points to a store of its own gives it up for the shared one.
      if (other.stops && other.stops != store && ReleaseStopStore(other.stops)) delete other.stops;
      other.stops = store;
      // The maker's share came with the store, so two further records bring the count to 3.
      AcquireStopStore(store);
    }
  }
  StopItem item{};
  PackDateTimeSec(item.setTime, plat::LocalNow());
  item.volume = volume;
  item.stopLoss = stopLoss;
  item.trailing = stopLoss > kStopPriceSet ? trailing : 0;
  item.takeProfit = takeProfit;
  item.reference = reference;
  // Tests the trailing distance just stored, not the argument, so an item whose distance was
  // dropped for want of a stop-loss takes no reference price here.
  if (item.trailing > kStopPriceSet && reference <= kStopPriceSet) item.reference = PositionLastPrice(markets, position);
  item.expiry = expiry;
  // The item goes to the end; the order of the list is restored only by SortStopItems.
  return position.stops->items.Add(item) >= 0;
}

int CountStopItems(const InvestorPosition_Lite& position) {
  return position.stops ? position.stops->items.GetCount() : 0;
}

// The record is const but its store is reordered, for every record that shares it. Any direction
// other than '2' sorts as short.
void SortStopItems(const InvestorPosition_Lite& position) {
  if (!position.stops) return;
  const bool isLong = position.PosiDirection == '2';
  StopItem* items = position.stops->items.GetData();
  std::stable_sort(items, items + position.stops->items.GetCount(), [isLong](const StopItem& a, const StopItem& b) {
    // An item with both prices ranks by its stop-loss. For a long position, stops 9.5 and 9.8 with
    // targets 11 and 10.5 end up as 9.8, 9.5, 10.5, 11.
    if (a.HasStopLoss() != b.HasStopLoss()) return a.HasStopLoss();
    if (a.HasStopLoss()) return isLong ? a.stopLoss > b.stopLoss : a.stopLoss < b.stopLoss;
    return isLong ? a.takeProfit < b.takeProfit : a.takeProfit > b.takeProfit;
  });
}

namespace {

// Lots of the items `pick` accepts; item volumes come from files, so the sum is kept wide.
template <typename Pick>
std::int64_t SumVolume(const StopStore& store, Pick pick) {
  std::int64_t sum = 0;
  // A negative volume counts as 0, so it cannot hide an excess in other items.
  for (int i = 0; i < store.items.GetCount(); ++i)
    if (pick(store.items.GetData()[i])) sum += std::max(store.items.GetData()[i].volume, 0);
  return sum;
}

// Needs no lower bound, since the sums passed in add no negative amounts.
std::int32_t Clamped(std::int64_t lots) { return std::int32_t(std::min<std::int64_t>(lots, INT32_MAX)); }

}  // namespace

// An item with both prices counts in this sum and in the take-profit sum.
std::int32_t SumStopLossVolume(const StopStore& store) {
  return Clamped(SumVolume(store, [](const StopItem& i) { return i.HasStopLoss(); }));
}

std::int32_t SumTakeProfitVolume(const StopStore& store) {
  return Clamped(SumVolume(store, [](const StopItem& i) { return i.HasTakeProfit(); }));
}

std::int32_t StopStorePositionVolume(const EArray<InvestorPosition_Lite>& positions, const StopStore* store) {
  std::int64_t sum = 0;
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    // Matches by pointer, so records must already be linked to the store to count. The null test
    // keeps records without a store from matching a null argument.
    if (store && p.stops == store && p.Volume > 0) sum += p.Volume;
  }
  return Clamped(sum);
}

// Holding 5 lots with items of 4 (both prices), 3 (stop) and 4 (target), the stop lots are 7, so
// the first item drops to 2; the target lots are then 2 + 4 = 6, so the last drops to 3. The
// second sum must follow the first cut, which may already have lowered it. Items with both prices
// then fit the position, so target-only items can cover the rest. With no lots held, every item
// with a positive volume goes.
bool TrimStopItems(const EArray<InvestorPosition_Lite>& positions, StopStore* store) {
  if (!store) return false;
  const std::int64_t held = StopStorePositionVolume(positions, store);
  bool changed = false;
  if (const std::int64_t excess = SumVolume(*store, [](const StopItem& i) { return i.HasStopLoss(); }) - held;
      excess > 0)
    changed = TakeFromHead(*store, excess, [](const StopItem& i) { return i.HasStopLoss(); });
  if (const std::int64_t excess = SumVolume(*store, [](const StopItem& i) { return i.HasTakeProfit(); }) - held;
      excess > 0)
    changed = TakeFromHead(*store, excess, [](const StopItem& i) { return i.HasTakeProfit() && !i.HasStopLoss(); }) ||
              changed;
  return changed;
}

std::string StopStoreFile(const std::string& accountDir, const InvestorPosition_Lite& position) {
  const std::string_view code = CodeOf(position);
  if (accountDir.empty() || !IsSafePathName(code)) return {};
  // The parts are joined as they are, so accountDir must end with a slash. Code "ab2405" with
  // direction '2' and hedge '0' gives "stoporder/ab240520.sto" below it.
  std::string path = accountDir + "stoporder/";
  path.append(code);
  path += DirectionChar(position);
  path += HedgeChar(position);
  return path + ".sto";
}

namespace {

bool WriteStoreFile(const std::string& accountDir, const InvestorPosition_Lite& position) {
  const std::string path = StopStoreFile(accountDir, position);
  if (path.empty() || !plat::MakeDirs(accountDir + "stoporder")) return false;
  // A record without live items still writes the magic alone, which replaces items saved earlier.
  std::string bytes(kMagicV2, sizeof kMagicV2);
  if (const StopStore* store = position.stops) {
    for (int i = 0; i < store->items.GetCount(); ++i) {
      // Works on a copy, so clearing the link changes the file image and not the item in memory.
      StopItem item = store->items.GetData()[i];
      if (!item.IsLive()) continue;
      item.link = 0;
      bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
  }
  return plat::WriteFileAtomic(path, bytes);
}

}  // namespace

// One failed file does not stop the others from being written, and the settings are logged either
// way.
int SaveStopStore(const EArray<InvestorPosition_Lite>& positions, const InvestorPosition_Lite* position,
                  const std::string& accountDir, StopSettingsLog* log) {
  int failed = 0;
  if (position) {
    failed = WriteStoreFile(accountDir, *position) ? 0 : 1;
  } else {
    for (int i = 0; i < positions.GetCount(); ++i)
      if (EarlierSameRecord(positions, i) < 0 && !WriteStoreFile(accountDir, positions.GetData()[i])) failed = 1;
  }
  if (log) log->LogStopSettings();
  return failed;
}

int LoadStopStores(EArray<InvestorPosition_Lite>& positions, const std::string& accountDir, std::uint32_t tradeDate,
                   StopSettingsLog* log) {
  const std::string ini = accountDir.empty() ? std::string() : accountDir + "stopordr.ini";
  // Decides for the whole load: while the older file exists, the .sto files are not read, just
  // written at the end.
  const bool migrate = !ini.empty() && plat::FileExists(ini);
  int result = 0;
  for (int i = 0; i < positions.GetCount(); ++i) {
    InvestorPosition_Lite& p = positions.GetData()[i];
    if (ReleaseStopStore(p.stops)) delete p.stops;
    p.stops = nullptr;
    // The earlier record has been rebuilt by now, so its pointer is the new store, or null if none
    // could be made.
    if (const int earlier = EarlierSameRecord(positions, i); earlier >= 0) {
      p.stops = positions.GetData()[earlier].stops;
      AcquireStopStore(p.stops);
      continue;
    }
    StopStore* store = NewStore();
    if (!store) {
      result = 1;
      continue;
    }
    p.stops = store;
    const std::string file = StopStoreFile(accountDir, p);
    if (file.empty()) continue;
    if (!migrate) {
      const auto bytes = plat::ReadFileBytes(file, 8 + sizeof(StopItem) * 100000);
      // No file, or an empty one, leaves the position with an empty store.
      if (!bytes || bytes->empty()) continue;
      if (!KnownMagic(*bytes)) {
        // The file is rewritten below; one we cannot read is kept aside rather than lost.
        plat::RenameFile(file, file + ".bad");
      } else if (!ReadItems(*store, *bytes, tradeDate)) {
        result = 1;
      }
      continue;
    }
    std::string key(CodeOf(p));
    key += DirectionChar(p);
    key += HedgeChar(p);
    StopItem item{};
    if (!ParseIniItem(plat::IniGetString(ini, "Stop", key, "").substr(0, 62), item)) continue;
    PackDateTimeSec(item.setTime, plat::LocalNow());
    item.volume = 0;
    // The older value carries no volume, so the item covers the whole position: records of 3 and 2
    // lots give 5. Starting at i is enough, as this is the position's first record. With no lots
    // the item is not live and is not added.
    for (int j = i; j < positions.GetCount(); ++j)
      if (SameStopPosition(positions.GetData()[j], p) && positions.GetData()[j].Volume > 0)
        item.volume += positions.GetData()[j].Volume;
    if (item.IsLive() && store->items.Add(item) < 0) result = 1;
  }
  bool written = true;
  // Needs a pass of its own: trimming counts the lots of linked records, and a later record of the
  // same position is linked only once the first pass is through. Trimming earlier would miss its
  // lots and cut too much.
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    if (EarlierSameRecord(positions, i) >= 0) continue;
    SortStopItems(p);
    TrimStopItems(positions, p.stops);
    // A code that cannot name a file never had one to migrate to.
    if (!WriteStoreFile(accountDir, p) && !StopStoreFile(accountDir, p).empty()) written = false;
  }
  // The older file goes only when every position it held has its own file now.
  if (migrate && written && result == 0) plat::RemoveFile(ini);
  if (log) log->LogStopSettings();
  return result;
}

}  // namespace zenterm
