// TMarketData's readers of an instrument's data files: ticks, recent ticks and minutes of the
// day with their freshness rule, trend days, and bar files.
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis/core/file_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/name_rules.h"
#include "platform/clock.h"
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

}  // namespace

void TMarketData::CheckFreshness(int index, std::string_view sub, std::string_view suffix) {
  std::string path = InstrumentFile(index, sub, suffix);
  if (path.empty()) return;
  auto modified = plat::FileModifiedTime(path);
  if (!modified) return;
  PackedTime written = ToMarketTime(PackSystemTime(plat::UtcFromUnix(*modified)), info.hourOffset);
  bool stale = PackedDateOf(written) != PackedDateOf(marketClock);
  int g = GetGroupOf(index);
  if (!stale && IsCurrentTradingDay(g)) {
    // Written today, but before the group's trading day began.
    stale = PackedHour(written) * 60 + PackedMinute(written) < info.groups[g].openMinute;
  }
  if (stale) plat::RemoveFile(path);
}

void TMarketData::CheckTickFile(int index) { CheckFreshness(index, kTickDir, ".tik"); }
void TMarketData::CheckRecentTickFile(int index) { CheckFreshness(index, kTickDir, ".nnt"); }
void TMarketData::CheckMinuteFile(int index) { CheckFreshness(index, kTickDir, ".trd"); }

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

int TMarketData::ReadTickFile(TickRecord* buffer, int index, int& n, std::string_view suffix) {
  if (!buffer) return 0;
  CheckFreshness(index, kTickDir, suffix);
  int h = FileOpen(InstrumentFile(index, kTickDir, suffix).c_str(), "rb");
  if (h <= 0) return 0;
  FileCloser closer(h);
  std::int64_t records = FileGetSize(h) / static_cast<std::int64_t>(sizeof(TickRecord));
  n = static_cast<int>(std::clamp<std::int64_t>(records, 0, std::max(n, 0)));
  n = static_cast<int>(FileRead(h, buffer, sizeof(TickRecord), static_cast<std::size_t>(n)) / sizeof(TickRecord));
  return 1;
}

int TMarketData::ReadTicks(TickRecord* buffer, int index, int& n) { return ReadTickFile(buffer, index, n, ".tik"); }

