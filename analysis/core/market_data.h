// The per-market store: the market's description from mkinfo.cfg, its clock and trading-session
// arithmetic, the six parallel per-instrument tables, and the readers of the market's local
// data files (name table, quotes, ticks, minutes, trend days and bars).
//
// Files live under <data root>data\<folder>\. Folder, extension and codes come from servers,
// so a name that is not a safe path component gives no file at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "analysis/core/core_notices.h"
#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"

namespace plat {
class FileCache;
}

namespace zenterm {

class IInfoRequests;

constexpr int kMaxGroups = 15;
constexpr int kMaxMarkets = 48;
// Status of a store whose tables could not be allocated.
constexpr int kStoreNoMemory = 3001;

#pragma pack(push, 1)
// One group (sub-market) of a market. Minutes are minutes of the market day; 1440 and more
// stand for times after midnight of a session that runs past it.
struct MarketGroupRecord {
  std::uint8_t noBook;           // non-zero: quotes without an order book
  char name[9];                  // GBK
  std::uint8_t sessionCount;     // 1-4
  std::uint16_t sessionStart[4];   // inclusive
  std::uint16_t sessionEnd[4];     // exclusive
  std::uint8_t reserved27[65];
  std::uint16_t currentOffset;   // run time: trading-minute offset of the market clock
  std::uint16_t dayMinutes;      // run time: sum of the session lengths
  std::uint16_t reserved96;
  std::uint16_t openMinute;      // the group's trading day opens
  std::uint16_t closeMinute;     // the window for live data closes
};

// One market of ..\cfg\mkinfo.cfg.
struct MarketInfoRecord {
  std::uint8_t reserved0;
  std::uint8_t marketType;       // 1, 6 stock-like; 2 futures; see the registry
  char name[15];                 // GBK
  char folder[9];                // data folder name
  char extension[11];
  std::int16_t hourOffset;       // market time = UTC + this many hours
  std::uint16_t instrumentCount;
  std::uint16_t groupCount;      // at most 15
  MarketGroupRecord groups[kMaxGroups];
  std::uint8_t reserved1573[17];
};
#pragma pack(pop)
static_assert(sizeof(MarketGroupRecord) == 102 && offsetof(MarketGroupRecord, sessionStart) == 11 &&
              offsetof(MarketGroupRecord, sessionEnd) == 19 && offsetof(MarketGroupRecord, currentOffset) == 92 &&
              offsetof(MarketGroupRecord, openMinute) == 98);
static_assert(sizeof(MarketInfoRecord) == 1590 && offsetof(MarketInfoRecord, hourOffset) == 37 &&
              offsetof(MarketInfoRecord, groups) == 43);

// Session arithmetic of one group record.
int DayMinutes(const MarketGroupRecord& group);
std::uint16_t MinuteToOffset(const MarketGroupRecord& group, std::uint16_t minute);
std::uint16_t OffsetToMinute(const MarketGroupRecord& group, std::uint16_t offset);
// Market time t as a time of the group's trading day: a time after midnight that still lies in
// a day running on past midnight belongs to the day before, at hour 24 and later (its date is
// the trading day's, its hour x 60 + minute the minute of that day).
PackedTime ToSessionTime(const MarketGroupRecord& group, PackedTime t);
// The date of the trading day of the intraday bar that ends at end (market time): the day of
// the minute it covers, counted as above. Calendar dates without a group.
PackedTime TradingDateOfBar(const MarketGroupRecord* group, PackedTime end);

class TMarketData {
 public:
  // Slot 0-47 (48 or more becomes 0). Allocates the zero-filled tables (status kStoreNoMemory
  // when one cannot be had), takes the clock from utcClock shifted by the market's hour
  // offset, works out every group's day minutes and current offset, and sets each group's
  // trading date to the market date, one day back while the group's day has not started.
  TMarketData(int slot, const MarketInfoRecord& info, PackedTime utcClock);
  // Writes the quote file of a loaded store, then frees the tables.
  ~TMarketData();
  TMarketData(const TMarketData&) = delete;
  TMarketData& operator=(const TMarketData&) = delete;

