// TMarketData's tables: allocation, the name table and quote files, lookups and clearing.
#include <algorithm>
#include <cstring>

#include "analysis/core/file_util.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "platform/eventlog.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kErrorCaption[] = "错误";

template <typename T>
T* AllocTable(std::size_t count) {
  // At least one element is requested even for a count of 0, and MemAlloc zero-fills it, so a
  // fresh table reads as blank records.
  return static_cast<T*>(MemAlloc(std::max<std::size_t>(count, 1) * sizeof(T)));
}

void ReportBadName(const std::string& what) {
  plat::ReportEvent("zenterm", plat::EventType::Error, 0, what + ": not a safe file name, its files are skipped");
}

// GBK field bytes as a path component (UTF-8 on this file system).
std::string PathText(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

}  // namespace

std::string DataRoot() { return ProgramFile(kDataRoot); }

// Overwrites the table pointers without freeing them, so a store that already has tables needs
// FreeTables first. Short names exist for market index 3 alone; elsewhere the pointer stays as it
// was, and LoadNameTable skips the short names when it is null.
void TMarketData::AllocateTables() {
  nameTable = AllocTable<NameTableEntry>(capacity);
  if (marketIndex == 3) shortNames = AllocTable<ShortNameEntry>(capacity);
  quotes = AllocTable<RealQuote>(capacity);
  history = AllocTable<QuoteHistory>(capacity);
  staticInfo = AllocTable<StaticInfo>(capacity);
  extQuotes = AllocTable<ExtQuote>(capacity);
  // This status makes Load, LoadNameTable and ClearQuotesOf return before they touch a table.
  if (!nameTable || !quotes || !history || !staticInfo || !extQuotes) status = kStoreNoMemory;
}

// MemFree ignores null, so a partly allocated store can be released too. Clearing the pointers
// makes a second call harmless and lets Entry and WriteQuoteFile see that the tables are gone.
void TMarketData::FreeTables() {
  for (void* p : {static_cast<void*>(nameTable), static_cast<void*>(shortNames), static_cast<void*>(quotes),
                  static_cast<void*>(history), static_cast<void*>(staticInfo), static_cast<void*>(extQuotes)}) {
    MemFree(p);
  }
  nameTable = nullptr;
  shortNames = nullptr;
  quotes = nullptr;
  history = nullptr;
  staticInfo = nullptr;
  extQuotes = nullptr;
}

TMarketData::~TMarketData() {
  // Has to come before FreeTables, because the file is written straight from the quotes table.
  WriteQuoteFile(static_cast<std::size_t>(instrumentCount));
  FreeTables();
}

// Logs a bad name and returns the verdict; it does not set safeNames_, the flag that MarketDir
// tests.
bool TMarketData::CheckMarketNames() const {
  std::string_view folder = FieldText(info.folder, sizeof info.folder);
  std::string_view ext = FieldText(info.extension, sizeof info.extension);
  // The extension may be empty ("nametbl."), but never a path of its own.
  bool ok = IsSafePathName(folder) && (ext.empty() || IsSafePathName(ext));
  if (!ok) ReportBadName("market " + std::to_string(marketIndex) + " folder \"" + PathText(folder) + "\"");
  return ok;
}

// An empty string means refusal, and MarketFile and CodeFile pass it on, so callers must test for
// it before using the path.
std::string TMarketData::MarketDir() const {
  if (!safeNames_) return {};
  return DataRoot() + "data\\" + PathText(FieldText(info.folder, sizeof info.folder)) + "\\";
}

std::string TMarketData::MarketFile(std::string_view base) const {
  std::string dir = MarketDir();
  if (dir.empty()) return {};
  return dir + std::string(base) + "." + PathText(FieldText(info.extension, sizeof info.extension));
}

