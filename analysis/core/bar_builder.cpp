#include "analysis/core/bar_builder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "analysis/core/data_agent.h"
#include "analysis/core/data_agent_detail.h"
#include "analysis/core/date_util.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

bool IsDayBased(int period) { return period >= 8 && period <= 12; }
bool IsStockLikeType(int marketType) { return marketType == 1 || marketType == 6; }
bool IsTradingWeekday(PackedTime t) {
  int w = WeekdayOfDate(t);
  return w >= 1 && w <= 5;
}

void DropOldest(BarRecord* bars, int& count, int drop) {
  drop = std::clamp(drop, 0, count);
  std::memmove(bars, bars + drop, static_cast<std::size_t>(count - drop) * sizeof(BarRecord));
  count -= drop;
}

// Groups consecutive bars while joins(group's latest bar, next bar) holds, at most size each.
template <typename Joins>
int GroupBars(const BarRecord* in, int count, BarRecord* out, int outCapacity, int size, int marketType, Joins joins) {
  int written = 0;
  for (int start = 0; start < count && written < outCapacity;) {
    int end = start + 1;
    while (end < count && end - start < size && joins(in[end - 1], in[end])) ++end;
    out[written++] = MergeBars(in + start, end - start, marketType);
    start = end;
  }
  return written;
}

// A grouping key that offers no quicker test than working the key out.
template <typename F>
struct PlainKey {
  F key;
  auto operator()(PackedTime t) const { return key(t); }
  static bool Holds(PackedTime) { return false; }
};
template <typename F>
PlainKey(F) -> PlainKey<F>;

// GroupBars for a test of the form key(a) == key(b), in one pass: each bar's key is worked
// out once and each bar is merged into its group as it is met (the same sums in the same
// order as MergeBars). key.Holds(t) is true only when t's key is certainly the one key(...)
// returned last, so that the key need not be worked out.
template <bool sumAmount, typename Key>
int GroupBarsByKey(const BarRecord* in, int count, BarRecord* out, int outCapacity, Key& key) {
  if (count <= 0 || outCapacity <= 0) return 0;
  int written = 0;
  int start = 0;
  auto group = key(in[0].time);
  std::uint32_t high = in[0].high, low = in[0].low;
  float volume = 0, amount = 0;
  auto close = [&](int end) {
    BarRecord& b = out[written++];
    b = in[end - 1];
    b.open = in[start].open;
    b.high = high;
    b.low = low;
    b.volume = volume;
    if constexpr (sumAmount) b.amount = amount;
  };
  for (int i = 0; i < count; ++i) {
    if (i > start && !key.Holds(in[i].time)) {
      const auto k = key(in[i].time);
      if (!(k == group)) {
        close(i);
        if (written == outCapacity) return written;
        start = i;
        group = k;
        high = in[i].high;
        low = in[i].low;
        volume = 0;
        amount = 0;
      }
    }
    high = std::max(high, in[i].high);
    low = std::min(low, in[i].low);
    volume += in[i].volume;
    if constexpr (sumAmount) amount += in[i].amount;
  }
  close(count);
  return written;
}

template <typename Key>
int GroupBarsByKey(const BarRecord* in, int count, BarRecord* out, int outCapacity, int marketType, Key&& key) {
  return IsStockLikeType(marketType) ? GroupBarsByKey<true>(in, count, out, outCapacity, key)
                                     : GroupBarsByKey<false>(in, count, out, outCapacity, key);
}

#if defined(__GNUC__)
#define ZEN_INLINE __attribute__((always_inline)) inline
#else
#define ZEN_INLINE inline
#endif