  // ---- Tables
  // Offline the name-table file must exist (else a message and 0); online the download must
  // succeed. Then the quotes come from the quote file; history and static records start zero.
  // infoClient: the owner's slot of the connected client (null or empty: offline).
  int Load(std::unique_ptr<IInfoRequests>* infoClient, ICoreNotices* notices = nullptr);
  // Entries from the name-table file (at most the capacity), trimmed, own index = position;
  // slot 3 also reads its short names. A missing file leaves the count as it was.
  void LoadNameTable();
  // The information client's synchronous download; on a link failure the client is destroyed
  // and the failure shown. 1 or 0.
  int DownloadNameTable(std::unique_ptr<IInfoRequests>* infoClient, ICoreNotices* notices = nullptr);
  // The entry's group; the last group for an index outside the table.
  int GetGroupOf(int index) const;
  // First entry whose code equals the GBK text without regard to case; -1 when none.
  int FindCodeIndex(std::string_view code) const;
  // Told by whoever fills or rewrites the name table, so that the lookups index it anew.
  void NameTableWritten() const { codeIndex_.clear(); }
  const NameTableEntry* Entry(int index) const;
  // Zeroes quotes (futures keep their open interest) and history of the group's instruments
  // and rewrites the quote file; 0 when it could not be written.
  int ClearGroupQuotes(int group);
  // The same for groups 0 .. groups - 1 together, the quote file rewritten once, or not at all
  // when writeFile is false (WriteQuotes does it then); 0 when it could not be written.
  int ClearGroupsQuotes(int groups, bool writeFile = true);
  // Rewrites the quote file from the quotes held; false when it could not be written.
  bool WriteQuotes() const { return status == 0 && WriteQuoteFile(capacity); }
  void ClearGroupStatic(int group);
  void ClearStatic();
  void ClearGroup(int group);

  // ---- Tick, recent-tick and minute files of an instrument
  // A file written before the market's current date, or today before the group's day opened,
  // is stale and deleted.
  void CheckTickFile(int index);
  void CheckRecentTickFile(int index);
  void CheckMinuteFile(int index);
  // Whole records in the file after the freshness check; 0 when missing or index out of range.
  int CountTicks(int index);
  int CountRecentTicks(int index);
  int CountMinutes(int index);
  // n becomes min(records in the file, n) and that many are read from the start. 1 when the
  // file could be opened.
  int ReadTicks(TickRecord* buffer, int index, int& n);
  int ReadRecentTicks(TickRecord* buffer, int index, int& n);
  int ReadMinutes(MinuteRecord* buffer, int index, int& n, float& buyVolume, float& sellVolume,
                  std::uint32_t& referencePrice, float& openInterest);

  // ---- Trend and bar files
  // The trend day of date (dates compared only) into buffer (room for day minutes + 1
  // records); n = records per day. 1 or 0. The file is never changed; it is read through the
  // cache of trend files.
  int ReadTrendDay(int index, PackedTime date, TrendRecord* buffer, std::uint32_t& n, plat::FileCache& trendFiles);
  // Merges the downloaded trend-day file of date into the instrument's trend file.
  bool MergeTrendDayFile(int index, PackedTime date);
  // The last bars of a bar file (kind 1 one-minute, 4 five-minute, 7 hour, 8 day) with room
  // for the current day after them. A null buffer is allocated with MemAlloc (the caller owns
  // it); a given buffer must come from MemAlloc too, and never receives more than it holds.
  int ReadBarFile(BarRecord*& buffer, std::string_view code, int& read, int kind, int wanted);
  // The bars ReadBarFile would read, handed to use(bars, count) (not called when there are
  // none). A day file, which a contract's day, week, month and quarter charts all read, is
  // kept in memory in dayFiles while it stays the same on disk and its bars are handed over
  // from there; other files are read into buffer first. Returns ReadBarFile's result.
  int UseBarFile(plat::FileCache& dayFiles, BarRecord*& buffer, std::string_view code, int kind, int wanted,
                 const std::function<void(const BarRecord*, int)>& use);
  // The day bar of date and the one before it (pair[0]); before the first bar only pair[0]'s
  // close changes, to the day's open.
  bool ReadDayBarPair(std::string_view code, PackedTime date, BarRecord pair[2]);

  // ---- Files
  // False when the folder or extension from mkinfo.cfg may not name a file: the market then
  // has no files and is not loaded.
  bool HasSafeNames() const { return safeNames_; }
  // The market's folder "<data root>data\<folder>\"; empty when folder or extension is unsafe.
  std::string MarketDir() const;
  // "<market folder>" + base + "." + extension (nametbl, nametble, real); empty when unsafe.
  std::string MarketFile(std::string_view base) const;
  // "<market folder>" + sub + "\" + code + suffix; empty when the code is unsafe.
  std::string CodeFile(std::string_view sub, std::string_view code, std::string_view suffix) const;
  std::string InstrumentFile(int index, std::string_view sub, std::string_view suffix) const;