// The code is checked on each call because LoadNameTable reports an unusable code but keeps its
// row. The suffix is appended as it stands and must bring its own dot: sub "x", code "600000" and
// suffix ".dat" end in "x\600000.dat".
std::string TMarketData::CodeFile(std::string_view sub, std::string_view code, std::string_view suffix) const {
  std::string dir = MarketDir();
  if (dir.empty() || !IsSafePathName(code)) return {};
  return dir + std::string(sub) + "\\" + PathText(code) + std::string(suffix);
}

std::string TMarketData::InstrumentFile(int index, std::string_view sub, std::string_view suffix) const {
  const NameTableEntry* e = Entry(index);
  return e ? CodeFile(sub, FieldText(e->code, sizeof e->code), suffix) : std::string();
}

// The bound is instrumentCount, not capacity: the rows between the two are allocated but hold no
// instrument.
const NameTableEntry* TMarketData::Entry(int index) const {
  return nameTable && index >= 0 && index < instrumentCount ? &nameTable[index] : nullptr;
}

// The name table comes first because instrumentCount limits how many quotes are read afterwards.
// Without a client the local name file must exist; with one the table is downloaded, and a failure
// there ends the load.
int TMarketData::Load(std::unique_ptr<IInfoRequests>* infoClient, ICoreNotices* notices) {
  if (status != 0) return 0;
  if (!infoClient || !*infoClient) {
    std::string names = MarketFile("nametbl");
    if (names.empty() || !plat::FileExists(names)) {
      TellUser(notices, 0, "市场信息不存在，不能脱机浏览。请连接服务器查看。  ", kErrorCaption);
      return 0;
    }
    LoadNameTable();
  } else if (!DownloadNameTable(infoClient, notices)) {
    return 0;
  }
  std::memset(quotes, 0, capacity * sizeof(RealQuote));
  int h = FileOpen(MarketFile("real").c_str(), "rb");
  if (h > 0) {
    std::int64_t size = FileGetSize(h);
    // A size that is not a whole number of records is ignored and the quotes stay zero. Quotes
    // belong to instruments by position, so with 300 records in the file and 200 instruments the
    // first 200 are read.
    if (size > 0 && size % sizeof(RealQuote) == 0) {
      auto n = std::min<std::int64_t>(size / static_cast<std::int64_t>(sizeof(RealQuote)), instrumentCount);
      FileRead(h, quotes, sizeof(RealQuote), static_cast<std::size_t>(n));
    }
    FileClose(h);
  }
  std::memset(history, 0, capacity * sizeof(QuoteHistory));
  std::memset(staticInfo, 0, capacity * sizeof(StaticInfo));
  // From here on WriteQuoteFile may replace the file.
  loaded_ = true;
  return 1;
}

void TMarketData::LoadNameTable() {
  if (status != 0) return;
  int h = FileOpen(MarketFile("nametbl").c_str(), "rb");
  if (h <= 0) return;
  std::int64_t size = FileGetSize(h);
  // Drops a partial record at the end and keeps the count within the allocated rows.
  int n = static_cast<int>(std::clamp<std::int64_t>(size / static_cast<std::int64_t>(sizeof(NameTableEntry)), 0,
                                                    capacity));
  // FileRead's result is taken as bytes, so a short read lowers the instrument count to the whole
  // records that arrived.
  n = static_cast<int>(FileRead(h, nameTable, sizeof(NameTableEntry), static_cast<std::size_t>(n)) /
                       sizeof(NameTableEntry));
  FileClose(h);
  instrumentCount = n;
  for (int i = 0; i < n; ++i) {
    NameTableEntry& e = nameTable[i];
    // The row number replaces whatever index the file held.
    e.ownIndex = static_cast<std::uint16_t>(i);
    e.TrimFields();
    std::string_view code = FieldText(e.code, sizeof e.code);
    // The row stays in place, since removing it would shift the rows after it away from their
    // entries in the parallel tables.
    if (!IsSafePathName(code)) ReportBadName("market " + std::to_string(marketIndex) + " code \"" + PathText(code) + "\"");
  }
  NameTableWritten();
  if (shortNames) {
    int s = FileOpen(MarketFile("nametble").c_str(), "rb");
    if (s > 0) {
      FileRead(s, shortNames, sizeof(ShortNameEntry), static_cast<std::size_t>(n));
      FileClose(s);
    }
  }
}