// The date of WeekEndOf(t) (SameWeek compares those), worked out from the month's length and
// the weekday of its first day, kept while the bars stay in one month: Zeller's congruence
// moves by one weekday per day of the month, and WeekEndOf moves one day at a time with
// NextDay, so from a day of the month the week ends on a later day of it or on one of the
// first days of the next month. Days the month does not have go through WeekEndOf itself.
class WeekEnds {
 public:
  ZEN_INLINE PackedTime operator()(PackedTime t) {
    if ((t >> 16) != month_) NewMonth(t);
    const unsigned day = PackedDay(t);
    if (day - 1 >= length_) {
      first_ = second_ = kNone;
      return PackedDateOf(WeekEndOf(t));
    }
    const unsigned end = day + 6 - (shift_ + day) % 7;
    // The days from t to the week's end, in this month and the next, have the same end.
    first_ = {PackedDateOf(t), (std::min(end, length_) - day) << 11};
    if (end <= length_) {
      second_ = kNone;
      return thisMonth_ | (end << 11);
    }
    // Past December 4095 the packed year wraps, and so would the days of the next month.
    second_ = nextMonth_ > thisMonth_ ? Days{nextMonth_ | (1u << 11), (end - length_ - 1) << 11} : kNone;
    return nextMonth_ | ((end - length_) << 11);
  }

  // True when t is a day from the one of the last call to the end of its week.
  ZEN_INLINE bool Holds(PackedTime t) const { return first_.Holds(t) || second_.Holds(t); }

 private:
  void NewMonth(PackedTime t) {
    month_ = t >> 16;
    const unsigned year = PackedYear(t), month = PackedMonth(t);
    // The month after the last one begins the weekday after the last one's last day.
    const bool next = length_ > 0 && nextMonth_ > thisMonth_ && (t & 0xFFFF0000u) == nextMonth_;
    shift_ = next ? (shift_ + length_) % 7 : static_cast<unsigned>(WeekdayOfDate(WithPackedDay(t, 1)) + 6);
    length_ = DaysInMonth(year, month);
    thisMonth_ = t & 0xFFFF0000u;
    nextMonth_ = month == 12 ? MakePackedTime(year + 1, 1, 0) : MakePackedTime(year, month + 1, 0);
  }

  // Dates from, to from + span.
  struct Days {
    PackedTime from, span;
    ZEN_INLINE bool Holds(PackedTime t) const { return PackedDateOf(t) - from <= span; }
  };
  static constexpr Days kNone{0xFFFFFFFFu, 0};   // no date: a date's bits 0-10 are clear

  std::uint32_t month_ = ~0u;
  unsigned length_ = 0, shift_ = 0;
  PackedTime thisMonth_ = 0, nextMonth_ = 0;
  Days first_ = kNone, second_ = kNone;
};

// The calendar date the day's one-minute bars are counted from: the group's trading day, a
// weekend moved back to the Friday.
PackedTime MinuteBarsDate(const TMarketData& store, int g) {
  PackedTime date = PackedDateOf(store.marketClock);
  if (date != PackedDateOf(store.groupTradingDate[g])) PackedTimePrevDay(&date);
  while (!IsTradingWeekday(date)) PackedTimePrevDay(&date);
  return date;
}

// Minutes per bar of an intraday period.
std::uint32_t MinutesPerBar(int period, std::uint32_t n) {
  switch (period) {
    case 2: return 3;
    case 3: return std::max<std::uint32_t>(n, 1);
    case 4: return 5;
    case 5: return 15;
    case 6: return 30;
    case 7: return 60;
    case 13: return 120;
    case 14: return 240;
    default: return 1;
  }
}

// End time of the one-minute bar that starts at minute m of date's trading day: the next
// minute, on the next calendar day from midnight on (sessions past midnight count m from 1440).
PackedTime MinuteBarEnd(PackedTime date, int m) {
  constexpr int kMinutesPerDay = 24 * 60;
  int end = std::clamp(m, 0, 2 * kMinutesPerDay - 2) + 1;
  if (end >= kMinutesPerDay) {
    date = NextDay(date);
    end -= kMinutesPerDay;
  }
  return WithPackedHour(date, static_cast<unsigned>(end / 60)) | static_cast<unsigned>(end % 60);
}