  // ---- Sessions
  int GroupCount() const;

  int DayMinutes(int g) const;
  std::uint16_t MinuteToOffset(std::uint16_t minute, int g) const;
  std::uint16_t OffsetToMinute(std::uint16_t offset, int g) const;
  // The market clock as a time of group g's trading day (ToSessionTime): its minute (1440 and
  // more after midnight of a session running past it) and its date.
  std::uint16_t SessionMinute(int g) const;
  PackedTime SessionDate(int g) const;
  // Current offset of every group from the market clock's minute of its trading day.
  void UpdateSessionOffsets();
  // Moves the market clock (the real-time client's clock records) and the minute of day.
  void SetMarketClock(PackedTime marketTime);

  // The group's day of the market clock's calendar date has begun: minute of day >= open + 2.
  // Midnight starts no day; the minutes after it of a night session belong to the day before.
  bool IsDayStarted(int g) const;
  bool IsDayStartedAt(int g, std::uint16_t minute) const;
  // The group's trading day is a weekday and open minute <= its session minute < close minute.
  bool IsInTradingDay(int g) const;
  bool IsInSession(int g) const;
  // Some group of the market in a session of a trading day that is a weekday.
  bool IsTradingTime() const;
  // The store holds the current day's data of group g: the date of the trading day the clock
  // is in is a weekday and equals the group's trading date.
  bool IsCurrentTradingDay(int g) const;

  // Market types 1 and 6 keep a cumulative amount; 2 is futures (open interest).
  bool IsStockLike() const { return info.marketType == 1 || info.marketType == 6; }
  bool IsFutures() const { return info.marketType == 2; }

  std::uint8_t marketIndex = 0;
  // Right after the one-byte index, so the group records' u16 fields fall on even addresses.
  MarketInfoRecord info{};
  std::uint32_t capacity = 0;
  std::int32_t status = 0;
  std::int32_t instrumentCount = 0;
  PackedTime marketClock = 0;
  PackedTime groupTradingDate[kMaxGroups] = {};
  std::uint16_t minuteOfDay = 0;
  std::uint16_t longestDay = 0;

  // Parallel tables of capacity records (MemAlloc, owned); shortNames only in slot 3.
  NameTableEntry* nameTable = nullptr;
  ShortNameEntry* shortNames = nullptr;
  RealQuote* quotes = nullptr;
  QuoteHistory* history = nullptr;
  StaticInfo* staticInfo = nullptr;
  ExtQuote* extQuotes = nullptr;

 private:
  const MarketGroupRecord* Group(int g) const;
  void AllocateTables();
  bool CheckMarketNames() const;
  void FreeTables();
  bool WriteQuoteFile(std::size_t records) const;
  int ClearQuotesOf(const std::function<bool(int)>& inGroups, bool writeFile);
  void CheckFreshness(int index, std::string_view sub, std::string_view suffix);
  int CountRecords(int index, std::string_view sub, std::string_view suffix, int header, int size);

  bool safeNames_ = false;
  bool loaded_ = false;
  // Codes folded as GbkEqualNoCase folds them, to the first entry of each, or kCodeTwice for a
  // code the table holds more than once, which the scan looks for. A hit is checked against the
  // entry, and a miss or a wrong hit falls back to the scan, which indexes anew when it finds
  // the code.
  static constexpr int kCodeTwice = -1;
  mutable std::unordered_map<std::string, int> codeIndex_;
  void IndexCodes() const;
};

#pragma pack(push, 1)
// The 16 bytes in front of the minute records of a .trd file.
struct MinuteFileHeader {
  float buyVolume;
  float sellVolume;
  std::uint32_t referencePrice;
  float openInterest;   // before the day
};
#pragma pack(pop)
static_assert(sizeof(MinuteFileHeader) == 16);

// Next and previous instrument of the store's market (after the last comes the first); the
// reference unchanged when it belongs to another market or the market has no instruments.
STKPTR GetNextStock(const STKPTR& stock, const TMarketData& store);
STKPTR GetPrevStock(const STKPTR& stock, const TMarketData& store);

// Index of the first of count records (stride bytes apart, ascending by their leading u32)
// whose key is not below key.
int LowerBoundByKey(const void* records, int count, int stride, std::uint32_t key);

// "<data root>": the parent of the program folder.
std::string DataRoot();

}  // namespace zenterm