int TMarketData::DownloadNameTable(std::unique_ptr<IInfoRequests>* infoClient, ICoreNotices* notices) {
  IInfoRequests* client = infoClient ? infoClient->get() : nullptr;
  if (!client) return 0;
  // The client gets just the market index and leaves its result in this store, whose count is then
  // clamped because loops and lookups use it as their bound.
  if (client->LoadNameTable(marketIndex) >= 0) {
    instrumentCount = std::clamp<std::int32_t>(instrumentCount, 0, static_cast<std::int32_t>(capacity));
    return 1;
  }
  // Takes the caller's client slot itself; the local client pointer must not be used after this.
  DestroyInfoClient(*infoClient);
  TellUser(notices, 0, "网络故障，下载市场信息失败。  ", kErrorCaption);
  return 0;
}

int TMarketData::GetGroupOf(int index) const {
  const NameTableEntry* e = Entry(index);
  // An index outside the table is treated as belonging to the last group.
  return e ? e->group : GroupCount() - 1;
}

// Every real-time quote looks its code up: the scan over the whole table made a quote's cost
// grow with the market.
int TMarketData::FindCodeIndex(std::string_view code) const {
  if (!nameTable) return -1;
  // The scan gives the reference answer, the first row with the code; the map is a shortcut to it.
  const auto scan = [&] {
    for (int i = 0; i < instrumentCount; ++i) {
      if (GbkEqualNoCase(FieldText(nameTable[i].code, sizeof nameTable[i].code), code)) return i;
    }
    return -1;
  };
  if (codeIndex_.empty() && instrumentCount > 0) IndexCodes();
  if (const auto hit = codeIndex_.find(GbkFoldCase(code)); hit != codeIndex_.end()) {
    const int i = hit->second;
    // The map cannot say which row of a repeated code comes first. With the same code in rows 4
    // and 9, the scan returns 4.
    if (i == kCodeTwice) return scan();
    // The row is compared again because the table may have changed since the map was built.
    if (i < instrumentCount && GbkEqualNoCase(FieldText(nameTable[i].code, sizeof nameTable[i].code), code)) return i;
  }
  // Reached on a miss or an outdated hit. Finding the code now proves the map is behind, so it is
  // rebuilt; an unknown code costs a scan but no rebuild.
  const int found = scan();
  if (found >= 0) IndexCodes();   // written since without a word
  return found;
}

// Although const, this rewrites codeIndex_, so a lookup on a const store can change it. The keys
// must be folded exactly as GbkEqualNoCase compares, or lookups would miss.
void TMarketData::IndexCodes() const {
  codeIndex_.clear();
  codeIndex_.reserve(static_cast<std::size_t>(std::max(instrumentCount, 0)));
  for (int i = 0; i < instrumentCount; ++i) {
    const auto [at, added] = codeIndex_.emplace(GbkFoldCase(FieldText(nameTable[i].code, sizeof nameTable[i].code)), i);
    if (!added) at->second = kCodeTwice;
  }
}

// Only a loaded store writes: one that never loaded holds no quotes, and writing it would
// wipe the file.
bool TMarketData::WriteQuoteFile(std::size_t records) const {
  std::string path = MarketFile("real");
  if (path.empty() || !quotes || !loaded_) return false;
  // The file is replaced as a whole, so the record count passed in also sets its new length.
  records = std::min<std::size_t>(records, capacity);
  return plat::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(quotes),
                                                      records * sizeof(RealQuote)));
}

int TMarketData::ClearGroupQuotes(int group) {
  return ClearQuotesOf([group](int g) { return g == group; }, true);
}

