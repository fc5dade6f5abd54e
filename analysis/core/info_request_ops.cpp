// The request operations of the information client: each decides from the local files
// whether the server must be asked at all, then queues its request.
#include <cstring>
#include <optional>
#include <string>

#include "analysis/core/date_util.h"
#include "analysis/core/info_files.h"
#include "analysis/core/app_context.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/news_index.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/secret_wipe.h"
#include "analysis/core/user_settings.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Turns calls from the rest of the program into queued information requests, asking the server
// only for what the local files lack. A typical operation resolves the instrument, checks the
// account's right to it, looks for the same request in the queue, and then lets the local file
// decide where the download has to start. That decision also changes the disk: outdated files are
// trimmed or deleted on the way, so the file checks must run before the request is filled in.
// Nothing is sent here; requests go to the context's InfoRequestQueue.
constexpr std::uint32_t kBarSize = sizeof(BarRecord);
// A minute or hour file is trimmed by its last date only within its newest 1444 bars.
constexpr int kTrimWindow = 1444;
// 24 * 60, the most one-minute bars a calendar day can hold.
constexpr int kOneDayOfMinutes = 1440;

// The store is borrowed from the market registry, while the code is a copy of the name table's
// text.
struct Target {
  TMarketData* store = nullptr;
  int index = -1;
  int group = 0;
  std::string code;   // GBK
  STKPTR stock;
};

// The instrument, when the market and index name one.
std::optional<Target> Find(const MarketRegistry& markets, int market, int index) {
  TMarketData* store = markets.GetMarket(market);
  if (!store || index < 0 || index >= store->instrumentCount) return std::nullopt;
  const NameTableEntry& e = store->nameTable[index];
  return Target{store, index, store->GetGroupOf(index), std::string(FieldText(e.code, sizeof e.code)),
                STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index))};
}

// An unknown instrument and a missing right look the same to the caller: no target, and so no
// request.
std::optional<Target> FindWithRight(const MarketRegistry& markets, const QuoteAccount& account, int market,
                                    int index) {
  std::optional<Target> t = Find(markets, market, index);
  if (!t || !account.HasMarketRight(static_cast<std::uint32_t>(market), static_cast<std::uint32_t>(t->group))) {
    return std::nullopt;
  }
  return t;
}

// Fields not set here stay zero, and callers fill in Param and the Arg values their kind uses.
InfoRequest Request(std::uint8_t kind, const Target& t, std::uint32_t requesterId) {
  InfoRequest r;
  r.Kind = kind;
  r.Market = t.stock.market;
  r.SetCode(t.code);
  r.RequesterId = requesterId;
  return r;
}

// The date of a file's last write in the market's time.
std::optional<PackedTime> FileMarketTime(const std::string& path, const TMarketData& store) {
  // The shift by hourOffset can move the write time to another date, so it has to come before a
  // comparison of days.
  std::optional<PackedTime> written = FileWriteTime(path);
  if (!written) return std::nullopt;
  return ToMarketTime(*written, store.info.hourOffset);
}

// Matches on kind, market and code, and on Param too unless param is negative. Entries still
// waiting or in flight always count as duplicates; answered ones count only when recentAnswers is
// set.
bool Queued(const InfoRequestQueue& queue, std::uint8_t kind, const Target& t, bool recentAnswers,
            std::int32_t param = -1) {
  return queue.AnyQueued([&](const InfoRequest& e, QueueRegion region) {
    if (e.Kind != kind || e.Market != t.stock.market || e.CodeText() != t.code) return false;
    if (param >= 0 && e.Param != param) return false;
    if (region != QueueRegion::History) return true;
    // SentTick of an answered entry is the time of its answer, so a repeat is held back for 1000
    // ms after the data came.
    return recentAnswers && plat::TickCount() - e.SentTick < kRecentAnswerMs;
  });
}