// The bar still forming on the trading day carries the time its period ends at, as it will once
// complete, whether it was grouped from the day's minutes or from a bar file: the series of one
// period then meet on one time whatever minute each last traded in.
void StampFormingBar(const TMarketData& store, int g, std::uint32_t size, BarRecord& bar) {
  const MarketGroupRecord* group = &store.info.groups[g];
  const PackedTime date = MinuteBarsDate(store, g);
  if (size <= 1) return;
  // Past midnight a session's minutes count on from 1440 (the bar ends on the next calendar day).
  int minute = static_cast<int>(PackedHour(bar.time) * 60 + PackedMinute(bar.time)) - 1;   // its last minute
  if (PackedDateOf(bar.time) == PackedDateOf(NextDay(date))) {
    minute += 24 * 60;
  } else if (PackedDateOf(bar.time) != date) {
    return;
  }
  if (minute < 0) return;
  const int offset = MinuteToOffset(*group, static_cast<std::uint16_t>(minute));
  const int day = DayMinutes(*group);
  const int end = std::min((offset / static_cast<int>(size) + 1) * static_cast<int>(size), day) - 1;
  if (end <= offset) return;
  bar.time = MinuteBarEnd(date, OffsetToMinute(*group, static_cast<std::uint16_t>(end)));
}

// Bars whose time does not move past the bar before them are dropped in favour of the
// earlier one; intraday times of 24:00 and later fold into the next day, day-based bars keep
// their date only. Bars before from are already so (left so by the last build) and are not
// looked at again.
void Normalise(CDataAgent& s, BarRecord* bars, int& count, bool intraday, int from) {
  auto fix = [intraday](BarRecord& b) {
    if (!intraday) {
      b.time = PackedDateOf(b.time);
    } else if (PackedHour(b.time) > 23) {
      PackedTime t = WithPackedHour(b.time, PackedHour(b.time) - 24);
      PackedTimeNextDay(&t);
      b.time = t;
    }
  };
  int& h = s.historyCount;
  for (int i = from; i < count; ++i) {
    fix(bars[i]);
    if (i == 0 || bars[i].time > bars[i - 1].time) continue;
    int j = i + 1;
    while (j < count) {
      fix(bars[j]);
      if (bars[j].time > bars[i - 1].time) break;
      ++j;
    }
    if (h > 0 && h - 1 >= i && j >= h) {
      s.lastHistoryComplete = 1;
      s.historyLastVolume = bars[i - 1].volume;
      s.historyLastAmount = bars[i - 1].amount;
    }
    if (i < h) h = h < j ? i : h - (j - i);
    std::memmove(bars + i, bars + j, static_cast<std::size_t>(count - j) * sizeof(BarRecord));
    count -= j - i;
  }
}

// defui.ini [UI] TodayMinOnly. Read again by every build that re-reads the bar files (a
// chart attaching or refreshing, as after the display options change it) and otherwise at
// least every kTodayOnlyReread: a live quote rebuilds each bar series on its instrument,
// and reading the INI file for each (a path lookup and a stat at the least, a scan of the
// user folder when the file is missing) cost more than the whole rebuild.
constexpr auto kTodayOnlyReread = std::chrono::milliseconds(100);

bool TodayMinutesOnly(const UtilSettings& settings, bool fresh) {
  struct Read {
    std::mutex mutex;
    std::string file;
    bool value = false;
    std::chrono::steady_clock::time_point at;
  };
  static Read last;
  const std::string file = UserFile(settings, "defui.ini");
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(last.mutex);
  if (fresh || file != last.file || now - last.at >= kTodayOnlyReread) {
    last.value = plat::IniGetInt(file, "UI", "TodayMinOnly", 0) != 0;
    last.file = file;
    last.at = now;
  }
  return last.value;
}

void DivideByUnit(BarRecord* bars, int count, float unit, bool amountToo) {
  for (int k = 0; k < count; ++k) {
    bars[k].volume /= unit;
    if (amountToo) bars[k].amount /= unit;
  }
}

}  // namespace

int PeriodOfSeries(std::uint8_t kind, std::uint32_t n) {
  switch (kind) {
    case kSeriesMinuteBars:
      switch (n) {
        case 240: return 14;
        case 120: return 13;
        case 60: return 7;
        case 30: return 6;
        case 15: return 5;
        case 5: return 4;
        case 3: return 2;
        case 1: return 1;
        default: return 3;
      }
    case kSeriesDayBars: return n == 1 ? 8 : 12;
    case kSeriesWeekBars: return 9;
    case kSeriesMonthBars: return 10;
    case kSeriesQuarterBars: return 11;
    default: return -1;
  }
}