// Clears the groups numbered below the limit: with 2, groups 0 and 1.
int TMarketData::ClearGroupsQuotes(int groups, bool writeFile) {
  return ClearQuotesOf([groups](int g) { return g < groups; }, writeFile);
}

// The memory is cleared before the write, so 0 can also mean that the tables are cleared but the
// file was not written.
int TMarketData::ClearQuotesOf(const std::function<bool(int)>& inGroups, bool writeFile) {
  if (status != 0) return 0;
  for (int i = 0; i < instrumentCount; ++i) {
    if (!inGroups(nameTable[i].group)) continue;
    float openInterest = quotes[i].amount;
    std::memset(&quotes[i], 0, sizeof(RealQuote));
    // In a futures market the amount field carries the open interest, which has to survive the
    // clearing.
    if (IsFutures()) quotes[i].amount = openInterest;
    std::memset(&history[i], 0, sizeof(QuoteHistory));
  }
  if (!writeFile) return 1;
  // Writes the full capacity, including rows past the instrument count; Load reads back no more
  // than it has instruments for.
  return WriteQuoteFile(capacity) ? 1 : 0;
}

void TMarketData::ClearGroupStatic(int group) {
  for (int i = 0; i < instrumentCount && staticInfo; ++i) {
    if (nameTable[i].group == group) std::memset(&staticInfo[i], 0, sizeof(StaticInfo));
  }
}

void TMarketData::ClearStatic() {
  if (staticInfo) std::memset(staticInfo, 0, capacity * sizeof(StaticInfo));
}

// Also rewrites the quote file, through ClearGroupQuotes, and drops that call's result.
void TMarketData::ClearGroup(int group) {
  ClearGroupQuotes(group);
  ClearGroupStatic(group);
}

// Wraps at the end: with 10 instruments, index 9 or above leads to 0. A stock of another market,
// or an empty store, gives the stock back unchanged.
STKPTR GetNextStock(const STKPTR& stock, const TMarketData& store) {
  if (stock.market != store.marketIndex || store.instrumentCount <= 0) return stock;
  int next = stock.index + 1 >= store.instrumentCount ? 0 : stock.index + 1;
  return STKPTR(stock.market, 0, static_cast<std::uint16_t>(next));
}

STKPTR GetPrevStock(const STKPTR& stock, const TMarketData& store) {
  if (stock.market != store.marketIndex || store.instrumentCount <= 0) return stock;
  // Index 0 and an index past the end both lead to the last instrument: with 10 instruments, 0 and
  // 12 give 9.
  int prev = stock.index == 0 || stock.index >= store.instrumentCount ? store.instrumentCount - 1 : stock.index - 1;
  return STKPTR(stock.market, 0, static_cast<std::uint16_t>(prev));
}

// Returns the position of the first record whose key is not below the given one, or count when
// there is none. The key is the first four bytes of a record, and the records must be in ascending
// key order.
int LowerBoundByKey(const void* records, int count, int stride, std::uint32_t key) {
  auto keyAt = [&](int i) {
    std::uint32_t k;
    // Copied bytewise because a record at an arbitrary stride need not be aligned for a 32-bit
    // read.
    std::memcpy(&k, static_cast<const char*>(records) + static_cast<std::size_t>(i) * stride, sizeof k);
    return k;
  };
  // This test and the next establish what the loop relies on, and an empty array is never read.
  if (count <= 0 || keyAt(0) >= key) return 0;
  if (keyAt(count - 1) < key) return count;
  int lo = 0;           // key above keyAt(lo)
  int hi = count - 1;   // key at or below keyAt(hi)
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (keyAt(mid) < key) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // With keys 10, 20, 20, 30 and key 20, the middle 1 moves hi from 3 to 1 and the loop stops,
  // giving the first of the two equal records.
  return hi;
}

}  // namespace zenterm