// Bar files are compared by trading day, not calendar date: the minutes after midnight of a night
// session belong to the day before, and the day after Friday, the weekend included, is Monday.
const MarketGroupRecord* GroupRecord(const TMarketData& store, int group) {
  // Null for a group outside the market's table; TradingDayAt then falls back to the plain
  // calendar date.
  return group >= 0 && group < store.GroupCount() ? &store.info.groups[group] : nullptr;
}

bool Weekend(PackedTime date) {
  const int weekday = WeekdayOfDate(date);
  return weekday == 0 || weekday == 6;
}

PackedTime TradingDayAt(const TMarketData& store, int group, PackedTime marketTime) {
  const MarketGroupRecord* g = GroupRecord(store, group);
  PackedTime day = PackedDateOf(g ? ToSessionTime(*g, marketTime) : marketTime);
  // Two steps are enough: Saturday passes Sunday to reach Monday, and Sunday needs one. Only
  // weekends are skipped, not holidays.
  for (int step = 0; step < 2 && Weekend(day); ++step) PackedTimeNextDay(&day);
  return day;
}

// Day bars already carry their trading date; shorter bars need the group's session times to find
// it.
PackedTime TradingDayOfBar(const TMarketData& store, int group, const BarRecord& bar, bool dayBars) {
  return dayBars ? PackedDateOf(bar.time) : TradingDateOfBar(GroupRecord(store, group), bar.time);
}

// Friday steps to Saturday and then twice more to Monday. The date is a copy, so the caller's
// value stays as it was.
PackedTime NextTradingDay(PackedTime date) {
  PackedTimeNextDay(&date);
  for (int step = 0; step < 2 && Weekend(date); ++step) PackedTimeNextDay(&date);
  return date;
}

// A bar file written on an earlier trading day loses the bars that may be incomplete: the last 5
// day bars, or every bar of the last trading day of a minute or hour file.
void TrimStaleBarFile(const std::string& path, const TMarketData& store, int group, bool dayBars) {
  std::optional<PackedTime> written = FileMarketTime(path, store);
  // A file written on the current trading day is left alone, as is a missing one.
  if (!written || TradingDayAt(store, group, *written) >= TradingDayAt(store, group, store.marketClock)) return;
  std::optional<std::string> bytes = plat::ReadFileBytes(path);
  // Read before the rewrite below, which would replace it.
  std::optional<std::int64_t> modified = plat::FileModifiedTime(path);
  if (!bytes || !modified) return;
  // The division drops an incomplete record at the end of the file.
  const int count = static_cast<int>(bytes->size() / kBarSize);
  auto dateOf = [&](int i) {
    BarRecord b;
    std::memcpy(&b, bytes->data() + static_cast<std::size_t>(i) * kBarSize, kBarSize);
    return TradingDayOfBar(store, group, b, dayBars);
  };
  int keep = 0;
  if (dayBars) {
    // 200 day bars keep 195 and 6 keep 1; with 5 or fewer nothing is kept.
    keep = count < 6 ? 0 : count - 5;
  } else if (count >= 2) {
    const PackedTime last = dateOf(count - 1);
    const int window = count > kTrimWindow - 1 ? kTrimWindow : count;
    // From 1444 bars on, the bar 1440 places before the last is looked at (index 3 for exactly
    // 1444). If it has the same trading day as the last bar, the whole file is dropped instead of
    // searching for where the day begins.
    if (count > kTrimWindow - 1 && dateOf(count - 1 - kOneDayOfMinutes) == last) {
      keep = 0;
    } else {
      // Steps back over the last trading day: 500 bars of which 120 belong to it keep 380. If the
      // file holds a single day, the loop runs down to 0.
      keep = count;
      while (keep > count - window && dateOf(keep - 1) == last) --keep;
    }
  }
  // With keep at 0 this leaves an empty file, which CheckLocalFile treats as a reason to request
  // everything.
  plat::WriteFileAtomic(path, std::string_view(*bytes).substr(0, static_cast<std::size_t>(keep) * kBarSize));
  // The old time must survive the trim. With a write time of today, CheckLocalFile would take the
  // gap at the end as already handled and ask for nothing.
  plat::SetFileModifiedTime(path, *modified);
}