BarRecord MergeBars(const BarRecord* bars, int count, int marketType) {
  BarRecord out = bars[count - 1];
  out.open = bars[0].open;
  out.volume = 0;
  const bool sumAmount = IsStockLikeType(marketType);
  if (sumAmount) out.amount = 0;
  for (int k = 0; k < count; ++k) {
    out.high = std::max(out.high, bars[k].high);
    out.low = std::min(out.low, bars[k].low);
    out.volume += bars[k].volume;
    if (sumAmount) out.amount += bars[k].amount;
  }
  return out;
}

void ConvertBars(int period, std::uint32_t n, const BarRecord* in, int count, BarRecord* out, int outCapacity,
                 int& outCount, int marketType, std::uint8_t& complete, const MarketGroupRecord* group) {
  outCount = 0;
  complete = 1;
  count = std::min(count, outCapacity);
  if (count <= 0) return;
  const bool copy = period == 0 || period == 1 || period == 4 || period == 7 || period == 8 ||
                    (period == 12 && n == 1) || (period == 3 && (n == 1 || n == 5 || n == 60));
  if (copy) {
    std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(BarRecord));
    outCount = count;
    return;
  }
  const int all = count + 1;   // no size limit
  switch (period) {
    // SameWeek, SameMonth and SameQuarter, each as the equality of a key of one bar.
    case 9: {
      WeekEnds weekEnd;
      outCount = GroupBarsByKey(in, count, out, outCapacity, marketType, weekEnd);
      return;
    }
    case 10:
      outCount = GroupBarsByKey(in, count, out, outCapacity, marketType, PlainKey{[](PackedTime t) { return t >> 16; }});
      return;
    case 11:
      outCount = GroupBarsByKey(in, count, out, outCapacity, marketType,
                                PlainKey{[](PackedTime t) { return PackedYear(t) * 8 + (PackedMonth(t) + 2) / 3; }});
      return;
    case 2: case 5: case 6: case 3: case 13: case 14: {
      std::uint32_t size = 3;
      if (period == 6) size = 6;
      if (period == 3 || period == 13 || period == 14) {
        std::uint32_t m = period == 3 ? n : (period == 13 ? 120 : 240);
        size = m % 60 == 0 ? m / 60 : (m % 5 == 0 ? m / 5 : m);
      }
      const int s = static_cast<int>(std::clamp<std::uint32_t>(size, 1, static_cast<std::uint32_t>(all)));
      outCount = GroupBars(in, count, out, outCapacity, s, marketType, [group](auto& a, auto& b) {
        return TradingDateOfBar(group, a.time) == TradingDateOfBar(group, b.time);
      });
      return;
    }
    default: {
      // N days (and anything else): groups of N bars whatever their dates.
      const int s = static_cast<int>(std::clamp<std::uint32_t>(n, 1, static_cast<std::uint32_t>(all)));
      outCount = GroupBars(in, count, out, outCapacity, s, marketType, [](auto&, auto&) { return true; });
      if (count % s != 0) complete = 0;
      return;
    }
  }
}