int TMarketData::ReadRecentTicks(TickRecord* buffer, int index, int& n) {
  return ReadTickFile(buffer, index, n, ".nnt");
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

PackedTime BlockDate(std::uint32_t d) { return IsValidPackedDate(d) ? PackedDateOf(d) : 0; }

// Whole trend files kept in memory while they stay the same on disk. A trend chart reads
// one day after another from the same file; each read then costs no more than a look at
// the file system's change notices instead of an open, a binary search of seeks and reads,
// and a close.
//
// A file is read whole the second time one of its days is asked for (the first read goes
// to the file, so a single day never costs the whole file), and only when the name the store
// builds is its own name on disk. Its folder is watched (inotify) from before the file is
// read: any notice about the file or the folder drops it, and so does a changed device,
// inode, size, modification or change time, which is checked at least every kRecheckNs
// (and on every read where the folder cannot be watched; a file written within kRacyNs of
// being read is then not kept, as a write in the same tick of the file system's clock could
// leave its times unchanged). Files larger than kLargestFile are not kept.
class TrendFileCache {
 public:
  static constexpr std::int64_t kLargestFile = 8 << 20;
  static constexpr std::int64_t kRacyNs = 100'000'000;
  static constexpr std::int64_t kRecheckNs = 100'000'000;

  ~TrendFileCache() {
    if (notify_ >= 0) ::close(notify_);
  }

  // Calls use(bytes, size) with the file's bytes when they are held or can be held now and
  // returns true; false when the caller must read the file itself.
  template <typename Use>
  bool With(const std::string& path, Use use) {
    std::lock_guard lock(mutex_);
    DrainNotices();
    Slot* slot = Find(path);
    if (!slot) {
      Remember(path);
      return false;
    }
    const std::int64_t now = MonotonicNs();
    if (slot->held && slot->wd >= 0 && now - slot->checkedAt < kRecheckNs) {
      slot->lastUse = ++uses_;
      use(slot->bytes.data(), slot->bytes.size());
      return true;
    }
    Identity id;
    if (!IdentityOf(slot->mapped, id) || !(id == slot->id)) {
      Remember(path);
      return false;
    }
    slot->lastUse = ++uses_;
    slot->checkedAt = now;
    if (!slot->held) {
      // Watched before it is read: a change from here on leaves a notice.
      slot->wd = Watch(slot->mapped);
      if (!ReadWhole(slot->mapped, id, slot->bytes)) {
        Remember(path);
        return false;
      }
      slot->held = slot->wd >= 0 || !Racy(id);
    }
    use(slot->bytes.data(), slot->bytes.size());
    if (!slot->held) slot->bytes.clear();
    return true;
  }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Slot {
    std::string path;     // as the store names it
    std::string mapped;   // the file on disk
    Identity id;
    std::string bytes;
    bool held = false;
    int wd = -1;          // the watch of its folder
    std::int64_t checkedAt = 0;
    std::uint64_t lastUse = 0;
  };

  static std::int64_t MonotonicNs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  }
  static bool IdentityOf(const std::string& mapped, Identity& id) {
    struct stat st;
    if (::stat(mapped.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id = Identity{st.st_dev, st.st_ino, st.st_size,
                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                  static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
    return true;
  }
  static bool Racy(const Identity& id) {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const std::int64_t now = static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    return now - std::max(id.modifiedNs, id.changedNs) < kRacyNs;
  }
  // The whole file, when it is still the file the identity describes.
  static bool ReadWhole(const std::string& mapped, const Identity& id, std::string& bytes) {
    bytes.clear();
    if (id.size > kLargestFile) return false;
    auto read = plat::ReadFileBytes(mapped, static_cast<std::uint64_t>(kLargestFile));
    Identity after;
    if (!read || static_cast<off_t>(read->size()) != id.size || !IdentityOf(mapped, after) || !(after == id)) {
      return false;
    }
    bytes = std::move(*read);
    return true;
  }
  static std::string_view FolderOf(std::string_view mapped) {
    const std::size_t slash = mapped.rfind('/');
    return slash == std::string_view::npos ? std::string_view(".") : mapped.substr(0, slash + 1);
  }
  static std::string_view NameOf(std::string_view mapped) {
    const std::size_t slash = mapped.rfind('/');
    return slash == std::string_view::npos ? mapped : mapped.substr(slash + 1);
  }

  // A watch of the file's folder, -1 when there can be none.
  int Watch(const std::string& mapped) {
    if (notify_ == -2) notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ < 0) return -1;
    const std::string folder(FolderOf(mapped));
    return ::inotify_add_watch(notify_, folder.c_str(),
                               IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
  }
  // Drops every held file that a pending notice concerns (all of them when notices were lost).
  void DrainNotices() {
    if (notify_ < 0) return;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(notify_, buffer, sizeof buffer);
      if (got <= 0) return;   // none pending (EAGAIN), or the instance failed: checked by stat then
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
        for (Slot& s : slots_) {
          if (s.path.empty()) continue;
          const bool all = (e->mask & IN_Q_OVERFLOW) != 0;
          const bool folder = s.wd == e->wd && (e->len == 0 || NameOf(s.mapped) == std::string_view(e->name));
          if (all || folder) Drop(s);
        }
      }
    }
  }
  void Drop(Slot& s) {
    const int wd = s.wd;
    s = Slot{};
    if (wd < 0) return;
    for (const Slot& other : slots_) {
      if (other.wd == wd) return;
    }
    ::inotify_rm_watch(notify_, wd);
  }
  Slot* Find(const std::string& path) {
    for (Slot& s : slots_) {
      if (!s.path.empty() && s.path == path) return &s;
    }
    return nullptr;
  }
  // Starts following path again (in the slot used longest ago), when the name the store
  // builds is the file's own name on disk: a name found in another case could come to name
  // another file once one in the exact case appears.
  void Remember(const std::string& path) {
    Slot* slot = Find(path);
    if (!slot) {
      slot = &slots_[0];
      for (Slot& s : slots_) {
        if (s.lastUse < slot->lastUse) slot = &s;
      }
    }
    Drop(*slot);
    std::string mapped = plat::MapPath(path);
    Identity id;
    if (mapped != Slashed(path) || !IdentityOf(mapped, id)) return;
    slot->path = path;
    slot->mapped = std::move(mapped);
    slot->id = id;
    slot->lastUse = ++uses_;
  }
  static std::string Slashed(std::string_view path) {
    std::string out;
    for (char c : path) {
      if (c == '\\') c = '/';
      if (c == '/' && !out.empty() && out.back() == '/') continue;
      out.push_back(c);
    }
    return out;
  }

  std::mutex mutex_;
  std::array<Slot, 4> slots_;
  std::uint64_t uses_ = 0;
  int notify_ = -2;   // the inotify instance; -2 until first needed, -1 when there is none
};

TrendFileCache& TrendFiles() {
  static TrendFileCache cache;
  return cache;
}

}  // namespace