// Minute or hour bars: one minute back (minute 0 borrows from the hour, hour 0 from the day).
PackedTime OneMinuteBefore(PackedTime t) {
  if (!IsValidPackedDate(t)) return t;
  // The minute sits in the lowest six bits, so subtracting 1 is enough while it is above 0.
  if (PackedMinute(t) > 0) return t - 1;
  // Clears the minute bits and sets 59: 10:00 becomes 9:59, and below, 00:00 becomes 23:59 of the
  // previous day.
  if (PackedHour(t) > 0) return (WithPackedHour(t, PackedHour(t) - 1) & ~PackedTime{0x3F}) | 59;
  PackedTimePrevDay(&t);
  return (WithPackedHour(t, 23) & ~PackedTime{0x3F}) | 59;
}

// Ticks (20-byte records) or minutes (16-byte header, 28-byte records): Arg1 = records held,
// 0 for everything, or no request at all (nullopt).
std::optional<std::uint32_t> DayFileRequest(const std::string& path, const Target& t, int header, int record,
                                            int priceAt, int volumeAt) {
  std::optional<PackedTime> written = FileMarketTime(path, *t.store);
  if (!written) return 0;
  // An unusable group falls back to group 0, so the array accesses below stay in range.
  const int g = t.group >= 0 && t.group < kMaxGroups ? t.group : 0;
  // Days and minutes of the group's trading day: after midnight of a night session it is
  // still the day before.
  const PackedTime writtenAt = ToSessionTime(t.store->info.groups[g], *written);
  const PackedTime today = t.store->SessionDate(g);
  // Records of another session day cannot be continued: their count would be taken as records of
  // today. The file goes and the day is requested from the start.
  if (PackedDateOf(writtenAt) != today) {
    plat::RemoveFile(path);
    return 0;
  }
  const int weekday = WeekdayOfDate(today);
  // With today's file present, nothing is asked on a weekend or while the group's trading date is
  // not today.
  if (weekday == 0 || weekday == 6 || PackedDateOf(t.store->groupTradingDate[g]) != today) return std::nullopt;
  const unsigned writtenMinute = PackedHour(writtenAt) * 60 + PackedMinute(writtenAt);
  // Both sides are minutes of the session day. With an open at 570 (9:30), a file written at 9:15
  // (555) predates the session and is discarded.
  if (writtenMinute < t.store->info.groups[g].openMinute) {
    plat::RemoveFile(path);
    return 0;
  }
  std::optional<std::string> bytes = plat::ReadFileBytes(path);
  if (!bytes || static_cast<int>(bytes->size()) < header) return 0;
  // Whole records only: a minute file of 2816 bytes holds (2816 - 16) / 28 = 100.
  const int held = (static_cast<int>(bytes->size()) - header) / record;
  if (held > 0) {
    // The file's last record brings the live quote up to date.
    const char* last = bytes->data() + header + static_cast<std::size_t>(held - 1) * record;
    std::uint32_t price;
    float volume;
    std::memcpy(&price, last + priceAt, 4);
    std::memcpy(&volume, last + volumeAt, 4);
    RealQuote& q = t.store->quotes[t.index];
    // Volume decides which side is newer. Price and volume are replaced together, and only when
    // the file is ahead, so a live quote never moves back.
    if (q.volume < volume) {
      q.volume = volume;
      q.last = price;
    }
  }
  return static_cast<std::uint32_t>(held);
}

}  // namespace