int LoadBars(DataAgentTable& table, BarRecord*& records, int market, std::string_view code, int& count, int period, std::uint32_t n,
             int wanted, int wantOlder, std::uint32_t requesterId, std::uint8_t& complete) {
  count = 0;
  TMarketData* store = table.markets.GetMarket(market);
  if (code.empty() || !store) return 0;
  auto* scratch = static_cast<BarRecord*>(GetBarScratchBuffer(table.settings));
  if (!scratch) return 0;
  const int longest = store->longestDay;
  int kind = 1;
  int want = wanted - longest;
  if (IsDayBased(period)) {
    kind = 8;
    want = wanted - 1;
  } else if (period == 4 || period == 5 || period == 6 || (period == 3 && n % 5 == 0 && n % 60 != 0)) {
    kind = 4;
    want = wanted - longest / 5 - 1;
  } else if (period == 7 || period == 13 || period == 14 || (period == 3 && n % 60 == 0)) {
    kind = 7;
    want = wanted - longest / 60 - 1;
  }
  const int index = store->FindCodeIndex(code);
  bool converted = true;
  int result = store->UseBarFile(table.dayFiles, scratch, code, kind, want, [&](const BarRecord* bars, int read) {
    const std::uint32_t maxData = table.settings.maxDataRecords;
    if (!records) records = static_cast<BarRecord*>(MemAlloc((static_cast<std::size_t>(maxData) + 16) * sizeof(BarRecord)));
    if (!records) {
      converted = false;
      return;
    }
    // Bars after midnight of a night session stay with the trading day they belong to.
    const MarketGroupRecord* group = index >= 0 ? &store->info.groups[store->GetGroupOf(index)] : nullptr;
    ConvertBars(period, n, bars, read, records, static_cast<int>(MemSize(records) / sizeof(BarRecord)), count,
                store->info.marketType, complete, group);
  });
  if (!converted) return 0;
  if (requesterId != 0) {
    if (IInfoRequests* client = table.infoClient.get()) {
      client->RequestHistory(market, index, period, static_cast<int>(n), wantOlder, requesterId);
    }
  }
  return result;
}

int BuildMinuteBars(const MarketRegistry& markets, const STKPTR& stock, const MinuteRecord* records, int n, BarRecord* out,
                    int outCapacity) {
  TMarketData* store = markets.GetMarket(stock.market);
  if (n <= 0 || !records || !store) return 0;
  const int g = store->GetGroupOf(stock.index);
  int c = store->DayMinutes(g);
  if (store->IsCurrentTradingDay(g)) c = store->info.groups[g].currentOffset + 1;
  c = std::min(c, outCapacity);
  if (c <= 0) return 0;
  std::memset(out, 0, static_cast<std::size_t>(c) * sizeof(BarRecord));
  auto fromRecord = [](const MinuteRecord& r) {
    return BarRecord{0, r.price, r.open, r.high, r.low, r.volume, r.amount, 0};
  };
  out[0] = fromRecord(records[0]);
  if (n > 1) {
    out[0].close = records[1].price;
    out[0].high = std::max(out[0].high, records[1].high);
    out[0].low = std::min(out[0].low, records[1].low);
    out[0].volume = records[1].volume;
    out[0].amount = records[1].amount;
  }
  for (int i = 2; i < n && i - 1 < c; ++i) out[i - 1] = fromRecord(records[i]);
  for (int k = std::max(n - 1, 1); k < c; ++k) {
    // Minutes still to come: the last close, no trades.
    const BarRecord& prev = out[k - 1];
    out[k] = BarRecord{0, prev.close, prev.close, prev.close, prev.close, prev.volume, prev.amount, 0};
  }
  const PackedTime date = MinuteBarsDate(*store, g);
  for (int k = 0; k < c; ++k) {
    out[k].time = MinuteBarEnd(date, store->OffsetToMinute(static_cast<std::uint16_t>(k), g));
  }
  const bool stockLike = store->IsStockLike();
  for (int k = c - 1; k >= 1; --k) {
    out[k].volume -= out[k - 1].volume;
    if (stockLike) out[k].amount -= out[k - 1].amount;
  }
  return c;
}

void AggregateMinuteBars(int period, std::uint32_t n, const BarRecord* minutes, int count, BarRecord* out,
                         int outCapacity, int& outCount, int marketType, const MarketGroupRecord* group) {
  outCount = 0;
  if (count <= 0) return;
  if (period == 1 || (period == 3 && n == 1)) {
    outCount = std::min(count, outCapacity);
    std::memcpy(out, minutes, static_cast<std::size_t>(outCount) * sizeof(BarRecord));
    return;
  }
  const int s = static_cast<int>(std::clamp<std::uint32_t>(MinutesPerBar(period, n), 1, static_cast<std::uint32_t>(count)));
  outCount = GroupBars(minutes, count, out, outCapacity, s, marketType, [group](auto& a, auto& b) {
    return TradingDateOfBar(group, a.time) == TradingDateOfBar(group, b.time);
  });
}