int TMarketData::ReadTrendDay(int index, PackedTime date, TrendRecord* buffer, std::uint32_t& n) {
  if (!buffer || !Entry(index)) return 0;
  const std::string path = InstrumentFile(index, kTrendDir, ".trn");
  const std::uint32_t perDay = static_cast<std::uint32_t>(DayMinutes(GetGroupOf(index))) + 1;
  const std::int64_t block = 4 + 12 * static_cast<std::int64_t>(perDay);
  const std::size_t bytes = static_cast<std::size_t>(perDay) * sizeof(TrendRecord);
  const PackedTime want = PackedDateOf(date);

  int result = 0;
  const bool held = !path.empty() && TrendFiles().With(path, [&](const char* data, std::size_t size) {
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
    for (std::uint32_t j = 0; k < perDay && j < k; ++j) buffer[j].amount = buffer[k].amount;
  }
  return 1;
}

bool TMarketData::MergeTrendDayFile(int index, PackedTime date) {
  if (!Entry(index)) return false;
  date = PackedDateOf(date);
  const std::uint32_t perDay = static_cast<std::uint32_t>(DayMinutes(GetGroupOf(index))) + 1;
  const std::size_t block = 4 + 12 * static_cast<std::size_t>(perDay);
  std::string trendPath = InstrumentFile(index, kTrendDir, ".trn");
  std::string dayPath = InstrumentFile(index, kTrendDir, std::to_string(date) + ".trn");
  if (trendPath.empty()) return false;

  auto day = plat::ReadFileBytes(dayPath, static_cast<std::uint64_t>(perDay) * sizeof(TrendRecord));
  if (!day || day->size() < sizeof(TrendRecord)) return false;
  std::vector<TrendRecord> records(perDay);
  const std::size_t got = day->size() / sizeof(TrendRecord);
  std::memcpy(records.data(), day->data(), got * sizeof(TrendRecord));
  const bool stockLike = IsStockLike();
  for (std::size_t k = got; k < perDay; ++k) {
    records[k] = records[got - 1];
    records[k].volume = 0;
    if (stockLike) records[k].amount = 0;
  }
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
  if (blocks > 0 && LoadU32(old.data()) == perDay) {
    const char* first = old.data() + 4;
    int p = LowerBoundByKey(first, static_cast<int>(blocks), static_cast<int>(block), date);
    bool replace = static_cast<std::size_t>(p) < blocks && LoadU32(first + p * block) == date;
    out.reserve(4 + (blocks + 1) * block);
    out.append(old, 0, 4 + p * block);
    out += newBlock;
    std::size_t rest = replace ? p + 1 : p;
    out.append(old, 4 + rest * block, (blocks - rest) * block);
  } else {
    out.assign(reinterpret_cast<const char*>(&perDay), 4);
    out += newBlock;
  }
  return plat::WriteFileAtomic(trendPath, out);
}

int TMarketData::ReadBarFile(BarRecord*& buffer, std::string_view code, int& read, int kind, int wanted) {
  read = 0;
  BarFileKind file;
  if (!BarFileOf(kind, file)) return 0;
  const std::int64_t room = static_cast<std::int64_t>(longestDay) + 16;
  int h = FileOpen(CodeFile(file.sub, code, file.suffix).c_str(), "rb");
  if (h <= 0) {
    if (!buffer) buffer = static_cast<BarRecord*>(MemAlloc(static_cast<std::size_t>(room) * sizeof(BarRecord)));
    return buffer ? 1 : 0;
  }
  FileCloser closer(h);
  const std::int64_t count = FileGetSize(h) / static_cast<std::int64_t>(sizeof(BarRecord));
  std::int64_t take = wanted == 0 ? count : std::clamp<std::int64_t>(wanted - room, 0, count);
  if (!buffer) {
    buffer = static_cast<BarRecord*>(MemAlloc(static_cast<std::size_t>(take + room) * sizeof(BarRecord)));
    if (!buffer) return 0;
  } else {
    take = std::min<std::int64_t>(take, static_cast<std::int64_t>(MemSize(buffer) / sizeof(BarRecord)));
  }
  if (take > 0 && FileSeek(h, (count - take) * static_cast<std::int64_t>(sizeof(BarRecord)), FILE_BEGIN) < 0) return 0;
  read = static_cast<int>(FileRead(h, buffer, sizeof(BarRecord), static_cast<std::size_t>(take)) / sizeof(BarRecord));
  return 1;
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
    pair[0].close = bars[k].open;
  }
  return true;
}

}  // namespace zenterm