// Returns 1 when the server must be asked and 0 when the file is enough. first and second work
// both ways: first enters as the bar kind or F10 kind, and on a 1 for bars they leave as the
// bounds of the request, both zero meaning everything.
int TNormalClnt::CheckLocalFile(int kind, const STKPTR& stock, const std::string& path, std::uint32_t& first,
                                std::uint32_t& second, bool wantOlder) {
  const TMarketData* store = context_.Markets().GetMarket(stock.market);
  std::optional<std::uint64_t> size = plat::FileSizeOf(path);
  std::optional<PackedTime> written = FileWriteTime(path);
  if (!store || !size || !written) {
    // Without a usable file the start is zero, except that an F10 kind up to 2 is left in first.
    if (kind != kReqF10Index || first > 2) first = 0;
    second = 0;
    return 1;
  }
  const int group = store->GetGroupOf(stock.index);
  const PackedTime writtenMarket = ToMarketTime(*written, store->info.hourOffset);
  const bool sameTradingDay =
      LastCompleteTradingDay(writtenMarket, *store, group) == LastCompleteTradingDay(store->marketClock, *store, group);
  switch (kind) {
    // These files are never continued: one from the same complete trading day is used as it is, an
    // older one is deleted and fetched whole.
    case kReqWeights:
    case kReqNotesList:
      if (sameTradingDay) return 0;
      plat::RemoveFile(path);
      return 1;
    case kReqF10Index: {
      // Swaps the four characters of ".idx" for ".txt". Both files are deleted together, so no
      // index stays beside a text it was not fetched with.
      const std::string companion = path.substr(0, path.size() - 4) + ".txt";
      const PackedTime login = MakePackedTime(static_cast<unsigned>(LoginTime[0]), static_cast<unsigned>(LoginTime[1]),
                                              static_cast<unsigned>(LoginTime[2]), static_cast<unsigned>(LoginTime[3]),
                                              static_cast<unsigned>(LoginTime[4]));
      // The login is compared with the unshifted write time, not the market time, so an index from
      // before this login is fetched again even on the same trading day.
      if (*written < login || !sameTradingDay) {
        plat::RemoveFile(path);
        plat::RemoveFile(companion);
        first = 0;
        return 1;
      }
      if (first == 1 || first == 2) return 0;
      // The number of whole 256-byte units held: 1000 bytes give 3. RequestF10Index passes it on
      // for kind 3 only.
      first = static_cast<std::uint32_t>(*size / 256);
      return 1;
    }
    default:
      break;
  }

  // Bar files.
  if (*size < kBarSize) {
    first = second = 0;
    return 1;
  }
  std::optional<std::string> bytes = plat::ReadFileBytes(path);
  // Checked again because the read can fail or find a shorter file than the size query did.
  if (!bytes || bytes->size() < kBarSize) {
    first = second = 0;
    return 1;
  }
  const std::size_t count = bytes->size() / kBarSize;
  BarRecord firstBar, lastBar;
  std::memcpy(&firstBar, bytes->data(), kBarSize);
  std::memcpy(&lastBar, bytes->data() + (count - 1) * kBarSize, kBarSize);
  // Must be worked out before first is overwritten with the start date below.
  const bool dayBars = first >= 8 && first <= 12;   // the bar kind
  const PackedTime nextDay = NextTradingDay(TradingDayOfBar(*store, group, lastBar, dayBars));
  const PackedTime today = TradingDayAt(*store, group, store->marketClock);
  // Compares the first missing trading day with today. If the last bar is Friday's, nextDay is
  // Monday: on Monday there is no gap, on Tuesday there is one and the request starts at Monday.
  if (nextDay < today && !wantOlder) {
    // A gap is requested only if the file was last written before today, so a file already written
    // today does not bring the same request on every call.
    if (TradingDayAt(*store, group, writtenMarket) < today) {
      StampFile(path, context_.Feed());
      first = nextDay;
      return 1;
    }
    return 0;
  }
  // Older bars are fetched only while the file holds fewer than the configured maximum.
  if (!wantOlder || count >= context_.Settings().maxDataRecords) return 0;
  PackedTime before = firstBar.time;
  if (dayBars) {
    before = PackedDateOf(before);
    PackedTimePrevDay(&before);
  } else {
    before = OneMinuteBefore(before);
  }
  // The older range ends just before the first bar held: the previous day for day bars, or 9:30
  // for a minute bar of 9:31. A zero first leaves the start open.
  second = before;
  first = 0;
  return 1;
}

