// TMarketData's readers of an instrument's data files: ticks, recent ticks and minutes of the
// day with their freshness rule, trend days, and bar files.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/file_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/name_rules.h"
#include "platform/clock.h"
#include "platform/file_cache.h"
#include "platform/files.h"

namespace zenterm {
namespace {

constexpr char kTickDir[] = "tick";
constexpr char kTrendDir[] = "trend";

// Closes a file handle of the file layer at the end of a scope.
class FileCloser {
 public:
  explicit FileCloser(int handle) : handle_(handle) {}
  ~FileCloser() { FileClose(handle_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int handle_;
};

std::uint32_t LoadU32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

struct BarFileKind {
  const char* sub;
  const char* suffix;
};

bool BarFileOf(int kind, BarFileKind& out) {
  switch (kind) {
    case 1: out = {"min1", ".m1"}; return true;
    case 4: out = {"min", ".min"}; return true;
    case 7: out = {"hour", ".hr"}; return true;
    case 8: out = {"day", ".day"}; return true;
    default: return false;
  }
}

// n becomes min(records in the file, n) and that many are read from the start; 1 when the
// file could be opened.
int ReadTickRecords(const std::string& path, TickRecord* buffer, int& n) {
  int h = FileOpen(path.c_str(), "rb");
  if (h <= 0) return 0;
  FileCloser closer(h);
  // The division drops an incomplete record at the end: 50 bytes of 20-byte records give 2, so an
  // n of 10 becomes 2. The inner max keeps clamp's upper bound at 0 or more when n is negative.
  std::int64_t records = FileGetSize(h) / static_cast<std::int64_t>(sizeof(TickRecord));
  n = static_cast<int>(std::clamp<std::int64_t>(records, 0, std::max(n, 0)));
  n = static_cast<int>(FileRead(h, buffer, sizeof(TickRecord), static_cast<std::size_t>(n)) / sizeof(TickRecord));
  return 1;
}

}  // namespace

// Deletes the file when its modification time does not belong to the group's current session.
// Readers and counters call it before they open the file, so that stale data looks to them like a
// missing file. A file with no path or no readable time is left alone.
void TMarketData::CheckFreshness(int index, std::string_view sub, std::string_view suffix) {
  std::string path = InstrumentFile(index, sub, suffix);
  if (path.empty()) return;
  auto modified = plat::FileModifiedTime(path);
  if (!modified) return;
  PackedTime written = ToMarketTime(PackSystemTime(plat::UtcFromUnix(*modified)), info.hourOffset);
  const int g = GetGroupOf(index);
  // Both times as times of the group's trading day: a file written after midnight of a night
  // session is as fresh as the session.
  if (const MarketGroupRecord* group = Group(g)) written = ToSessionTime(*group, written);
  bool stale = PackedDateOf(written) != SessionDate(g);
  // With an openMinute of 540, a session time of 08:30 is 510 and the file goes, while 09:00 is
  // 540 and it stays. Outside the group's current trading day the date test alone decides.
  if (!stale && IsCurrentTradingDay(g)) {
    // Written today, but before the group's trading day began.
    stale = PackedHour(written) * 60 + PackedMinute(written) < info.groups[g].openMinute;
  }
  if (stale) plat::RemoveFile(path);
}

void TMarketData::CheckTickFile(int index) { CheckFreshness(index, kTickDir, ".tik"); }
void TMarketData::CheckRecentTickFile(int index) { CheckFreshness(index, kTickDir, ".nnt"); }
void TMarketData::CheckMinuteFile(int index) { CheckFreshness(index, kTickDir, ".trd"); }

// header is the number of bytes before the first record, size that of one record. A file with no
// full record after its header counts as 0, and a count past the int range is cut to INT32_MAX.
int TMarketData::CountRecords(int index, std::string_view sub, std::string_view suffix, int header, int size) {
  if (!Entry(index)) return 0;
  CheckFreshness(index, sub, suffix);
  int h = FileOpen(InstrumentFile(index, sub, suffix).c_str(), "rb");
  if (h <= 0) return 0;
  std::int64_t bytes = FileGetSize(h);
  FileClose(h);
  std::int64_t n = (bytes - header) / size;
  return n > 0 ? static_cast<int>(std::min<std::int64_t>(n, INT32_MAX)) : 0;
}

int TMarketData::CountTicks(int index) { return CountRecords(index, kTickDir, ".tik", 0, sizeof(TickRecord)); }
int TMarketData::CountRecentTicks(int index) { return CountRecords(index, kTickDir, ".nnt", 0, sizeof(TickRecord)); }
int TMarketData::CountMinutes(int index) {
  return CountRecords(index, kTickDir, ".trd", sizeof(MinuteFileHeader), sizeof(MinuteRecord));
}

// n comes in as the number of records buffer can hold and goes out as the number read. When the
// file cannot be opened, as after the freshness check removed it, the result is 0 and n keeps its
// old value, so test the result first.
int TMarketData::ReadTicks(TickRecord* buffer, int index, int& n) {
  if (!buffer) return 0;
  CheckTickFile(index);
  return ReadTickRecords(InstrumentFile(index, kTickDir, ".tik"), buffer, n);
}

int TMarketData::ReadRecentTicks(TickRecord* buffer, int index, int& n) {
  if (!buffer) return 0;
  CheckRecentTickFile(index);
  return ReadTickRecords(InstrumentFile(index, kTickDir, ".nnt"), buffer, n);
}

int TMarketData::ReadMinutes(MinuteRecord* buffer, int index, int& n, float& buyVolume, float& sellVolume,
                             std::uint32_t& referencePrice, float& openInterest) {
  if (!buffer) return 0;
  CheckMinuteFile(index);
  int h = FileOpen(InstrumentFile(index, kTickDir, ".trd").c_str(), "rb");
  if (h <= 0) return 0;
  FileCloser closer(h);
  std::int64_t size = FileGetSize(h);
  MinuteFileHeader header{};
  if (size < static_cast<std::int64_t>(sizeof header) || FileRead(h, &header, sizeof header, 1) != sizeof header) {
    return 1;
  }
  // The outputs are written only once the whole header has been read; until then the caller's
  // values stay.
  buyVolume = header.buyVolume;
  sellVolume = header.sellVolume;
  referencePrice = header.referencePrice;
  openInterest = header.openInterest;
  std::int64_t records = (size - static_cast<std::int64_t>(sizeof header)) / static_cast<std::int64_t>(sizeof(MinuteRecord));
  n = static_cast<int>(std::clamp<std::int64_t>(records, 0, std::max(n, 0)));
  n = static_cast<int>(FileRead(h, buffer, sizeof(MinuteRecord), static_cast<std::size_t>(n)) / sizeof(MinuteRecord));
  return 1;
}

namespace {

// Finds the block of date want among blocks blocks by the dates dateAt(k) gives (0 for a
// header that is no valid date, which ends the search): the first block, then the last,
// then halving between them. The same blocks are read in the same order whichever way the
// file is held, so a file that is not in order gives the same answer either way.
template <typename DateAt>
std::int64_t FindTrendBlock(std::int64_t blocks, PackedTime want, DateAt dateAt) {
  PackedTime first = dateAt(0);
  if (first == 0 || want < first) return -1;
  if (want == first) return 0;
  PackedTime last = dateAt(blocks - 1);
  if (last == 0 || want > last) return -1;
  if (want == last) return blocks - 1;
  std::int64_t lo = 0, hi = blocks - 1;   // want lies strictly between their dates
  // lo and hi are blocks already compared, so the loop ends when none lies between them. For the
  // fourth of 5 blocks, lo 0 and hi 4 give mid 2, lo moves to 2, and mid 3 is the match.
  while (hi - lo > 1) {
    std::int64_t mid = lo + (hi - lo) / 2;
    PackedTime d = dateAt(mid);
    if (d == 0) return -1;
    if (d == want) return mid;
    if (want < d) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return -1;
}

// Turns an invalid date into the 0 that stops FindTrendBlock, and cuts off any time part so that
// it compares with a want that is also date only.
PackedTime BlockDate(std::uint32_t d) { return IsValidPackedDate(d) ? PackedDateOf(d) : 0; }

}  // namespace

// buffer must hold a full day, DayMinutes plus 1 records, because its size is not passed in. n is
// set only on success.
int TMarketData::ReadTrendDay(int index, PackedTime date, TrendRecord* buffer, std::uint32_t& n,
                              plat::FileCache& trendFiles) {
  if (!buffer || !Entry(index)) return 0;
  const std::string path = InstrumentFile(index, kTrendDir, ".trn");
  const std::uint32_t perDay = static_cast<std::uint32_t>(DayMinutes(GetGroupOf(index))) + 1;
  // A block is a 4-byte date and perDay records of 12 bytes, and the file starts with perDay in 4
  // bytes. For DayMinutes of 240, perDay is 241 and a block 2896 bytes, so the third block starts
  // at 4 + 2 * 2896 = 5796.
  const std::int64_t block = 4 + 12 * static_cast<std::int64_t>(perDay);
  const std::size_t bytes = static_cast<std::size_t>(perDay) * sizeof(TrendRecord);
  const PackedTime want = PackedDateOf(date);

  int result = 0;
  // When the cache holds the file its answer is final: a different perDay or an absent date leaves
  // result at 0 without opening the file. Only when held is false is the file read directly,
  // through the same search.
  const bool held = !path.empty() && trendFiles.With(path, [&](const char* data, std::size_t size) {
    if (size < 4 || LoadU32(data) != perDay) return;
    const std::int64_t blocks = (static_cast<std::int64_t>(size) - 4) / block;
    if (blocks <= 0) return;
    const std::int64_t found =
        FindTrendBlock(blocks, want, [&](std::int64_t k) { return BlockDate(LoadU32(data + 4 + k * block)); });
    if (found < 0) return;
    std::memcpy(buffer, data + 4 + found * block + 4, bytes);
    result = 1;
  });
  if (!held) {
    int h = FileOpen(path.c_str(), "rb");
    if (h <= 0) return 0;
    FileCloser closer(h);
    std::uint32_t header = 0;
    if (FileRead(h, &header, sizeof header, 1) != sizeof header || header != perDay) return 0;
    const std::int64_t blocks = (FileGetSize(h) - 4) / block;
    if (blocks <= 0) return 0;
    const std::int64_t found = FindTrendBlock(blocks, want, [&](std::int64_t k) -> PackedTime {
      std::uint32_t d = 0;
      // A failed seek or read counts as an invalid date and ends the search as not found.
      if (FileSeek(h, 4 + k * block, FILE_BEGIN) < 0 || FileRead(h, &d, sizeof d, 1) != sizeof d) return 0;
      return BlockDate(d);
    });
    if (found < 0) return 0;
    if (FileSeek(h, 4 + found * block + 4, FILE_BEGIN) < 0 || FileRead(h, buffer, bytes, 1) != bytes) return 0;
    result = 1;
  }
  if (result != 1) return 0;
  n = perDay;
  if (IsFutures()) {
    // Minutes before the first trade carry the open interest of that trade.
    std::uint32_t k = 0;
    while (k < perDay && !(buffer[k].volume > 0.00001f)) ++k;
    // If records 0 to 2 have no volume and record 3 has, the first three take its amount. On a day
    // without a trade k reaches perDay, and the test of k keeps buffer[k] from being read past the
    // day.
    for (std::uint32_t j = 0; k < perDay && j < k; ++j) buffer[j].amount = buffer[k].amount;
  }
  return 1;
}

// Puts the separate file of one day into the instrument's trend file, padded to a full day, and
// rewrites that file whole. ReadTrendDay searches the blocks by halving, so they have to stay in
// ascending date order.
bool TMarketData::MergeTrendDayFile(int index, PackedTime date) {
  if (!Entry(index)) return false;
  date = PackedDateOf(date);
  const std::uint32_t perDay = static_cast<std::uint32_t>(DayMinutes(GetGroupOf(index))) + 1;
  const std::size_t block = 4 + 12 * static_cast<std::size_t>(perDay);
  std::string trendPath = InstrumentFile(index, kTrendDir, ".trn");
  std::string dayPath = InstrumentFile(index, kTrendDir, std::to_string(date) + ".trn");
  if (trendPath.empty()) return false;

  auto day = plat::ReadFileBytes(dayPath, static_cast<std::uint64_t>(perDay) * sizeof(TrendRecord));
  // At least one full record is needed, as the padding below copies the last one read.
  if (!day || day->size() < sizeof(TrendRecord)) return false;
  std::vector<TrendRecord> records(perDay);
  const std::size_t got = day->size() / sizeof(TrendRecord);
  std::memcpy(records.data(), day->data(), got * sizeof(TrendRecord));
  const bool stockLike = IsStockLike();
  // With 200 of 241 records present, 200 to 240 repeat record 199 with no volume. The amount
  // becomes 0 for stock-like markets and is kept for the others, where it carries on from the last
  // record.
  for (std::size_t k = got; k < perDay; ++k) {
    records[k] = records[got - 1];
    records[k].volume = 0;
    if (stockLike) records[k].amount = 0;
  }
  // Going forward lets a run of zero prices take the last real one, since each record copies a
  // neighbour already filled. Record 0 has none before it and stays as read.
  for (std::size_t j = 1; j < perDay; ++j) {
    if (records[j].price != 0) continue;
    records[j].price = records[j - 1].price;
    records[j].volume = 0;
    records[j].amount = stockLike ? 0 : records[j - 1].amount;
  }
  std::string newBlock(block, '\0');
  std::memcpy(newBlock.data(), &date, 4);
  std::memcpy(newBlock.data() + 4, records.data(), perDay * sizeof(TrendRecord));

  std::string old = plat::ReadFileBytes(trendPath).value_or(std::string());
  const std::size_t blocks = old.size() >= 4 ? (old.size() - 4) / block : 0;
  std::string out;
  // Blocks of another perDay have another size and cannot be mixed with this one, so the else
  // branch then starts the file anew with this day alone.
  if (blocks > 0 && LoadU32(old.data()) == perDay) {
    const char* first = old.data() + 4;
    int p = LowerBoundByKey(first, static_cast<int>(blocks), static_cast<int>(block), date);
    bool replace = static_cast<std::size_t>(p) < blocks && LoadU32(first + p * block) == date;
    out.reserve(4 + (blocks + 1) * block);
    out.append(old, 0, 4 + p * block);
    out += newBlock;
    // With three blocks and p 1, a date already there gives rest 2, so its old block is skipped
    // and three remain; a new date gives rest 1 and four blocks.
    std::size_t rest = replace ? p + 1 : p;
    out.append(old, 4 + rest * block, (blocks - rest) * block);
  } else {
    out.assign(reinterpret_cast<const char*>(&perDay), 4);
    out += newBlock;
  }
  return plat::WriteFileAtomic(trendPath, out);
}

namespace {

// How many of a bar file's last bars a read takes: the wanted bars less the room left for
// the current day (all of them for 0), at most what a given buffer holds.
std::int64_t BarsToTake(std::int64_t count, int wanted, std::int64_t room, const BarRecord* buffer) {
  // For a room of 256 and 5000 bars in the file, a wanted of 1000 takes 744 and a wanted of 100
  // takes none.
  std::int64_t take = wanted == 0 ? count : std::clamp<std::int64_t>(wanted - room, 0, count);
  // The capacity comes from MemSize, so a buffer passed in must be a block that MemSize can
  // measure.
  if (buffer) take = std::min<std::int64_t>(take, static_cast<std::int64_t>(MemSize(buffer) / sizeof(BarRecord)));
  return take;
}

}  // namespace

int TMarketData::ReadBarFile(BarRecord*& buffer, std::string_view code, int& read, int kind, int wanted) {
  read = 0;
  BarFileKind file;
  if (!BarFileOf(kind, file)) return 0;
  const std::int64_t room = static_cast<std::int64_t>(longestDay) + 16;
  int h = FileOpen(CodeFile(file.sub, code, file.suffix).c_str(), "rb");
  if (h <= 0) {
    // A file that cannot be opened is no failure here: a null buffer is allocated with room for
    // the current day, read stays 0 and the result is 1.
    if (!buffer) buffer = static_cast<BarRecord*>(MemAlloc(static_cast<std::size_t>(room) * sizeof(BarRecord)));
    return buffer ? 1 : 0;
  }
  FileCloser closer(h);
  const std::int64_t count = FileGetSize(h) / static_cast<std::int64_t>(sizeof(BarRecord));
  const std::int64_t take = BarsToTake(count, wanted, room, buffer);
  if (!buffer) {
    // The room comes on top of the bars taken, so the current day fits behind them without a new
    // allocation.
    buffer = static_cast<BarRecord*>(MemAlloc(static_cast<std::size_t>(take + room) * sizeof(BarRecord)));
    if (!buffer) return 0;
  }
  if (take > 0 && FileSeek(h, (count - take) * static_cast<std::int64_t>(sizeof(BarRecord)), FILE_BEGIN) < 0) return 0;
  read = static_cast<int>(FileRead(h, buffer, sizeof(BarRecord), static_cast<std::size_t>(take)) / sizeof(BarRecord));
  return 1;
}

// Hands the bars to use straight from the cache when it has the day file; buffer is then not
// written, and only its size limits the count. Other kinds, a null buffer or a file not held go
// through ReadBarFile, which may allocate buffer. Without bars use is not called.
int TMarketData::UseBarFile(plat::FileCache& dayFiles, BarRecord*& buffer, std::string_view code, int kind, int wanted,
                            const std::function<void(const BarRecord*, int)>& use) {
  BarFileKind file;
  if (kind == 8 && buffer && BarFileOf(kind, file)) {
    const std::int64_t room = static_cast<std::int64_t>(longestDay) + 16;
    bool used = false;
    const bool held = dayFiles.With(CodeFile(file.sub, code, file.suffix), [&](const char* bytes, std::size_t size) {
      if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(BarRecord) != 0) return;
      const std::int64_t count = static_cast<std::int64_t>(size / sizeof(BarRecord));
      const std::int64_t take = BarsToTake(count, wanted, room, buffer);
      if (take > 0) use(reinterpret_cast<const BarRecord*>(bytes) + (count - take), static_cast<int>(take));
      used = true;
    });
    if (held && used) return 1;
  }
  int read = 0;
  const int result = ReadBarFile(buffer, code, read, kind, wanted);
  if (result && read > 0) use(buffer, read);
  return result;
}

bool TMarketData::ReadDayBarPair(std::string_view code, PackedTime date, BarRecord pair[2]) {
  if (!pair) return false;
  auto bytes = plat::ReadFileBytes(CodeFile("day", code, ".day"));
  if (!bytes || bytes->size() < sizeof(BarRecord)) return false;
  std::vector<BarRecord> bars(bytes->size() / sizeof(BarRecord));
  std::memcpy(bars.data(), bytes->data(), bars.size() * sizeof(BarRecord));
  int k = FindBarByTime(bars.data(), static_cast<int>(bars.size()), date);
  if (k < 0) return false;
  pair[1] = bars[k];
  if (k > 0) {
    pair[0] = bars[k - 1];
  } else {
    // The first bar has no predecessor, so its own open stands in for the previous close; the
    // other fields of pair[0] keep the caller's values.
    pair[0].close = bars[k].open;
  }
  return true;
}

}  // namespace zenterm