namespace {

// The series' record and day buffers, allocated once; false, with both freed, when they
// cannot be had.
bool HasBuffers(CDataAgent& s, std::uint32_t maxData) {
  if (!s.records) s.records = MemAlloc(static_cast<std::size_t>(maxData) * sizeof(BarRecord));
  if (!s.dayBuffer) s.dayBuffer = static_cast<BarRecord*>(MemAlloc(kDayBufferBars * sizeof(BarRecord)));
  if (s.records && s.dayBuffer) return true;
  MemFree(s.records);
  MemFree(s.dayBuffer);
  s.records = nullptr;
  s.dayBuffer = nullptr;
  return false;
}

// What one build of a bar series works with.
struct BarBuild {
  DataAgentTable& table;
  CDataAgent& s;
  TMarketData& store;
  int g;
  int period;
  std::uint32_t n;
  const NameTableEntry& entry;
  float unit;
  bool divideAmount;
  bool intraday;
  BarRecord* bars;
  int room;
};

// The history bars: none when today's minutes alone make a short intraday series, the bar
// files with reRead, else those of the last build.
void ReadHistory(const BarBuild& b, bool reRead, int wantOlder, std::uint32_t maxData) {
  CDataAgent& s = b.s;
  int& h = s.historyCount;
  const bool shortIntraday = b.period == 1 || b.period == 2 || b.period == 4 || b.period == 5 || b.period == 6 ||
                             (b.period == 3 && b.n < 60);
  if (shortIntraday && b.store.IsCurrentTradingDay(b.g) && TodayMinutesOnly(b.table.settings, reRead)) {
    s.lastHistoryComplete = 1;
    h = 0;
    s.historyLastVolume = s.historyLastAmount = 0;
  } else if (reRead) {
    h = 0;
    s.historyLastVolume = s.historyLastAmount = 0;
    int read = 0;
    std::string_view code(b.entry.code, strnlen(b.entry.code, sizeof b.entry.code));
    BarRecord* bars = b.bars;
    if (LoadBars(b.table, bars, s.stock.market, code, read, b.period, b.n, static_cast<int>(maxData), wantOlder, s.requesterId,
                 s.lastHistoryComplete)) {
      h = std::clamp(read, 0, b.room);
      if (h > 0 && b.unit != 1) DivideByUnit(bars, h, b.unit, b.divideAmount);
      if (h > 0) {
        s.historyLastVolume = bars[h - 1].volume;
        s.historyLastAmount = bars[h - 1].amount;
      }
    }
  }
  h = std::min(h, b.room);
}

// The day whose bars are built: the trading day the market holds, or the last one before.
PackedTime BuiltDay(const TMarketData& store, int g) {
  PackedTime t = PackedDateOf(store.marketClock);
  if (!IsTradingWeekday(t) || t != PackedDateOf(store.groupTradingDate[g])) {
    do {
      PackedTimePrevDay(&t);
    } while (!IsTradingWeekday(t));
  }
  return t;
}

// The day's intraday bars from its minute series after the history: how many.
int AppendDayMinutes(const BarBuild& b, const void* parentItems, int parentCount, const MarketGroupRecord* group) {
  int& h = b.s.historyCount;
  const int dayMinutes = b.store.DayMinutes(b.g);
  if (b.room - h < dayMinutes) DropOldest(b.bars, h, h - std::max(b.room - dayMinutes, 0));
  int count = 0;
  int minutes = BuildMinuteBars(b.table.markets, b.s.stock, static_cast<const MinuteRecord*>(parentItems),
                                parentCount, b.s.dayBuffer, kDayBufferBars);
  if (minutes > 0) {
    AggregateMinuteBars(b.period, b.n, b.s.dayBuffer, minutes, b.bars + h, b.room - h, count,
                        b.store.info.marketType, group);
  }
  return count;
}

// The day's bar of a day-based series from the live quote: a new one after the history (1),
// or the last history bar updated in place (0).
int UpdateDayBar(const BarBuild& b, const RealQuote& q, PackedTime t) {
  CDataAgent& s = b.s;
  int& h = s.historyCount;
  BarRecord* bars = b.bars;
  const int period = b.period;
  const std::uint32_t open = q.open ? q.open : q.last;
  const std::uint32_t high = q.high ? q.high : q.last;
  const std::uint32_t low = q.low ? q.low : q.last;
  const PackedTime lastTime = h > 0 ? bars[h - 1].time : 0;
  const bool newBar = period == 8 || h == 0 || (period == 9 && !SameWeek(t, lastTime)) ||
                      (period == 10 && !SameMonth(t, lastTime)) || (period == 11 && !SameQuarter(t, lastTime)) ||
                      (period == 12 && s.lastHistoryComplete);
  if (newBar) {
    if (h >= b.room) DropOldest(bars, h, 1);
    bars[h] = BarRecord{t, q.last, open, high, low, q.volume, q.amount, 0};
    return 1;
  }
  BarRecord& last = bars[h - 1];
  last.time = t;
  last.high = std::max(last.high, high);
  last.low = std::min(last.low, low);
  last.close = q.last;
  last.volume = q.volume / b.unit + s.historyLastVolume;
  last.amount = b.divideAmount ? q.amount / b.unit : q.amount + s.historyLastAmount;
  return 0;
}

}  // namespace