void TNormalClnt::RequestNameTable(int market) {
  InfoRequest r;
  r.Kind = kReqNameTable;
  r.Market = static_cast<std::uint16_t>(market);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestHistory(int market, int index, int period, int minutes, int wantOlder,
                                 std::uint32_t requesterId) {
  std::optional<Target> t = FindWithRight(context_.Markets(), context_.Account(), market, index);
  if (!t) return;
  // Period 3 has a free length and uses the longest stored bars that divide it: 120 minutes use
  // hour bars, 15 the 5-minute class (4), 7 one-minute bars.
  if (period == 3) period = minutes % 60 == 0 ? 7 : minutes % 5 == 0 ? 4 : 1;
  if (period == 12) period = 8;
  struct BarFile {
    int barKind;
    const char* sub;
    const char* suffix;
  } file{4, "min", ".min"};
  // Periods matching none of these branches, such as 4 to 6, keep the "min" file set above.
  if (period >= 8 && period <= 12) {
    file = {8, "day", ".day"};
  } else if (period <= 3) {
    file = {1, "min1", ".m1"};
  } else if (period == 7 || period == 13 || period == 14) {
    file = {7, "hour", ".hr"};
  }
  const InfoRequestQueue& queue = context_.InfoRequests();
  // Answered requests are not considered here, because the file check below sees what they
  // brought.
  if (Queued(queue, kReqMinuteBars, *t, false, file.barKind) || Queued(queue, kReqDayBars, *t, false, file.barKind)) return;
  const std::string path = t->store->CodeFile(file.sub, t->code, file.suffix);
  if (path.empty()) return;
  // Has to run before CheckLocalFile, which takes its start from the last bar left in the file.
  TrimStaleBarFile(path, *t->store, t->group, file.barKind == 8);
  // Goes in as the bar kind and comes back as the start of the range, which is why Param below is
  // set from file.barKind.
  std::uint32_t first = static_cast<std::uint32_t>(file.barKind);
  std::uint32_t second = 0;
  if (CheckLocalFile(kReqMinuteBars, t->stock, path, first, second, wantOlder != 0) == 0) return;
  InfoRequest r = Request(file.barKind == 8 ? kReqDayBars : kReqMinuteBars, *t, requesterId);
  r.Param = file.barKind;
  r.Arg1 = first;
  r.Arg2 = second;
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestTicks(int market, int index, std::uint32_t requesterId) {
  std::optional<Target> t = FindWithRight(context_.Markets(), context_.Account(), market, index);
  if (!t || Queued(context_.InfoRequests(), kReqTicks, *t, true)) return;
  // Tick files have no header; in a 20-byte record the price is at offset 4 and the volume at 8.
  std::optional<std::uint32_t> held = DayFileRequest(t->store->CodeFile("tick", t->code, ".tik"), *t, 0, 20, 4, 8);
  if (!held) return;
  InfoRequest r = Request(kReqTicks, *t, requesterId);
  r.Arg1 = *held;
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestMinutes(int market, int index, std::uint32_t requesterId) {
  std::optional<Target> t = FindWithRight(context_.Markets(), context_.Account(), market, index);
  if (!t || Queued(context_.InfoRequests(), kReqMinutes, *t, true)) return;
  // Minute files have a 16-byte header; in a 28-byte record the price is at offset 0 and the
  // volume at 4.
  std::optional<std::uint32_t> held = DayFileRequest(t->store->CodeFile("tick", t->code, ".trd"), *t, 16, 28, 0, 4);
  if (!held) return;
  InfoRequest r = Request(kReqMinutes, *t, requesterId);
  r.Param = 1;
  r.Arg1 = *held;
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestRecentTicks(int market, int index, int count, std::uint32_t requesterId) {
  std::optional<Target> t = FindWithRight(context_.Markets(), context_.Account(), market, index);
  // No local file is consulted, and a recent answer does not block, so a new request may follow
  // directly after an answer.
  if (!t || Queued(context_.InfoRequests(), kReqRecentTicks, *t, false)) return;
  InfoRequest r = Request(kReqRecentTicks, *t, requesterId);
  r.Arg1 = static_cast<std::uint32_t>(count);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestTrend(int market, int index, PackedTime date, std::uint32_t requesterId) {
  std::optional<Target> t = FindWithRight(context_.Markets(), context_.Account(), market, index);
  if (!t) return;
  InfoRequest r = Request(kReqTrend, *t, requesterId);
  // Drops the time of day, so two calls for the same day carry the same argument.
  r.Arg1 = PackedDateOf(date);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestNotes(int list) {
  const std::string path = DataRoot() + "data\\notes\\notes" + std::to_string(list) + ".ls2";
  std::uint32_t first = 0, second = 0;
  // Two lists share a market: lists 4 and 5 are both checked against the trading day of market 2.
  // If that market is not loaded, CheckLocalFile returns 1 and the list is requested.
  if (CheckLocalFile(kReqNotesList, STKPTR(static_cast<std::uint8_t>(list / 2), 0, 0), path, first, second, false) == 0) {
    return;
  }
  InfoRequest r;
  r.Kind = kReqNotesList;
  r.Market = static_cast<std::uint16_t>(list);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestNoteText(int market, const char key[16], int parameter) {
  InfoRequest r;
  r.Kind = kReqNoteText;
  r.Market = static_cast<std::uint16_t>(market);
  r.Param = parameter;
  // Copies 16 bytes whatever they contain, so the caller must supply a full key rather than a
  // shorter string.
  std::memcpy(r.Text, key, 16);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestNews(bool older, int category) {
  // A negative edge id means that no news of the category is held.
  const std::int64_t oldest = context_.News().GetEdgeId(true, static_cast<std::uint32_t>(category));
  const std::int64_t newest = context_.News().GetEdgeId(false, static_cast<std::uint32_t>(category));
  InfoRequest r;
  r.Kind = kReqNews;
  r.Market = static_cast<std::uint16_t>(category);
  if (!older || oldest < 0) {
    // Newer news starts after the newest held: 500 asks from 501, and an empty category from 0. A
    // call for older news also ends here when nothing is held.
    r.Arg1 = newest < 0 ? 0 : static_cast<std::uint32_t>(newest + 1);
  } else {
    // Nothing comes before id 0, and oldest - 1 would turn into a huge unsigned id. Otherwise an
    // oldest id of 300 asks backwards from 299.
    if (oldest == 0) return;
    r.Arg2 = 1;
    r.Arg1 = static_cast<std::uint32_t>(oldest - 1);
  }
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestNewsItem(std::uint32_t flags, std::uint32_t id) {
  InfoRequest r;
  r.Kind = kReqNews;
  r.Param = 2;
  // The category sits above the lowest flag bit: flags 7 give category 3.
  r.Market = static_cast<std::uint16_t>(flags >> 1);
  r.Arg1 = id;
  context_.InfoRequests().Add(std::move(r));
}

// True only when a request was queued; false covers both an unknown instrument and a file that is
// already current. The account's market right is not consulted.
bool TNormalClnt::RequestF10Index(int market, int index, int f10Kind, std::uint32_t requesterId) {
  std::optional<Target> t = Find(context_.Markets(), market, index);
  if (!t) return false;
  const std::string path = t->store->CodeFile("base", t->code, std::to_string(f10Kind) + ".idx");
  if (path.empty()) return false;
  std::uint32_t first = static_cast<std::uint32_t>(f10Kind), second = 0;
  if (CheckLocalFile(kReqF10Index, t->stock, path, first, second, false) == 0) return false;
  InfoRequest r = Request(kReqF10Index, *t, requesterId);
  r.Arg1 = static_cast<std::uint32_t>(f10Kind);
  // Only kind 3 continues a file it already has; other kinds are requested from 0.
  r.Arg2 = f10Kind == 3 ? first : 0;
  context_.InfoRequests().Add(std::move(r));
  return true;
}

void TNormalClnt::RequestF10Text(int market, int index, int parameter, std::string_view section, std::uint32_t arg1,
                                 std::uint32_t arg2, std::uint32_t requesterId) {
  std::optional<Target> t = Find(context_.Markets(), market, index);
  if (!t) return;
  InfoRequest r = Request(kReqF10Text, *t, requesterId);
  r.Param = parameter;
  // Cut to 79 bytes, so the zeroed last byte still ends the text.
  std::memcpy(r.Text, section.data(), std::min(section.size(), sizeof r.Text - 1));
  r.Arg1 = arg1;
  r.Arg2 = arg2;
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestWeights(int market, int index, std::uint32_t requesterId) {
  std::optional<Target> t = FindWithRight(context_.Markets(), context_.Account(), market, index);
  if (!t) return;
  const std::string path = t->store->CodeFile("weight", t->code, ".wgt");
  std::uint32_t first = 0, second = 0;
  // Only the yes or no of the check matters here; a weight request has no start, so first and
  // second are ignored.
  if (path.empty() || CheckLocalFile(kReqWeights, t->stock, path, first, second, false) == 0) return;
  context_.InfoRequests().Add(Request(kReqWeights, *t, requesterId));
}

void TNormalClnt::RequestExtQuote(int market, int index) {
  std::optional<Target> t = Find(context_.Markets(), market, index);
  if (t) context_.InfoRequests().Add(Request(kReqExtQuote, *t, 0));
}

void TNormalClnt::RequestSortData(std::uint32_t extra, int column, const STKMS* list, int count,
                                  std::uint32_t requesterId, int mode) {
  InfoRequest r;
  r.Kind = kReqRanking;
  r.Arg3 = extra;
  r.Param = column;
  // Market carries the result mode for this kind, not a market number.
  r.Market = static_cast<std::uint16_t>(mode);
  r.RequesterId = requesterId;
  // The instruments are copied, so the caller's array need not outlive the call, and those past
  // the 256th are dropped.
  if (list && count > 0) r.List.assign(list, list + std::min(count, kMaxListSlots));
  // Without a list, count is the id of the block to rank.
  r.Arg1 = static_cast<std::uint32_t>(list ? r.List.size() : std::max(count, 0));
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestSysMessages() {
  InfoRequest r;
  r.Kind = kReqSysMessages;
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestInstantMessage(int parameter) {
  InfoRequest r;
  r.Kind = kReqInstantMessage;
  r.Arg1 = static_cast<std::uint32_t>(parameter);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::RequestStaticInfo(std::vector<STKMS> list) {
  InfoRequest r;
  r.Kind = kReqStaticInfo;
  // The list is moved into the request without a cut; BuildRequestBody later writes no more than
  // its first 256 instruments.
  r.List = std::move(list);
  context_.InfoRequests().Add(std::move(r));
}

void TNormalClnt::QueueChangePassword(std::string_view newPassword) {
  InfoRequest r;
  r.Kind = kReqPassword;
  // At most 11 bytes, the same limit WritePassword uses, so the 12-byte wire field keeps its
  // closing zero.
  std::memcpy(r.Text, newPassword.data(), std::min<std::size_t>(newPassword.size(), 11));
  context_.InfoRequests().Add(r);
  // Clears this function's copy; the queue's own copy is still needed to build the body.
  WipeSecret(r.Text, sizeof r.Text);
}

}  // namespace zenterm