bool DataAgentTable::BuildBars(int series, bool reRead, int wantOlder) {
  CDataAgent* s = At(series);
  if (!s) return false;
  s->count = 0;
  const std::uint32_t maxData = settings.maxDataRecords;
  if (!HasBuffers(*s, maxData)) return false;
  const int period = PeriodOfSeries(s->kind, s->parameter);
  int g = 0;
  TMarketData* store = agent_detail::StoreOf(*this, *s, g);
  if (period < 0 || !store) return false;
  const NameTableEntry& entry = store->nameTable[s->stock.index];
  const BarBuild b{*this,
                   *s,
                   *store,
                   g,
                   period,
                   s->parameter,
                   entry,
                   static_cast<float>(entry.VolumeUnit()),
                   agent_detail::DividesAmount(*store),
                   !IsDayBased(period),
                   static_cast<BarRecord*>(s->records),
                   static_cast<int>(MemSize(s->records) / sizeof(BarRecord))};
  ReadHistory(b, reRead, wantOlder, maxData);
  int& h = s->historyCount;
  BarRecord* bars = b.bars;

  const PackedTime t = BuiltDay(*store, g);
  const void* parentItems = nullptr;
  int parentCount = 0;
  if (s->parentIndex >= 0) GetItems(s->parentIndex, parentItems, parentCount);

  const MarketGroupRecord* group = &store->info.groups[g];
  // The history must end before the day's own bars: intraday bars by the trading day they
  // belong to (a night session's bars after midnight carry the next calendar date).
  const bool historyEnded =
      h == 0 || (b.intraday ? TradingDateOfBar(group, bars[h - 1].time) < t : t >= bars[h - 1].time);
  int count = 0;
  if (parentCount > 0 && store->IsCurrentTradingDay(g) && historyEnded) {
    if (b.intraday) {
      count = AppendDayMinutes(b, parentItems, parentCount, group);
    } else if (const RealQuote& q = store->quotes[s->stock.index]; q.last != 0) {
      count = UpdateDayBar(b, q, t);
    }
  }
  if (b.intraday && h + count > 0 && store->IsCurrentTradingDay(g))
    StampFormingBar(*store, g, MinutesPerBar(period, b.n), bars[h + count - 1]);
  if (b.unit != 1) DivideByUnit(bars + h, count, b.unit, b.divideAmount);
  // A build without the files re-read keeps the history bars the last build normalised
  // (moved down at most), save the last one, which a day-based series updates in place: a
  // live quote then costs the same however long the history is.
  const int normalised = reRead ? 0 : std::max(h - 1, 0);
  count += h;
  Normalise(*s, bars, count, b.intraday, normalised);
  s->count = count;
  return true;
}

}  // namespace zenterm
